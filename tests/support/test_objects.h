#pragma once
// Object classes for the object-model tests and benchmarks, registered as
// runtime classes of a manager that a TestModel makes: a thing with a few
// properties, a class derived from it, and a guard object that logs the
// connect events it hears and refuses the one it is told to.
#include <string>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"

namespace fbx::test {

class TestThing : public FbxObject {
    FBX_OBJECT_DECLARE(TestThing, FbxObject)

public:
    FbxProperty Size;  // "Size", Number, 1.5
    FbxProperty Label; // "Label", KString, "none"
    FbxProperty Url;   // "Url", Url, ""

    static std::vector<bool> sConstructLog; // forceSet of every ConstructProperties
    static int sLive;                       // things allocated and not yet freed

protected:
    void ConstructProperties(bool forceSet) override;
    void Construct(const FbxObject* cloneSource) override {
        ++sLive;
        ParentClass::Construct(cloneSource);
    }
    void Destruct(bool recursive) override {
        --sLive;
        ParentClass::Destruct(recursive);
    }
};

class TestDerivedThing : public TestThing {
    FBX_OBJECT_DECLARE(TestDerivedThing, TestThing)

protected:
    void ConstructProperties(bool forceSet) override;
};

class TestGuard : public FbxObject {
    FBX_OBJECT_DECLARE(TestGuard, FbxObject)

public:
    bool ConnectNotify(const FbxConnectEvent& event) override;

    int refuseEvent = -1;
    std::vector<std::string>* log = nullptr; // "<name>:<type>/<side>"
};

// A manager with the test classes registered; their class handles are
// nulled again when it goes, as those of built-in classes are.
class TestModel {
public:
    TestModel();
    ~TestModel();
    TestModel(const TestModel&) = delete;
    TestModel& operator=(const TestModel&) = delete;

    FbxManager* manager;
};

} // namespace fbx::test
