/*
 * Exercises properties through their public handles, with an owner object behind the page that
 * logs notices and can refuse reads, writes and connections. One fixture sets up a class template
 * and an object page instanced from it, for values, names and copying; the other sets up two owned
 * pages and connects them. A test typically acts on a property, then compares the stored state
 * with the lines in the owner's log. The symbol pool and the built-in data types must exist before
 * properties are created, and the registry is cleared after the pages are destroyed.
 */
#include "fbx/core/property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/core/test_owner.h"

using namespace fbx;
using fbx::test::TestOwner;

namespace {

// Compares whole lines, so a notice counts only if owner, event and property name all match.
bool Contains(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

// A class template page with "Lcl Translation", "Size" and "Mode", and one
// constructed object whose page is an instance of it.
struct ObjectProperties : ::testing::Test {
    // The template is completed before the object page is made, and the owner is attached last.
    // Building the properties and setting Size to 2.5 therefore leaves the owner's log empty.
    void SetUp() override {
        FbxSymbol::CreatePool();
        FbxDataTypeRegistry::RegisterBuiltIns();
        tmpl = FbxProperty(FbxPropertyHandle::CreatePage("TestClass", eFbxUndefined));
        translation = FbxProperty::Create(tmpl, FbxLclTranslationDT, "Lcl Translation");
        size = FbxProperty::Create(tmpl, FbxNumberDT, "Size");
        mode = FbxProperty::Create(tmpl, FbxEnumDT, "Mode");
        count = FbxProperty::Create(tmpl, FbxIntegerDT, "Count");
        size.Set<FbxDouble>(2.5);
        root = FbxProperty(FbxPropertyHandle::CreatePageInstanceOf(tmpl.GetHandle()));
        // The handle is a copy, but the owner is kept with the page, so root and the properties
        // found through it see the owner as well.
        FbxPropertyHandle handle = root.GetHandle();
        handle.SetOwner(&owner);
    }
    void TearDown() override {
        // The object page goes before its template. The owner is a fixture member and is still
        // alive while the page lets go of it.
        root.Destroy();
        tmpl.Destroy();
        FbxDataTypeRegistry::Clear();
    }
    // Gives the property as seen on the object's page. The fixture members such as size refer to
    // the template, so writing to them would change the class default.
    FbxProperty OnObject(const char* name) { return root.Find(name); }

    TestOwner owner{"Cube"};
    FbxProperty tmpl, root, translation, size, mode, count;
};

} // namespace

TEST_F(ObjectProperties, WritesCompareWithTheInheritedValue) {
    FbxProperty objSize = OnObject("Size");
    ASSERT_TRUE(objSize.IsValid());
    // A write that changes nothing answers false and must not notify either.
    EXPECT_FALSE(objSize.Set<FbxDouble>(2.5)); // the template's value: nothing to do
    EXPECT_FALSE(Contains(owner.log, "Cube:notify1:Size"));

    EXPECT_TRUE(objSize.Set<FbxDouble>(4.0));
    EXPECT_TRUE(Contains(owner.log, "Cube:notify1:Size"));
    EXPECT_TRUE(objSize.IsValueOverridden());
    EXPECT_DOUBLE_EQ(objSize.Get<FbxDouble>(), 4.0);
    EXPECT_DOUBLE_EQ(size.Get<FbxDouble>(), 2.5);

    // The log is emptied so that the notice found below can come only from the revert and not from
    // the write of 4.0.
    owner.log.clear();
    // Returning to 2.5 removes the object's own value. This counts as a change, so the answer is
    // true and the owner is told.
    EXPECT_TRUE(objSize.Set<FbxDouble>(2.5)); // reverts to inheriting
    EXPECT_EQ(objSize.GetValueInheritType(), eFbxInherit);
    EXPECT_TRUE(Contains(owner.log, "Cube:notify1:Size"));
}

TEST_F(ObjectProperties, RefusedReadsAndWrites) {
    FbxProperty objTranslation = OnObject("Lcl Translation");
    objTranslation.Set(FbxDouble3(1, 2, 3));
    owner.refuseGet = true;
    // A refused read yields a zero vector and not the stored (1, 2, 3).
    const FbxDouble3 read = objTranslation.Get<FbxDouble3>();
    EXPECT_EQ(read, FbxDouble3(0, 0, 0));
    EXPECT_EQ(OnObject("Count").Get<FbxInt>(), 0);
    owner.refuseGet = false;

    owner.refuseSet = true;
    // Cleared because the earlier write of (1, 2, 3) may have left the same notice in the log.
    owner.log.clear();
    EXPECT_FALSE(objTranslation.Set(FbxDouble3(7, 7, 7)));
    EXPECT_FALSE(Contains(owner.log, "Cube:notify1:Lcl Translation"));
    owner.refuseSet = false;
    // Read after the refusals are lifted, so this shows the stored value, which the refused write
    // of (7, 7, 7) did not touch.
    EXPECT_EQ(objTranslation.Get<FbxDouble3>(), FbxDouble3(1, 2, 3));
}

TEST_F(ObjectProperties, NoNoticesBeforeConstruction) {
    // While the owner is not constructed, reads and writes go straight to the page. Both succeed
    // despite the refusal flags, and the log stays empty.
    owner.constructed = false;
    owner.refuseSet = owner.refuseGet = true; // would refuse, but is not asked
    EXPECT_TRUE(OnObject("Size").Set<FbxDouble>(9.0));
    EXPECT_DOUBLE_EQ(OnObject("Size").Get<FbxDouble>(), 9.0);
    EXPECT_TRUE(owner.log.empty());
}

TEST_F(ObjectProperties, ChangeEventCarriesTheProperty) {
    struct Catch : FbxEventHandler {
        explicit Catch(std::vector<std::string>* seen) : seen(seen) {}
        // The handler is called for this event type, which is what makes the static_cast in
        // FunctionCall valid.
        uint32_t GetHandlerEventType() const override { return FbxObjectPropertyChanged::GetStaticTypeId(); }
        void FunctionCall(const FbxEventBase& e) override {
            seen->push_back(static_cast<const FbxObjectPropertyChanged&>(e).GetProperty().GetName());
        }
        std::vector<std::string>* seen;
    };
    std::vector<std::string> seen;
    owner.emitter.AddListenerHandle(new Catch(&seen));
    OnObject("Count").Set<FbxInt>(3);
    OnObject("Count").Get<FbxInt>();
    // There is a single entry because the write emits the event and the read does not.
    EXPECT_EQ(seen, (std::vector<std::string>{"Count"}));
}

TEST_F(ObjectProperties, FindByNameAndPath) {
    struct Case {
        const char* path;
        bool caseSensitive;
        bool found;
    };
    // The path with a missing last part fails as a whole, although Size exists. The nearest match
    // is not returned.
    const Case cases[] = {
        {"Lcl Translation", true, true},  {"lcl translation", true, false},
        {"lcl translation", false, true}, {"Size", true, true},
        {"Size|Missing", true, false},    {"", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root.FindHierarchical(c.path, c.caseSensitive).IsValid(), c.found) << c.path;
    // The object's page shows the template's property under the same id.
    EXPECT_EQ(root.Find("Lcl Translation").GetHandle().GetId(), translation.GetHandle().GetId());
    // The id is shared but the page is the object's, so writes through this handle become
    // overrides and leave the template alone.
    EXPECT_EQ(root.Find("Lcl Translation").GetHandle().GetPage(), root.GetHandle().GetPage());
}

TEST_F(ObjectProperties, Names) {
    FbxProperty group = FbxProperty::Create(root, FbxCompoundDT, "Group");
    FbxProperty leaf = FbxProperty::Create(group, FbxBoolDT, "Leaf", "Leaf label");
    struct Case {
        std::string got, want;
    };
    // The root answers with its owner's name and is left out of the paths below it, so the leaf
    // reads Group|Leaf without Cube. A missing label comes back empty unless the argument asks for
    // the name in its place.
    const Case cases[] = {
        {root.GetName(), "Cube"},
        {root.GetHierarchicalName(), "Cube"},
        {OnObject("Lcl Translation").GetHierarchicalName(), "Lcl Translation"},
        {leaf.GetHierarchicalName(), "Group|Leaf"},
        {leaf.GetLabel(), "Leaf label"},
        {group.GetLabel(), ""},
        {group.GetLabel(true), "Group"},
        {tmpl.GetName(), "TestClass"}, // no owner: the entry's own name
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST_F(ObjectProperties, CreateWithCheckExisting) {
    // Starts as true, so the false read after the first call shows that the call wrote it.
    bool found = true;
    FbxProperty made = FbxProperty::Create(root, FbxKStringDT, "Note", "Label", true, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(made.GetPropertyDataType(), FbxKStringDT);
    // The check goes by name alone. Asking for a bool still returns the string property, and its
    // label is not replaced.
    FbxProperty again = FbxProperty::Create(root, FbxBoolDT, "Note", "Other label", true, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(again, made);
    EXPECT_EQ(again.GetLabel(), "Label");
    // Without the check, a second property of the same name is created beside the first.
    FbxProperty twin = FbxProperty::Create(root, FbxBoolDT, "Note", "", false, &found);
    EXPECT_FALSE(found);
    EXPECT_NE(twin, made);
    // An invalid parent or an invalid data type gives an invalid property.
    EXPECT_FALSE(FbxProperty::Create(FbxProperty(), FbxBoolDT, "X").IsValid());
    EXPECT_FALSE(FbxProperty::Create(root, FbxDataType(), "Y").IsValid());
}

TEST_F(ObjectProperties, CompareAndCopyValues) {
    FbxProperty objCount = OnObject("Count");
    FbxProperty objMode = OnObject("Mode");
    objCount.Set<FbxInt>(2);
    objMode.Set<FbxInt>(2);
    // Both hold 2 at this point, so the refusal depends on the types and not on the values.
    EXPECT_FALSE(objCount.CopyValue(objMode)); // Integer and Enum differ in base code
    FbxProperty other = FbxProperty::Create(root, FbxIntegerDT, "Other");
    other.Set<FbxInt>(5);
    // The same type with different values, 2 and 5, compares as unequal. After the copy the two
    // are equal.
    EXPECT_FALSE(objCount.CompareValue(other));
    EXPECT_TRUE(objCount.CopyValue(other));
    EXPECT_TRUE(objCount.CompareValue(other));
    EXPECT_EQ(objCount.Get<FbxInt>(), 5);
}

TEST_F(ObjectProperties, CreateFromPropertyCopiesTheDefinition) {
    FbxProperty source = FbxProperty::Create(root, FbxEnumDT, "Source", "Source label");
    source.AddEnumValue("A");
    source.AddEnumValue("B");
    source.SetMinLimit(-1.0);
    source.SetMaxLimit(8.0);
    source.ModifyFlag(FbxPropertyFlags::eAnimatable | FbxPropertyFlags::eHidden, true);
    source.Set<FbxInt>(1);

    // A separate page, so what the copy shows must have been carried over and cannot be inherited
    // from the source's page.
    FbxProperty target(FbxPropertyHandle::CreatePage("Other", eFbxUndefined));
    FbxProperty copy = FbxProperty::CreateFromProperty(target, source);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetName(), "Source");
    EXPECT_EQ(copy.GetLabel(), "Source label");
    EXPECT_EQ(copy.GetPropertyDataType(), FbxEnumDT);
    EXPECT_EQ(copy.GetEnumCount(), 2);
    EXPECT_STREQ(copy.GetEnumValue(1), "B");
    EXPECT_DOUBLE_EQ(copy.GetMinLimit(), -1.0);
    EXPECT_DOUBLE_EQ(copy.GetMaxLimit(), 8.0);
    EXPECT_TRUE(copy.GetFlag(FbxPropertyFlags::eHidden));
    EXPECT_TRUE(copy.GetFlag(FbxPropertyFlags::eAnimatable));
    EXPECT_EQ(copy.Get<FbxInt>(), 0); // the value is not copied
    // A second call finds the property by name on the target and returns it without adding
    // another.
    EXPECT_EQ(FbxProperty::CreateFromProperty(target, source), copy);
    // TearDown does not know this page.
    target.Destroy();
}

TEST(PropertyConnections, TypeCompletion) {
    struct Case {
        uint32_t given, stored;
    };
    // The results fit two rules: if neither 0x1 nor 0x2 is set, 0x2 is added, and if none of 0x4,
    // 0x8 and 0x10 is set, 0x4 is added. So 0x0 gains both and becomes 0x6, 0x8 gains 0x2 and
    // becomes 0xA, and 0x11 has a bit from each group and stays.
    const Case cases[] = {{0x0, 0x6}, {0x1, 0x5}, {0x8, 0xA}, {0x3, 0x7}, {0x1C, 0x1E}, {0x11, 0x11}};
    for (const Case& c : cases)
        EXPECT_EQ(FbxProperty::CompleteConnectionType(c.given), c.stored) << c.given;
}

namespace {

struct TwoObjects : ::testing::Test {
    void SetUp() override {
        FbxSymbol::CreatePool();
        FbxDataTypeRegistry::RegisterBuiltIns();
        for (TestOwner* o : {&srcOwner, &dstOwner}) {
            FbxPropertyHandle page = FbxPropertyHandle::CreatePage(o->name.c_str(), eFbxUndefined);
            page.SetOwner(o);
            roots.emplace_back(page);
        }
        // The source is the root of the first page and so stands for the whole object, while the
        // destination is a single property on the second page.
        src = roots[0];
        dst = FbxProperty::Create(roots[1], FbxColorDT, "DiffuseColor");
    }
    void TearDown() override {
        for (FbxProperty& r : roots)
            r.Destroy();
        FbxDataTypeRegistry::Clear();
    }
    // The owners are fixture members, so they are still alive when TearDown destroys the pages and
    // the last connections report to them.
    TestOwner srcOwner{"Texture"}, dstOwner{"Material"};
    std::vector<FbxProperty> roots;
    FbxProperty src, dst;
};

} // namespace

TEST_F(TwoObjects, ConnectAsksAndTellsBothOwnersInOrder) {
    ASSERT_TRUE(dst.ConnectSrc(src));
    // Each owner hears one request and two notices per change, numbered 0 to 2 for connecting and
    // 3 to 5 for disconnecting.
    EXPECT_EQ(srcOwner.log,
              (std::vector<std::string>{"Texture:connect0/0", "Texture:connect1/0", "Texture:connect2/0"}));
    EXPECT_EQ(dstOwner.log, (std::vector<std::string>{"Material:connect0/0", "Material:connect1/0",
                                                      "Material:connect2/0"}));
    EXPECT_EQ(dst.GetSrcCount(), 1);
    EXPECT_EQ(dst.GetSrc(0), src);
    EXPECT_EQ(src.GetDst(0), dst);
    // No type was given, so the connection is stored as the completed form of 0x0, which is 0x6.
    EXPECT_EQ(dst.GetHandle().GetPage()->FindConnectionPoint(dst.GetHandle().GetId())->GetSrcType(0), 0x6u);
    // An index past the end gives an invalid property, which equals a default-made one.
    EXPECT_EQ(dst.GetSrc(1), FbxProperty());

    srcOwner.log.clear();
    // The link was made from the destination and is removed from the source. Either end can do
    // both, and the second attempt finds nothing to remove.
    ASSERT_TRUE(src.DisconnectDst(dst));
    EXPECT_EQ(srcOwner.log,
              (std::vector<std::string>{"Texture:connect3/1", "Texture:connect4/1", "Texture:connect5/1"}));
    EXPECT_EQ(dst.GetSrcCount(), 0);
    EXPECT_FALSE(src.DisconnectDst(dst));
}

TEST_F(TwoObjects, RefusalChangesNothing) {
    struct Case {
        TestOwner* refuser;
        int event;
    };
    const Case cases[] = {{&srcOwner, 0}, {&dstOwner, 0}};
    for (const Case& c : cases) {
        srcOwner.log.clear();
        dstOwner.log.clear();
        c.refuser->refuseConnectEvent = c.event;
        EXPECT_FALSE(dst.ConnectSrc(src));
        EXPECT_EQ(dst.GetSrcCount(), 0);
        EXPECT_EQ(src.GetDstCount(), 0);
        // Either owner may have been asked, but none may have heard event 1, which would mean that
        // the change had begun.
        for (TestOwner* o : {&srcOwner, &dstOwner})
            for (const std::string& line : o->log)
                EXPECT_EQ(line.find("connect1"), std::string::npos) << line;
        c.refuser->refuseConnectEvent = -1;
    }
    ASSERT_TRUE(dst.ConnectSrc(src));
    // Event 3 is the request before a disconnect. Refusing it must leave the link in place.
    dstOwner.refuseConnectEvent = 3;
    EXPECT_FALSE(dst.DisconnectSrc(src));
    EXPECT_EQ(dst.GetSrcCount(), 1);
    dstOwner.refuseConnectEvent = -1;
}

TEST_F(TwoObjects, PropertiesWithoutOwnerConsent) {
    FbxProperty loose(FbxPropertyHandle::CreatePage("Loose", eFbxUndefined));
    FbxProperty child = FbxProperty::Create(loose, FbxNumberDT, "Value");
    // The loose page has no owner to ask, so its side agrees by default. The owner of dst is still
    // asked.
    EXPECT_TRUE(dst.ConnectSrc(child));
    EXPECT_TRUE(child.IsConnectedDst(dst));
    EXPECT_TRUE(child.Set<FbxDouble>(1.5));
    loose.Destroy();
    EXPECT_EQ(dst.GetSrcCount(), 0); // the page's points disconnect as they go
}

TEST_F(TwoObjects, DestroyDisconnectsWithEvents) {
    FbxProperty other = FbxProperty::Create(roots[0], FbxNumberDT, "Other");
    ASSERT_TRUE(dst.ConnectSrc(src));
    // dst is now a destination of src and a source of other, so destroying it has to clear links
    // in both directions.
    ASSERT_TRUE(dst.ConnectDst(other));
    dstOwner.log.clear();
    EXPECT_TRUE(dst.Destroy());
    // Both removals run through to event 5, so the owner hears the end of each. The far ends must
    // not keep an entry for the dead property.
    EXPECT_TRUE(Contains(dstOwner.log, "Material:connect5/0"));
    EXPECT_TRUE(Contains(dstOwner.log, "Material:connect5/1"));
    EXPECT_EQ(src.GetDstCount(), 0);
    EXPECT_EQ(other.GetSrcCount(), 0);
    EXPECT_FALSE(roots[1].Find("DiffuseColor").IsValid());
}

TEST_F(TwoObjects, InstancePagesSeeOnlyTheirOwnConnections) {
    ASSERT_TRUE(dst.ConnectSrc(src));
    FbxProperty clone(FbxPropertyHandle::CreatePageInstanceOf(roots[1].GetHandle()));
    FbxProperty cloneColor = clone.Find("DiffuseColor");
    ASSERT_TRUE(cloneColor.IsValid());
    // The new page takes over the property but not the link of its template, so its count starts
    // at 0.
    EXPECT_EQ(cloneColor.GetSrcCount(), 0);
    ASSERT_TRUE(cloneColor.ConnectSrc(src));
    EXPECT_EQ(cloneColor.GetSrcCount(), 1);
    EXPECT_EQ(src.GetDstCount(), 2);
    // Destroying the instance page removes its own link. The one made on the original property
    // stays, so the count falls from 2 to 1.
    clone.Destroy();
    EXPECT_EQ(src.GetDstCount(), 1);
}

TEST(PropertyRecursion, DestroyRecursivelyAndChildren) {
    FbxSymbol::CreatePool();
    FbxDataTypeRegistry::RegisterBuiltIns();
    FbxProperty root(FbxPropertyHandle::CreatePage("Root", eFbxUndefined));
    FbxProperty group = FbxProperty::Create(root, FbxCompoundDT, "Group");
    FbxProperty a = FbxProperty::Create(group, FbxCompoundDT, "A");
    FbxProperty::Create(a, FbxBoolDT, "A1");
    FbxProperty::Create(group, FbxBoolDT, "B");
    // Children are removed with all their descendants, so A1 goes along with A while the group
    // itself stays valid. The recursive call further down then takes the group too.
    EXPECT_TRUE(group.DestroyChildren());
    EXPECT_TRUE(group.IsValid());
    EXPECT_FALSE(group.GetChild().IsValid());
    EXPECT_FALSE(root.FindHierarchical("Group|A|A1").IsValid());
    EXPECT_TRUE(group.DestroyRecursively());
    EXPECT_FALSE(root.Find("Group").IsValid());
    root.Destroy();
    FbxDataTypeRegistry::Clear();
}

TEST(PropertyTypedAccess, RoundTripsAndConversions) {
    FbxSymbol::CreatePool();
    FbxDataTypeRegistry::RegisterBuiltIns();
    FbxProperty root(FbxPropertyHandle::CreatePage("Root", eFbxUndefined));
    FbxProperty number = FbxProperty::Create(root, FbxNumberDT, "Number");
    FbxProperty text = FbxProperty::Create(root, FbxKStringDT, "Text");
    FbxProperty vector4 = FbxProperty::Create(root, FbxVector4DT, "Vector4");
    FbxProperty blob = FbxProperty::Create(root, FbxBlobDT, "Blob");
    FbxProperty distance = FbxProperty::Create(root, FbxDistanceDT, "Distance");
    FbxProperty when = FbxProperty::Create(root, FbxDateTimeDT, "When");
    FbxProperty half = FbxProperty::Create(root, FbxHalfFloatDT, "Half");

    EXPECT_TRUE(number.Set<FbxString>("2.5"));
    EXPECT_DOUBLE_EQ(number.Get<FbxDouble>(), 2.5);
    // Reading the double 2.5 as an int drops the fraction.
    EXPECT_EQ(number.Get<FbxInt>(), 2);
    EXPECT_TRUE(text.Set<FbxInt>(-7));
    EXPECT_EQ(text.Get<FbxString>(), "-7");
    // The fourth part is set to 9 first, so the next write can show that a three-part value
    // replaces only the first three parts.
    vector4.Set(FbxDouble4(9, 9, 9, 9));
    EXPECT_TRUE(vector4.Set(FbxDouble3(1, 2, 3)));
    EXPECT_EQ(vector4.Get<FbxDouble4>(), FbxDouble4(1, 2, 3, 9));
    EXPECT_FALSE(number.Set(FbxDateTime(1, 1, 2000, 0, 0, 0, 0))); // no conversion: the value stays
    EXPECT_DOUBLE_EQ(number.Get<FbxDouble>(), 2.5);

    const char bytes[] = {1, 2, 3};
    EXPECT_TRUE(blob.Set(FbxBlob(bytes, 3)));
    EXPECT_EQ(blob.Get<FbxBlob>().Size(), 3);
    EXPECT_TRUE(distance.Set(FbxDistance(2.54f, "cm")));
    // A distance read as a double is converted, and 2.54 cm gives 1.0. The tolerance is needed
    // because 2.54f is not exact.
    EXPECT_NEAR(distance.Get<FbxDouble>(), 1.0, 1e-6);
    EXPECT_TRUE(when.Set(FbxDateTime(24, 12, 2020, 18, 30, 5, 250)));
    EXPECT_EQ(when.Get<FbxDateTime>(), FbxDateTime(24, 12, 2020, 18, 30, 5, 250));
    EXPECT_TRUE(half.Set<FbxFloat>(1.5f));
    // 1.5 can be held exactly in a half float, so the round trip loses nothing.
    EXPECT_FLOAT_EQ(half.Get<FbxHalfFloat>().ToFloat(), 1.5f);
    root.Destroy();
    FbxDataTypeRegistry::Clear();
}
