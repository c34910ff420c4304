/*
 * Exercises property pages directly by integer id: an instance page reads through to its template
 * and holds an entry of its own only where it differs. The fixture builds a template with three
 * properties and one instance, and tests change one page and then read both, using the count of
 * own entries to show when an override appears or disappears. Later tests build standalone pages
 * to check tree walks, name lookup with and without an index, enum lists and data type pages. Id 0
 * is the root entry, and -1 is the answer when no property is found. The symbol pool has to be
 * created before pages, because property names are pooled.
 */
#include "fbx/core/property_page.h"

#include <gtest/gtest.h>

#include <string>

#include "fbx/core/fbx_types.h"
#include "tests/core/test_owner.h"

using namespace fbx;

namespace {

constexpr uint32_t kAnimatable = FbxPropertyFlags::eAnimatable;
constexpr uint32_t kHidden = FbxPropertyFlags::eHidden;

// A template page with three properties and one instance page.
struct TemplateAndInstance : ::testing::Test {
    // A holds 1.0 and is animatable, B holds 7, and C gets no value. The tests take these as the
    // inherited state, and the instance starts without entries of its own.
    void SetUp() override {
        FbxSymbol::CreatePool();
        tmpl = FbxPropertyPage::CreatePage("Template", eFbxUndefined);
        a = tmpl->AddWithTypeCode(0, "A", eFbxDouble);
        b = tmpl->AddWithTypeCode(0, "B", eFbxInt);
        c = tmpl->AddWithTypeCode(0, "C", eFbxString);
        const double one = 1.0;
        const int seven = 7;
        tmpl->SetValue(a, &one, eFbxDouble, false);
        tmpl->SetValue(b, &seven, eFbxInt, false);
        tmpl->ModifyFlag(a, kAnimatable, true);
        inst = FbxPropertyPage::CreatePageInstanceOf(tmpl);
    }
    // The null checks let a test destroy a page itself, provided it then sets the member to null.
    // The instance goes first, so that the template has no dependent page left when it is
    // destroyed.
    void TearDown() override {
        if (inst)
            inst->DestroyPage();
        if (tmpl)
            tmpl->DestroyPage();
    }
    // A failed read is reported here and leaves v at -1, a value the callers do not expect.
    double DoubleOf(const FbxPropertyPage* page, int id) {
        double v = -1;
        EXPECT_TRUE(page->GetValue(id, &v, eFbxDouble));
        return v;
    }

    FbxPropertyPage* tmpl = nullptr;
    FbxPropertyPage* inst = nullptr;
    int a = -1, b = -1, c = -1;
};

} // namespace

TEST_F(TemplateAndInstance, InstanceShowsTemplateWithoutOwnEntries) {
    // The count is checked before and after the reads, because looking at name, type, value, flags
    // or id through the instance must not create an entry.
    EXPECT_EQ(inst->GetOwnEntryCount(), 0);
    EXPECT_STREQ(inst->GetName(a).Text(), "A");
    EXPECT_EQ(inst->GetName(a), tmpl->GetName(a)); // one pooled name
    EXPECT_EQ(inst->GetType(b), eFbxInt);
    EXPECT_DOUBLE_EQ(DoubleOf(inst, a), 1.0);
    EXPECT_EQ(inst->GetFlags(a) & kAnimatable, kAnimatable);
    EXPECT_EQ(inst->Find(0, "C", nullptr, true), c);
    EXPECT_EQ(inst->GetOwnEntryCount(), 0);

    const double five = 5.0;
    // The first differing write gives the instance its own entry for A. The template's 1.0 stays
    // as it was.
    EXPECT_TRUE(inst->SetValue(a, &five, eFbxDouble, true));
    EXPECT_EQ(inst->GetOwnEntryCount(), 1);
    EXPECT_DOUBLE_EQ(DoubleOf(inst, a), 5.0);
    EXPECT_DOUBLE_EQ(DoubleOf(tmpl, a), 1.0);
}

TEST_F(TemplateAndInstance, CheckedWritesRevertToInheriting) {
    struct Step {
        double value;
        bool answer;
        EFbxInheritType after;
        int ownEntries;
    };
    // The steps run in order and each depends on the state the previous one left. The answer tells
    // whether anything changed: 1.0 gives false in the first step, where A is inherited, but true
    // in the last, where it removes the override of 3.0. That removal also takes the count of own
    // entries from 1 back to 0.
    const Step steps[] = {
        {1.0, false, eFbxInherit, 0}, // what it already inherits: nothing to do
        {2.0, true, eFbxOverride, 1}, // a new value of its own
        {3.0, true, eFbxOverride, 1},
        {1.0, true, eFbxInherit, 0}, // back to the template's value: inherits again
    };
    for (const Step& s : steps) {
        EXPECT_EQ(inst->SetValue(a, &s.value, eFbxDouble, true), s.answer) << s.value;
        EXPECT_EQ(inst->GetValueInheritType(a, false), s.after) << s.value;
        EXPECT_EQ(inst->GetOwnEntryCount(), s.ownEntries) << s.value;
        EXPECT_DOUBLE_EQ(DoubleOf(inst, a), s.value);
    }
    // Unchecked writes always store, and a converted source compares by value.
    const int one = 1;
    EXPECT_TRUE(inst->SetValue(a, &one, eFbxInt, false));
    EXPECT_EQ(inst->GetValueInheritType(a, false), eFbxOverride);
    // The int 1 is converted and equals the inherited 1.0, so the checked write drops the override
    // that the unchecked one has just stored. The answer is true because the override was there to
    // remove.
    EXPECT_TRUE(inst->SetValue(a, &one, eFbxInt, true));
    EXPECT_EQ(inst->GetValueInheritType(a, false), eFbxInherit);
}

TEST_F(TemplateAndInstance, RefusedConversionLeavesTheValueInherited) {
    // The conversion has to fail before an override is kept. Otherwise B would stop following the
    // template without having a value of its own.
    const FbxDouble4x4 matrix;
    EXPECT_FALSE(inst->SetValue(b, &matrix, eFbxDouble4x4, false)); // no conversion to int
    EXPECT_EQ(inst->GetOwnEntryCount(), 0);
    EXPECT_EQ(inst->GetValueInheritType(b, false), eFbxInherit);
}

TEST_F(TemplateAndInstance, FlagOverrides) {
    // Clearing a bit the template sets makes an override.
    EXPECT_TRUE(inst->ModifyFlag(a, kAnimatable, false));
    EXPECT_EQ(inst->GetOwnEntryCount(), 1);
    EXPECT_EQ(inst->GetFlags(a) & kAnimatable, 0u);
    // The override is recorded even though the bit is now 0, so a cleared bit of the instance can
    // be told from an inherited one.
    EXPECT_EQ(inst->GetFlagsInheritType(a, kAnimatable, false), eFbxOverride);
    EXPECT_EQ(tmpl->GetFlags(a) & kAnimatable, kAnimatable);

    // Clearing a bit the template already has clear changes nothing.
    EXPECT_TRUE(inst->ModifyFlag(b, kHidden, false));
    // The one entry is still that of A. B gets none, because its hidden bit already reads as
    // clear.
    EXPECT_EQ(inst->GetOwnEntryCount(), 1);

    // Setting it back removes the redundant override and the empty entry.
    EXPECT_TRUE(inst->ModifyFlag(a, kAnimatable, true));
    EXPECT_EQ(inst->GetOwnEntryCount(), 0);
    EXPECT_EQ(inst->GetFlagsInheritType(a, kAnimatable, false), eFbxInherit);

    // A flag change on the template shows through the instance.
    tmpl->ModifyFlag(c, kHidden, true);
    // C has no entry on the instance, so the read goes to the template and sees the new bit at
    // once.
    EXPECT_EQ(inst->GetFlags(c) & kHidden, kHidden);
    // An id that neither page knows is refused, and no entry is made for it.
    EXPECT_FALSE(inst->ModifyFlag(999, kHidden, true));
}

TEST_F(TemplateAndInstance, InfoSettersChangeOnlyTheirPage) {
    const double low = -2.0;
    EXPECT_TRUE(inst->SetLabel(a, "Instance label"));
    EXPECT_TRUE(inst->SetMinLimit(a, &low, eFbxDouble));
    // User data is kept as a plain pointer and comes back as the same address, so the comparison
    // is by identity.
    int marker = 0;
    EXPECT_TRUE(inst->SetUserData(a, &marker));

    EXPECT_STREQ(inst->GetLabel(a).Text(), "Instance label");
    EXPECT_TRUE(inst->HasMinLimit(a));
    EXPECT_EQ(inst->GetUserData(a), &marker);
    // The template must answer as if nothing had been set. If the instance wrote into shared data,
    // the label, limit and pointer would show up here.
    EXPECT_STREQ(tmpl->GetLabel(a).Text(), "");
    EXPECT_FALSE(tmpl->HasMinLimit(a));
    EXPECT_EQ(tmpl->GetUserData(a), nullptr);

    // A second instance still sees the template as it was.
    FbxPropertyPage* other = FbxPropertyPage::CreatePageInstanceOf(tmpl);
    EXPECT_STREQ(other->GetLabel(a).Text(), "");
    EXPECT_FALSE(other->HasMinLimit(a));
    // This page is local to the test and TearDown does not know it, so it has to be destroyed
    // here.
    other->DestroyPage();
}

TEST_F(TemplateAndInstance, DestroyThroughAnInstanceHidesOnlyThere) {
    // B belongs to the template, so the instance can only mark it as gone for itself. Ids do not
    // shift, which is why the walk now leads from A straight to C.
    EXPECT_TRUE(inst->Destroy(b));
    EXPECT_FALSE(inst->Exists(b));
    EXPECT_EQ(inst->Find(0, "B", nullptr, true), -1);
    EXPECT_EQ(inst->GetChild(0), a);
    EXPECT_EQ(inst->GetSibling(a), c);
    EXPECT_TRUE(tmpl->Exists(b));
    EXPECT_EQ(tmpl->Find(0, "B", nullptr, true), b);
    // A property already hidden on this page counts as missing, so destroying it again answers
    // false.
    EXPECT_FALSE(inst->Destroy(b));
    EXPECT_FALSE(inst->Destroy(0)); // the root goes only with the page

    // A property made on the instance goes away completely.
    const int own = inst->AddWithTypeCode(0, "Own", eFbxBool);
    EXPECT_TRUE(inst->Destroy(own));
    EXPECT_FALSE(inst->Exists(own));
}

// Each property covers a different state: A is overridden on the instance, C is inherited with
// label and flag, E is an enum added after the instance was made, and B is hidden.
TEST_F(TemplateAndInstance, DestroyingTheTemplateKeepsWhatInstancesShowed) {
    const double five = 5.0;
    inst->SetValue(a, &five, eFbxDouble, false);
    tmpl->SetLabel(c, "Label of C");
    tmpl->ModifyFlag(c, kHidden, true);
    const int e = tmpl->AddWithTypeCode(0, "E", eFbxEnum);
    tmpl->AddEnumValue(e, "first");
    tmpl->AddEnumValue(e, "second");
    // Done while the template still exists. The mark must survive the template, or B would come
    // back when the instance takes over the inherited entries.
    inst->Destroy(b);

    tmpl->DestroyPage();
    // TearDown would otherwise destroy the page a second time.
    tmpl = nullptr;
    EXPECT_EQ(inst->GetInstanceOf(), nullptr);
    EXPECT_DOUBLE_EQ(DoubleOf(inst, a), 5.0);
    // Only the value of A was overridden, so its flag has to be carried over from the template
    // separately.
    EXPECT_EQ(inst->GetFlags(a) & kAnimatable, kAnimatable);
    EXPECT_FALSE(inst->Exists(b));
    EXPECT_EQ(inst->Find(0, "C", nullptr, true), c);
    EXPECT_STREQ(inst->GetLabel(c).Text(), "Label of C");
    EXPECT_EQ(inst->GetFlags(c) & kHidden, kHidden);
    EXPECT_EQ(inst->GetEnumCount(e), 2);
    EXPECT_STREQ(inst->GetEnumValue(e, 1), "second");
    // The root entry is inherited like the others and has to be kept as well.
    EXPECT_STREQ(inst->GetName(0).Text(), "Template");
}

TEST_F(TemplateAndInstance, MoveOwnDataToTemplate) {
    // The first object of a class makes the class's properties on its own
    // page; completion hands them to the template.
    const int d = inst->AddWithTypeCode(0, "D", eFbxDouble);
    const double four = 4.0;
    inst->SetValue(d, &four, eFbxDouble, false);
    inst->ModifyFlag(d, kHidden, true);
    // The entry moves with its value and flag and keeps its id, so d is valid on both pages
    // afterwards. The instance then inherits what it used to own.
    inst->MoveOwnDataToTemplate();

    EXPECT_EQ(inst->GetOwnEntryCount(), 0);
    EXPECT_EQ(tmpl->Find(0, "D", nullptr, true), d);
    EXPECT_DOUBLE_EQ(DoubleOf(tmpl, d), 4.0);
    EXPECT_EQ(tmpl->GetFlags(d) & kHidden, kHidden);
    // An instance made after the move sees D with 4.0, which shows that the data really lies on
    // the template.
    FbxPropertyPage* second = FbxPropertyPage::CreatePageInstanceOf(tmpl);
    EXPECT_DOUBLE_EQ(DoubleOf(second, d), 4.0);
    second->DestroyPage();
}

TEST_F(TemplateAndInstance, ValueInheritTypeWithReferences) {
    // This gives a chain of three pages, from clone to inst to tmpl.
    FbxPropertyPage* clone = FbxPropertyPage::CreatePageInstanceOf(inst);
    const double two = 2.0;
    inst->SetValue(a, &two, eFbxDouble, false);
    // With false the question concerns the clone's own entry, and it has none. With true the pages
    // it refers to are included, so the override on inst counts. B is overridden nowhere in the
    // chain and stays inherited either way.
    EXPECT_EQ(clone->GetValueInheritType(a, false), eFbxInherit);
    EXPECT_EQ(clone->GetValueInheritType(a, true), eFbxOverride); // inst overrides the template
    EXPECT_EQ(clone->GetValueInheritType(b, true), eFbxInherit);
    EXPECT_DOUBLE_EQ(DoubleOf(clone, a), 2.0);
    clone->DestroyPage();
}

TEST(PropertyPage, ChildrenAreFoundInIdOrder) {
    FbxSymbol::CreatePool();
    FbxPropertyPage* page = FbxPropertyPage::CreatePage("Page", eFbxUndefined);
    const int compound = page->AddWithTypeCode(0, "Compound", eFbxUndefined);
    // These two lie between Compound and its children in id order, so a search for children has to
    // step over entries with another parent instead of stopping at them.
    const int unrelated1 = page->AddWithTypeCode(0, "Unrelated1", eFbxInt);
    const int unrelated2 = page->AddWithTypeCode(0, "Unrelated2", eFbxInt);
    const int x = page->AddWithTypeCode(compound, "X", eFbxDouble);
    const int y = page->AddWithTypeCode(compound, "Y", eFbxDouble);
    const int deep = page->AddWithTypeCode(x, "Deep", eFbxBool);

    struct Walk {
        const char* what;
        int got, want;
    };
    // Descendants come in id order and not branch by branch: below Compound the walk gives X, Y,
    // Deep, although Deep is a child of X. Unknown ids and the end of a walk give -1.
    const Walk walks[] = {
        {"first child of compound", page->GetChild(compound), x},
        {"sibling of X", page->GetSibling(x), y},
        {"sibling of Y", page->GetSibling(y), -1},
        {"sibling of compound", page->GetSibling(compound), unrelated1},
        {"sibling of root", page->GetSibling(0), -1},
        {"child of a leaf", page->GetChild(unrelated2), -1},
        {"parent of Deep", page->GetParent(deep), x},
        {"first descendent of compound", page->GetFirstDescendent(compound), x},
        {"next descendent after X", page->GetNextDescendent(compound, x), y},
        {"next descendent after Y", page->GetNextDescendent(compound, y), deep},
        {"next descendent after Deep", page->GetNextDescendent(compound, deep), -1},
        {"child of none", page->GetChild(-1), -1},
        {"parent of an unknown id", page->GetParent(12345), -1},
    };
    for (const Walk& w : walks)
        EXPECT_EQ(w.got, w.want) << w.what;
    EXPECT_TRUE(page->IsDescendentOf(deep, compound));
    EXPECT_FALSE(page->IsDescendentOf(unrelated1, compound));
    // The parent is checked first, so a failed add returns -1 and no id.
    EXPECT_EQ(page->AddWithTypeCode(4242, "Orphan", eFbxInt), -1); // no such parent
    page->DestroyPage();
}

TEST(PropertyPage, NameLookupAnswersAlikeWithAndWithoutIndex) {
    FbxSymbol::CreatePool();
    FbxPropertyPage* page = FbxPropertyPage::CreatePage("Page", eFbxUndefined);
    const int lower = page->AddWithTypeCode(0, "abc", eFbxInt);
    const int upper = page->AddWithTypeCode(0, "ABC", eFbxInt);
    const int lcl = page->AddWithTypeCode(0, "Lcl Translation", eFbxDouble3);
    const int compound = page->AddWithTypeCode(0, "Group", eFbxUndefined);
    const int inner = page->AddWithTypeCode(compound, "Inner", eFbxInt);

    struct Lookup {
        const char* name;
        bool caseSensitive;
        int want;
    };
    // abc and ABC differ only in case, so the flag decides between them. Inner is a child of
    // Group, and a lookup looks only at direct children of the given parent.
    const Lookup lookups[] = {
        {"abc", true, lower},          {"ABC", true, upper},
        {"ABC", false, lower}, // the first child in id order
        {"lcl translation", true, -1}, {"lcl translation", false, lcl},
        {"Inner", true, -1}, // not a child of the root
        {"Missing", false, -1},
    };
    // The same table runs first by scanning and then with the index. The index stays open after
    // the second round, because the steps below change names while it is in use.
    for (bool indexed : {false, true}) {
        if (indexed)
            page->BeginNameIndex();
        for (const Lookup& l : lookups)
            EXPECT_EQ(page->Find(0, l.name, nullptr, l.caseSensitive), l.want)
                << l.name << " case " << l.caseSensitive << " indexed " << indexed;
        // The path is split at the separator and each part is looked up below the previous hit.
        // The case flag applies to each part, and one missing part makes the whole path fail.
        EXPECT_EQ(page->FindHierarchical(0, "Group|Inner", nullptr, true, "|"), inner);
        EXPECT_EQ(page->FindHierarchical(0, "group|inner", nullptr, false, "|"), inner);
        EXPECT_EQ(page->FindHierarchical(0, "group|inner", nullptr, true, "|"), -1);
        EXPECT_EQ(page->FindHierarchical(0, "Group|Missing", nullptr, true, "|"), -1);
    }

    // Destroying a property and making one of the same name while the cache
    // is open finds the new one; a duplicate name falls back to the next.
    page->Destroy(lower);
    const int again = page->AddWithTypeCode(0, "abc", eFbxInt);
    EXPECT_EQ(page->Find(0, "abc", nullptr, true), again);
    const int twin = page->AddWithTypeCode(0, "ABC", eFbxInt);
    // Once upper is gone, the index must lead on to twin. The same lookup after the index closes
    // shows that scanning agrees.
    page->Destroy(upper);
    EXPECT_EQ(page->Find(0, "ABC", nullptr, true), twin);
    page->EndNameIndex();
    EXPECT_FALSE(page->HasNameIndex());
    EXPECT_EQ(page->Find(0, "ABC", nullptr, true), twin);
    page->DestroyPage();
}

TEST(PropertyPage, EnumItemsAreChecked) {
    FbxSymbol::CreatePool();
    FbxPropertyPage* page = FbxPropertyPage::CreatePage("Page", eFbxUndefined);
    const int e = page->AddWithTypeCode(0, "Mode", eFbxEnum);
    const int n = page->AddWithTypeCode(0, "Number", eFbxDouble);
    // The answer is the index of the new item, so the first two give 0 and 1.
    EXPECT_EQ(page->AddEnumValue(e, "Off"), 0);
    EXPECT_EQ(page->AddEnumValue(e, "On"), 1);
    EXPECT_EQ(page->AddEnumValue(e, "On"), -1); // exists already
    EXPECT_EQ(page->AddEnumValue(n, "On"), -1); // not an enum
    struct Item {
        int index;
        const char* want;
    };
    // Valid indices run from 0 to one below the count. With two items, 2 is just past the end, and
    // both it and -1 give null.
    const Item items[] = {{0, "Off"}, {1, "On"}, {2, nullptr}, {-1, nullptr}};
    for (const Item& i : items) {
        const char* got = page->GetEnumValue(e, i.index);
        if (i.want) {
            EXPECT_STREQ(got, i.want);
        } else {
            EXPECT_EQ(got, nullptr) << i.index;
        }
    }
    EXPECT_FALSE(page->RemoveEnumValue(e, 2));
    EXPECT_FALSE(page->RemoveEnumValue(e, -1));
    // Removing Off closes the gap, so On moves from index 1 to 0. Stored indices are not stable
    // across a removal.
    EXPECT_TRUE(page->RemoveEnumValue(e, 0));
    EXPECT_EQ(page->GetEnumCount(e), 1);
    EXPECT_STREQ(page->GetEnumValue(e, 0), "On");
    page->DestroyPage();
}

TEST(PropertyPage, DataTypeChildrenAreCopiedUnderNewProperties) {
    FbxSymbol::CreatePool();
    FbxPropertyPage* base = FbxPropertyPage::CreatePage("Vector", eFbxDouble3);
    // The new data type takes its root type from base, which is why its entry 0 reads as a
    // three-part double.
    FbxPropertyPage* compound = FbxPropertyPage::CreateDataTypePage("Pair", base);
    const int first = compound->AddWithTypeCode(0, "First", eFbxDouble);
    compound->AddWithTypeCode(0, "Second", eFbxInt);
    const double half = 0.5;
    compound->SetValue(first, &half, eFbxDouble, false);
    EXPECT_EQ(compound->GetType(0), eFbxDouble3);

    FbxPropertyPage* page = FbxPropertyPage::CreatePage("Object", eFbxUndefined);
    // Adding by data type also creates First and Second below P and brings over the default 0.5. P
    // keeps a pointer to the data type page itself.
    const int p = page->AddWithDataType(0, "P", compound);
    EXPECT_EQ(page->GetType(p), eFbxDouble3);
    EXPECT_EQ(page->GetDataType(p), compound);
    const int copiedFirst = page->FindHierarchical(0, "P|First", nullptr, true, "|");
    ASSERT_NE(copiedFirst, -1);
    double v = 0;
    EXPECT_TRUE(page->GetValue(copiedFirst, &v, eFbxDouble));
    EXPECT_DOUBLE_EQ(v, 0.5);
    EXPECT_NE(page->FindHierarchical(0, "P|Second", nullptr, true, "|"), -1);
    // The pages go in reverse order of creation, so a page is destroyed before the data type it
    // refers to.
    page->DestroyPage();
    compound->DestroyPage();
    base->DestroyPage();
}

// An instance that adds no names looks them up in its template's index; what
// it removes, adds or gains from the template later is still found right.
TEST_F(TemplateAndInstance, InstancesLookUpInTheTemplatesIndex) {
    tmpl->BeginNameIndex();
    // Added while the index is open, so the index has to keep two entries for one name in their
    // order.
    const int twin = tmpl->AddWithTypeCode(0, "A", eFbxInt); // a second "A", found after the first
    inst->BeginNameIndex();
    // The instance has no names of its own, so the request builds nothing and lookups go through
    // the template's index.
    EXPECT_FALSE(inst->HasNameIndex());
    EXPECT_EQ(inst->Find(0, "A", nullptr, true), a);
    EXPECT_EQ(inst->Find(0, "Missing", nullptr, true), -1);

    inst->Destroy(a);
    // The shared index still lists the first A. The instance has to skip the hit it has hidden and
    // take the next, while the template keeps finding the first.
    EXPECT_EQ(inst->Find(0, "A", nullptr, true), twin);
    EXPECT_EQ(tmpl->Find(0, "A", nullptr, true), a);

    const int late = tmpl->AddWithTypeCode(0, "Late", eFbxInt);
    // The name was added after the instance asked for an index, and it is found because the lookup
    // uses the template's live index.
    EXPECT_EQ(inst->Find(0, "Late", nullptr, true), late);

    const int own = inst->AddWithTypeCode(0, "Own", eFbxInt); // the instance builds its own index now
    EXPECT_TRUE(inst->HasNameIndex());
    EXPECT_EQ(inst->Find(0, "Own", nullptr, true), own);
    // The instance's own index must cover inherited names too, or Late would be lost once lookups
    // stop going to the template.
    EXPECT_EQ(inst->Find(0, "Late", nullptr, true), late);
    EXPECT_EQ(tmpl->Find(0, "Own", nullptr, true), -1);
    inst->EndNameIndex();
    EXPECT_EQ(inst->Find(0, "Own", nullptr, true), own);

    // A page made after the template's index closes scans as before.
    tmpl->EndNameIndex();
    FbxPropertyPage* other = FbxPropertyPage::CreatePageInstanceOf(tmpl);
    EXPECT_EQ(other->Find(0, "Late", nullptr, true), late);
    other->DestroyPage();
}
