// Collections and their members; documents with their information object,
// root members, qualified names and moves between documents.
#include "fbx/scene/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/collection.h"
#include "fbx/core/manager.h"
#include "fbx/scene/document_info.h"
#include "tests/support/test_objects.h"

using namespace fbx;

namespace {

// Gives each test a fresh manager and destroys it afterwards. The objects a test creates belong to
// that manager and go with it, so most tests leave them undestroyed.
struct Documents : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    FbxObject* Object(const char* name) { return FbxObject::Create(manager, name); }
    FbxDocument* Document(const char* name) { return FbxDocument::Create(manager, name); }
    // Reads the instance count kept by the class id. It covers every live information object,
    // including those of the manager's own libraries, so the tests compare it with an earlier
    // reading instead of a fixed number.
    int LiveInfos() const { return FbxDocumentInfo::ClassId.GetInstanceRef(); }
    FbxManager* manager = nullptr;
};

} // namespace

TEST_F(Documents, CollectionMembersAreItsSourcesInOrder) {
    FbxCollection* collection = FbxCollection::Create(manager, "collection");
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->GetNameWithNameSpacePrefix(), "Collection::collection");
    FbxObject* a = Object("a");
    FbxObject* b = Object("b");
    FbxDocument* nested = Document("nested");
    EXPECT_TRUE(collection->AddMember(a));
    EXPECT_TRUE(collection->AddMember(nested)); // members of any class
    EXPECT_TRUE(collection->AddMember(b));
    // A null member is refused and takes no slot, so the sources below sit at indices 0, 1 and 2
    // without a gap.
    EXPECT_FALSE(collection->AddMember(nullptr));
    EXPECT_EQ(collection->GetSrcObject(0), a);
    EXPECT_EQ(collection->GetSrcObject(1), nested);
    EXPECT_EQ(collection->GetSrcObject(2), b);
    EXPECT_TRUE(collection->IsMember(b));
    // A collection does not count as its own member.
    EXPECT_FALSE(collection->IsMember(collection));
    EXPECT_FALSE(collection->IsMember(nullptr));

    collection->SetAllMembersMarked(true);
    EXPECT_TRUE(collection->IsMemberMarked(a) && collection->IsMemberMarked(nested) &&
                collection->IsMemberMarked(b));
    // Clears one mark out of three. The null call after it must change nothing, and null then
    // reads as unmarked.
    collection->SetMemberMarked(b, false);
    collection->SetMemberMarked(nullptr, true);
    EXPECT_FALSE(collection->IsMemberMarked(b));
    EXPECT_FALSE(collection->IsMemberMarked(nullptr));

    EXPECT_TRUE(collection->RemoveMember(nested));
    EXPECT_FALSE(collection->IsMember(nested));
    // The second removal reports false because the connection is already gone.
    EXPECT_FALSE(collection->RemoveMember(nested));
    collection->Clear();
    EXPECT_EQ(collection->GetSrcObjectCount(), 0);
    // Clear only disconnects: the former member is still alive here and has lost its one
    // destination.
    EXPECT_EQ(a->GetDstObjectCount(), 0);
}

// The refused second add must not leave a second connection behind. With exactly one source, a
// single RemoveMember ends the membership and GetDocument goes back to null.
TEST_F(Documents, ADocumentTakesAMemberOnce) {
    FbxDocument* document = Document("document");
    FbxObject* member = Object("member");
    EXPECT_TRUE(document->AddMember(member));
    EXPECT_FALSE(document->AddMember(member));
    EXPECT_EQ(document->GetSrcObjectCount(), 1);
    EXPECT_TRUE(document->IsMember(member));
    EXPECT_EQ(member->GetDocument(), document);
    EXPECT_TRUE(document->RemoveMember(member));
    EXPECT_FALSE(document->IsMember(member));
    EXPECT_EQ(member->GetDocument(), nullptr);
}

TEST_F(Documents, NewDocumentHasItsPropertiesAndAnInformationObjectOfItsOwn) {
    // Read before the document is created, because the manager's libraries already hold
    // information objects of their own.
    const int infosBefore = LiveInfos();
    FbxDocument* document = Document("document");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetNameWithNameSpacePrefix(), "Document::document");
    EXPECT_EQ(document->GetPeripheral(), nullptr);
    // The property's name differs from the field's: a lookup by name has to ask for
    // "SourceObject", not "Roots".
    EXPECT_EQ(document->Roots.GetName(), "SourceObject");
    EXPECT_EQ(document->Roots.GetPropertyDataType(), FbxObjectDT);
    EXPECT_EQ(document->ActiveAnimStackName.Get<FbxString>(), "");
    EXPECT_TRUE(document->Roots.GetFlag(FbxPropertyFlags::eClassDefined));
    EXPECT_TRUE(document->ActiveAnimStackName.GetFlag(FbxPropertyFlags::eClassDefined));

    FbxDocumentInfo* info = document->GetDocumentInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(LiveInfos(), infosBefore + 1);
    EXPECT_STREQ(info->GetName(), "");
    // Not connected and not the document's member: it is the document's own.
    EXPECT_EQ(info->GetDstObjectCount(), 0);
    EXPECT_EQ(info->GetDocument(), nullptr);

    FbxObject* root = Object("root");
    // Root membership is a connection to the Roots property, while ordinary membership is one to
    // the document itself. Connecting to Roots therefore makes the object a root member and leaves
    // IsMember false.
    EXPECT_FALSE(document->IsRootMember(root));
    ASSERT_TRUE(document->Roots.ConnectSrcObject(root));
    EXPECT_TRUE(document->IsRootMember(root));
    EXPECT_FALSE(document->IsMember(root));

    // No connection ties the information to the document, so the document has to destroy it
    // itself. The count falling back to its first value shows that it does.
    document->Destroy();
    EXPECT_EQ(LiveInfos(), infosBefore);
}

TEST_F(Documents, InformationIsReplacedClearedAndKeptWhenSetAgain) {
    FbxDocument* document = Document("document");
    FbxDocumentInfo* first = document->GetDocumentInfo();
    // The count while the document holds one information object. A replacement keeps it at this
    // value, and a document without information brings it to one less.
    const int live = LiveInfos();

    // Replacing the information destroys the old object, so setting the one already held must be
    // recognised and do nothing. Otherwise the document would keep a pointer to an object it had
    // just destroyed.
    document->SetDocumentInfo(first);
    EXPECT_EQ(document->GetDocumentInfo(), first);
    EXPECT_EQ(LiveInfos(), live);

    // Creation raises the count to live + 1, and handing the object over brings it back to live.
    FbxDocumentInfo* second = FbxDocumentInfo::Create(manager, "second");
    document->SetDocumentInfo(second);
    EXPECT_EQ(document->GetDocumentInfo(), second);
    EXPECT_EQ(LiveInfos(), live); // the first one went

    FbxObject* member = Object("member");
    document->AddMember(member);
    // On a document, Clear drops the information as well as the members, and creates no new one in
    // its place.
    document->Clear();
    EXPECT_EQ(document->GetDocumentInfo(), nullptr);
    EXPECT_EQ(LiveInfos(), live - 1);
    EXPECT_EQ(document->GetSrcObjectCount(), 0);

    // The third object brings the count back to live; setting null then destroys it, which gives
    // live - 1 again.
    document->SetDocumentInfo(FbxDocumentInfo::Create(manager, "third"));
    document->SetDocumentInfo(nullptr);
    EXPECT_EQ(document->GetDocumentInfo(), nullptr);
    EXPECT_EQ(LiveInfos(), live - 1);
}

TEST_F(Documents, CloneCopiesTheInformation) {
    FbxDocument* document = Document("document");
    // One value is a plain field and the other a property, so the clone has to carry over both
    // kinds.
    document->GetDocumentInfo()->mTitle = "Title";
    document->GetDocumentInfo()->DocumentUrl.Set<FbxString>("a.fbx");
    auto* clone = FbxCast<FbxDocument>(document->Clone(FbxObject::eInstanceClone));
    ASSERT_NE(clone, nullptr);
    // The copies must be separate objects: each document destroys its own information, and a
    // shared one would be destroyed twice.
    ASSERT_NE(clone->GetDocumentInfo(), document->GetDocumentInfo());
    EXPECT_EQ(clone->GetDocumentInfo()->mTitle, "Title");
    EXPECT_EQ(clone->GetDocumentInfo()->DocumentUrl.Get<FbxString>(), "a.fbx");
}

TEST_F(Documents, QualifiedNameJoinsTheEnclosingDocuments) {
    FbxDocument* a = Document("A");
    FbxDocument* b = Document("B");
    FbxDocument* c = Document("C");
    a->AddMember(b);
    b->AddMember(c);
    EXPECT_EQ(a->GetQualifiedName(), "A");
    EXPECT_EQ(b->GetQualifiedName(), "A::B");
    // The name is built from the outermost document inwards, with "::" between the parts.
    EXPECT_EQ(c->GetQualifiedName(), "A::B::C");

    // Names lose their name space; an enclosing document without a name adds no separator.
    c->SetNameSpace("ns");
    c->SetName("ns:C");
    a->SetName("");
    // C gives "C" without its "ns:" prefix, B gives "B", and the unnamed A gives neither text nor
    // separator, so the result does not begin with "::".
    EXPECT_EQ(c->GetQualifiedName(), "B::C");
}

TEST_F(Documents, SetDocumentMovesADocumentWithoutItsMembers) {
    FbxDocument* first = Document("first");
    FbxDocument* second = Document("second");
    FbxDocument* moved = Document("moved");
    FbxObject* member = Object("member");
    moved->AddMember(member);

    moved->SetDocument(first);
    EXPECT_EQ(moved->GetDocument(), first);
    // The member stays connected to the moved document alone; its new grandparent does not list
    // it.
    EXPECT_FALSE(first->IsMember(member));
    EXPECT_EQ(member->GetDocument(), moved);

    moved->SetDocument(second);
    EXPECT_EQ(moved->GetDocument(), second);
    EXPECT_FALSE(first->IsMember(moved));
    // A document has one parent at a time. Moving to the second document drops the connection to
    // the first instead of adding another.
    EXPECT_EQ(moved->GetDstObjectCount(), 1);

    // Connected from the new parent's side, a document moves as well.
    first->AddMember(moved);
    EXPECT_EQ(moved->GetDocument(), first);
    EXPECT_FALSE(second->IsMember(moved));
    EXPECT_EQ(first->GetSrcObjectCount(), 1);

    // Null takes the document out of its parent without putting it anywhere else.
    moved->SetDocument(nullptr);
    EXPECT_EQ(moved->GetDocument(), nullptr);
    EXPECT_EQ(moved->GetDstObjectCount(), 0);
}

TEST_F(Documents, ManagerListsDocumentsApartInCreationOrder) {
    // The manager's three libraries are documents too and come first, so the documents made here
    // start at index 3.
    const int libraries = manager->GetDocumentCount();
    ASSERT_EQ(libraries, 3);
    FbxDocument* a = Document("a");
    // A plain object is not listed and leaves no gap: a is at 3 and b at 4.
    FbxObject::Create(manager, "plain");
    FbxDocument* b = Document("b");
    FbxDocument* c = Document("c");
    ASSERT_EQ(manager->GetDocumentCount(), libraries + 3);
    EXPECT_EQ(manager->GetDocument(libraries), a);
    EXPECT_EQ(manager->GetDocument(libraries + 1), b);
    EXPECT_EQ(manager->GetDocument(libraries + 2), c);
    // Six documents make 0 to 5 the valid indices; -1 and 6 both answer null.
    EXPECT_EQ(manager->GetDocument(-1), nullptr);
    EXPECT_EQ(manager->GetDocument(libraries + 3), nullptr);

    // The list closes up behind a destroyed document, so c moves from index 5 to 4.
    b->Destroy();
    ASSERT_EQ(manager->GetDocumentCount(), libraries + 2);
    EXPECT_EQ(manager->GetDocument(libraries), a);
    EXPECT_EQ(manager->GetDocument(libraries + 1), c);
    manager->RemoveObject(a); // twice removed is removed once
    manager->RemoveObject(a);
    EXPECT_EQ(manager->GetDocument(libraries), c);
    // Adding puts a at the end, behind c, and the second call changes nothing: the count is 5, not
    // 6.
    manager->AddObject(a);
    manager->AddObject(a);
    EXPECT_EQ(manager->GetDocumentCount(), libraries + 2);
    EXPECT_EQ(manager->GetDocument(libraries + 1), a);
}

TEST(DocumentLifetime, TheManagerDestroysDocumentsBeforeTheOtherObjects) {
    // The document's information empties itself as the document goes; what
    // it hears then tells which objects still live.
    struct Recorder : FbxEventHandler {
        explicit Recorder(int* liveThings) : liveThings(liveThings) {}
        uint32_t GetHandlerEventType() const override { return FbxObjectPropertyChanged::GetStaticTypeId(); }
        void FunctionCall(const FbxEventBase&) override {
            // Keeps the first reading only. Later events could come after more objects have gone
            // and would overwrite it.
            if (*liveThings < 0)
                *liveThings = test::TestThing::sLive;
        }
        int* liveThings;
    };
    // Declared outside the block because the handler writes to it while the model is being torn
    // down at the block's end. The value -1 means that no event has arrived.
    int liveThingsWhenTheDocumentWent = -1;
    {
        test::TestModel model;
        // The counter is static, so it is reset to make the one thing created here the only one
        // counted.
        test::TestThing::sLive = 0;
        test::TestThing::Create(model.manager, "thing");
        FbxDocument* document = FbxDocument::Create(model.manager, "document");
        FbxDocumentInfo* info = document->GetDocumentInfo();
        // Gives the information a value to lose when it empties itself. It is set before the
        // handler is attached; the other way round, this change would be recorded instead of the
        // one at destruction.
        info->EmbeddedUrl.Set<FbxString>("media");
        info->GetEmitter().AddListenerHandle(new Recorder(&liveThingsWhenTheDocumentWent));
    }
    // One means the thing was still alive when the document went. Zero would mean the other
    // objects went first, and -1 that nothing was heard.
    EXPECT_EQ(liveThingsWhenTheDocumentWent, 1);
    EXPECT_EQ(test::TestThing::sLive, 0);
}
