// Objects joining documents through connections and SetDocument, and the
// walks up the destination documents.
#include <gtest/gtest.h>

#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/scene/document.h"
#include "fbx/scene/library.h"

using namespace fbx;

namespace {

// A fresh manager per test owns the objects and documents made by the two helpers. Objects start
// outside any document, so each membership seen in a test comes from a call made in that test.
struct Membership : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    FbxObject* Object(const char* name) { return FbxObject::Create(manager, name); }
    FbxDocument* Document(const char* name) { return FbxDocument::Create(manager, name); }
    FbxManager* manager = nullptr;
};

} // namespace

TEST_F(Membership, ConnectingToADocumentJoinsItAndASecondDocumentLeavesTheFirst) {
    FbxDocument* first = Document("first");
    FbxDocument* second = Document("second");
    FbxObject* object = Object("object");
    EXPECT_EQ(object->GetDocument(), nullptr);

    ASSERT_TRUE(first->ConnectSrcObject(object));
    EXPECT_EQ(object->GetDocument(), first);
    // Membership is itself a connection to the document. Joining must not add a second one beside
    // the link the caller just made, or this count would be 2.
    EXPECT_EQ(object->GetDstObjectCount(), 1); // joined once, by the connection itself

    ASSERT_TRUE(second->ConnectSrcObject(object));
    // The second connection succeeds, but the document stays the one joined first.
    EXPECT_EQ(object->GetDocument(), first);
    EXPECT_EQ(object->GetRootDocument(), first);
}

TEST_F(Membership, JoiningTakesAlongSourcesAndPropertySourcesWithoutADocument) {
    FbxDocument* document = Document("document");
    FbxDocument* other = Document("other");
    FbxObject* parent = Object("parent");
    FbxObject* child = Object("child");
    FbxObject* grandChild = Object("grandChild");
    FbxObject* elsewhere = Object("elsewhere");
    FbxObject* onProperty = Object("onProperty");
    // The sources are linked before any document is involved, so the later join has to find them
    // by walking down from `parent`.
    parent->ConnectSrcObject(child);
    child->ConnectSrcObject(grandChild);
    other->ConnectSrcObject(elsewhere);
    // `elsewhere` is a source of `parent` too, but it already belongs to `other`. The join has to
    // pass it over.
    parent->ConnectSrcObject(elsewhere);
    FbxProperty size = FbxProperty::Create(parent->RootProperty(), FbxNumberDT, "Size");
    // This object hangs on a property rather than on the object itself, so the walk must look at
    // the properties' sources as well.
    ASSERT_TRUE(size.ConnectSrcObject(onProperty));
    EXPECT_EQ(child->GetDocument(), nullptr);

    FbxObject* holder = Object("holder");
    document->ConnectSrcObject(holder);
    // Connecting to an object that belongs to a document joins that document.
    holder->ConnectSrcObject(parent);
    for (FbxObject* member : {holder, parent, child, grandChild, onProperty}) {
        EXPECT_EQ(member->GetDocument(), document) << member->GetName();
        EXPECT_TRUE(document->IsMember(member)) << member->GetName();
    }
    // Still in its own document. Taking it along would have moved an object out of a document its
    // owner had put it in.
    EXPECT_EQ(elsewhere->GetDocument(), other);
    EXPECT_FALSE(document->IsMember(elsewhere));
    // The sources joined depth first, in source order.
    EXPECT_EQ(document->GetSrcObject(0), holder);
    // The order is `parent`, `child`, `grandChild`, then `onProperty`: the object's own sources
    // are followed to the bottom before those of its properties.
    EXPECT_EQ(document->GetSrcObject(1), parent);
    EXPECT_EQ(document->GetSrcObject(2), child);
    EXPECT_EQ(document->GetSrcObject(3), grandChild);
    EXPECT_EQ(document->GetSrcObject(4), onProperty);
}

TEST_F(Membership, OnlyConnectionsBetweenRootsMadeByTheDestinationJoin) {
    FbxDocument* document = Document("document");
    FbxObject* member = Object("member");
    document->ConnectSrcObject(member);
    FbxProperty colour = FbxProperty::Create(member->RootProperty(), FbxColorDT, "Colour");

    FbxObject* texture = Object("texture");
    ASSERT_TRUE(colour.ConnectSrcObject(texture)); // to a property, not to the root
    EXPECT_EQ(texture->GetDocument(), nullptr);

    FbxObject* attached = Object("attached");
    // The same link as member->ConnectSrcObject(attached), but made from the other end, and it
    // does not join. The side that makes the call matters.
    ASSERT_TRUE(attached->ConnectDstObject(member)); // made from the source's side
    EXPECT_EQ(attached->GetDocument(), nullptr);

    // Creating inside a member does join its document, with no further call.
    FbxObject* created = FbxObject::CreateInObject(member, "created");
    EXPECT_EQ(created->GetDocument(), document);
}

TEST_F(Membership, SetDocumentJoinsLeavesAndKeepsAnotherDocument) {
    FbxDocument* document = Document("document");
    FbxDocument* other = Document("other");
    FbxObject* object = Object("object");
    FbxObject* source = Object("source");
    object->ConnectSrcObject(source);

    // Works like a connection made by the document: the object joins and brings its source along.
    object->SetDocument(document);
    EXPECT_EQ(object->GetDocument(), document);
    EXPECT_EQ(source->GetDocument(), document);
    // Repeating the call adds nothing. The document still has two sources, `object` and `source`.
    object->SetDocument(document);
    EXPECT_EQ(document->GetSrcObjectCount(), 2);

    // An object that has a document keeps it; moving it takes a SetDocument(nullptr) first.
    object->SetDocument(other);
    EXPECT_EQ(object->GetDocument(), document);
    EXPECT_FALSE(other->IsMember(object));

    // Leaving concerns this object alone. The source that came in with it remains a member.
    object->SetDocument(nullptr);
    EXPECT_EQ(object->GetDocument(), nullptr);
    EXPECT_EQ(source->GetDocument(), document);
    object->SetDocument(nullptr); // already out
    EXPECT_EQ(object->GetDstObjectCount(), 0);
}

TEST_F(Membership, LongChainsAndRingsOfSourcesJoinWithoutRecursion) {
    // A chain deep enough to overflow the stack of a recursive walk. (Most
    // of the test's time goes into the manager disconnecting the document's
    // members one by one as it ends.)
    constexpr int kDepth = 100000;
    std::vector<FbxObject*> chain{Object("0")};
    for (int i = 1; i < kDepth; ++i) {
        chain.push_back(Object(nullptr));
        // Each object is a source of the one before it, so a join at the front has to reach the
        // whole chain.
        chain[i - 1]->ConnectSrcObject(chain[i]);
    }
    chain.back()->ConnectSrcObject(chain.front()); // and back to the start

    FbxDocument* document = Document("document");
    document->ConnectSrcObject(chain.front());
    // Exactly one link per object: the walk passed all 100000 and added none twice when the ring
    // led back to the start.
    EXPECT_EQ(document->RootProperty().GetSrcCount(), kDepth);
    EXPECT_EQ(chain[kDepth / 2]->GetDocument(), document);
    EXPECT_EQ(chain.back()->GetDocument(), document);
}

TEST_F(Membership, RootDocumentIsTheOutermostDocument) {
    FbxDocument* outer = Document("outer");
    FbxDocument* middle = Document("middle");
    FbxDocument* inner = Document("inner");
    FbxObject* object = Object("object");
    outer->ConnectSrcObject(middle);
    middle->ConnectSrcObject(inner);
    inner->ConnectSrcObject(object);

    EXPECT_EQ(object->GetDocument(), inner);
    // The walk goes on from document to document until one has no document above it: `inner`,
    // `middle`, `outer`.
    EXPECT_EQ(object->GetRootDocument(), outer);
    EXPECT_EQ(inner->GetRootDocument(), outer);
    // A document with nothing above it is its own root, whereas a loose object has none and gets
    // null.
    EXPECT_EQ(outer->GetRootDocument(), outer);
    EXPECT_EQ(Object("loose")->GetRootDocument(), nullptr);
}

TEST_F(Membership, DocumentRingsAndDeepNestingEndTheWalksUp) {
    FbxDocument* a = Document("a");
    FbxDocument* b = Document("b");
    a->ConnectSrcObject(b);
    ASSERT_TRUE(b->ConnectSrcObject(a)); // a ring, as a hostile file may connect it
    FbxDocument* root = a->GetRootDocument();
    // A ring has no outermost document, so either one is accepted. What counts is that the walk
    // ends.
    EXPECT_TRUE(root == a || root == b);
    EXPECT_FALSE(a->GetQualifiedName().empty());

    constexpr int kDepth = 20000;
    FbxDocument* top = Document("top");
    FbxDocument* last = top;
    for (int i = 0; i < kDepth; ++i) {
        FbxDocument* next = Document("d");
        last->ConnectSrcObject(next);
        last = next;
    }
    EXPECT_EQ(last->GetRootDocument(), top);
    // "top" gives 3 characters, and each of the 20000 levels adds 3: the "d" and two for the
    // separator, 60003 in all.
    EXPECT_EQ(last->GetQualifiedName().size(), 3 + 3 * static_cast<size_t>(kDepth));
}

TEST_F(Membership, LibraryOfAnObjectIsItsFirstLibraryDestination) {
    FbxDocument* document = Document("document");
    FbxObject* object = Object("object");
    document->ConnectSrcObject(object);
    EXPECT_EQ(object->GetLibrary(), nullptr);
    // The object joined its document first, so the library becomes a further destination and the
    // document stays as it was.
    manager->GetUserLibraries()->ConnectSrcObject(object);
    EXPECT_EQ(object->GetLibrary(), manager->GetUserLibraries());
    EXPECT_EQ(object->GetDocument(), document);
}

TEST(Localization, ObjectsAskTheManagerOrAnswerTheDefault) {
    FbxManager* manager = FbxManager::Create();
    FbxObject* object = FbxObject::Create(manager, "object");
    // With no table registered the default is returned, and without a default the id itself.
    EXPECT_STREQ(object->Localize("id", "default"), "default");
    EXPECT_STREQ(object->Localize("id"), "id");

    FbxLocalizationTable first, second;
    first.Set("shared", "from first");
    second.Set("shared", "from second");
    second.Set("own", "only second");
    // Tables are asked in the order they were added, so "shared" comes from the first, while "own"
    // falls through to the second. They are locals here, and the test removes both before it
    // destroys the manager.
    manager->AddLibraryObject(&first);
    manager->AddLibraryObject(&second);
    EXPECT_STREQ(object->Localize("shared", "default"), "from first");
    EXPECT_STREQ(object->Localize("own"), "only second");
    // An empty id gives the default, and a null id without a default gives null.
    EXPECT_STREQ(object->Localize("", "default"), "default");
    EXPECT_EQ(object->Localize(nullptr), nullptr);

    // With the first table gone, the second one's entry for "shared" comes into view.
    manager->RemoveLibraryObject(&first);
    EXPECT_STREQ(object->Localize("shared"), "from second");
    manager->RemoveLibraryObject(&second);
    EXPECT_STREQ(object->Localize("shared"), "shared");
    manager->Destroy();
}
