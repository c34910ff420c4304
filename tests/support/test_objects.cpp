/*
 * Defines the runtime test classes and the TestModel that registers them with a manager of its
 * own. The class handles and the construct log are static, so a second model made while the first
 * is alive would overwrite the handles and clear the log.
 */
#include "tests/support/test_objects.h"

namespace fbx::test {

FBX_OBJECT_IMPLEMENT(TestThing)
FBX_OBJECT_IMPLEMENT(TestDerivedThing)
FBX_OBJECT_IMPLEMENT(TestGuard)

std::vector<bool> TestThing::sConstructLog;
int TestThing::sLive = 0;

void TestThing::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    sConstructLog.push_back(forceSet);
    bool found = false;
    // Without forceSet a default is written only where the property wasn't found, so a value
    // already there is kept.
    Size = FbxProperty::Create(RootProperty(), FbxNumberDT, "Size", "", true, &found);
    if (forceSet || !found)
        Size.Set<FbxDouble>(1.5);
    Label = FbxProperty::Create(RootProperty(), FbxKStringDT, "Label", "", true, &found);
    if (forceSet || !found)
        Label.Set<FbxString>("none");
    Url = FbxProperty::Create(RootProperty(), FbxUrlDT, "Url", "", true, &found);
}

// The parent runs first, so a derived object also gets Size, Label and Url and adds one entry to
// sConstructLog.
void TestDerivedThing::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    FbxProperty::Create(RootProperty(), FbxIntegerDT, "Depth", "", true);
}

bool TestGuard::ConnectNotify(const FbxConnectEvent& event) {
    // Logged before the refusal, so a refused event shows in the log too, though it doesn't reach
    // the base class.
    if (log)
        log->push_back(GetNameAsString() + ":" + std::to_string(event.type) + "/" +
                       std::to_string(event.side));
    if (event.type == refuseEvent)
        return false;
    return FbxObject::ConnectNotify(event);
}

TestModel::TestModel() : manager(FbxManager::Create()) {
    TestThing::sConstructLog.clear();
    TestThing::ClassId = manager->RegisterRuntimeFbxClass("TestThing", FbxObject::ClassId,
                                                          &TestThing::Allocate, "TestThing", nullptr);
    // Comes after TestThing, whose ClassId from the registration above is the parent here.
    TestDerivedThing::ClassId = manager->RegisterRuntimeFbxClass(
        "TestDerivedThing", TestThing::ClassId, &TestDerivedThing::Allocate, "TestThing", "Derived");
    TestGuard::ClassId = manager->RegisterRuntimeFbxClass("TestGuard", FbxObject::ClassId,
                                                          &TestGuard::Allocate, "TestGuard", nullptr);
}

TestModel::~TestModel() {
    manager->Destroy();
    TestThing::ClassId = FbxClassId();
    TestDerivedThing::ClassId = FbxClassId();
    TestGuard::ClassId = FbxClassId();
}

} // namespace fbx::test
