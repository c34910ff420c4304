// The "References" section: records of references with their document
// paths, their resolution against the other documents of the manager, the
// objects made from a resolved reference, and the event for a referenced
// document's file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/peripheral.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/mesh.h"
#include "fbx/import/import_events.h"
#include "fbx/scene/document.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/fbx7/fbx7_helpers.h"

using namespace fbx;
using namespace fbx7test;

namespace {

// The record carries its name first and its kind second. The reader turns the kind into the
// external flag: "External" gives true and "Internal" gives false in the test of the records
// below.
Record Reference(const char* name, const char* kind, std::vector<Record> children) {
    return R("Reference", {Value::String(name), Value::String(kind)}, std::move(children));
}

// The chain is built from the innermost name outwards, so the first name ends up as the outermost
// record: {"A", "B", "C"} gives A holding B holding C, which reads back as "A::B::C". An empty
// list gives a record without a name.
Record Documents(std::vector<const char*> names) {
    // "Document" records nested one in the other, each with a block.
    Record inner;
    // The test runs before the decrement, so the body sees the last index down to 0 and the
    // unsigned counter never wraps inside it; an empty list skips the loop.
    for (size_t i = names.size(); i-- > 0;) {
        Record document = R("Document", {Value::String(names[i])});
        // The name is empty only on the first pass, so the innermost document gets no child.
        if (!inner.name.empty())
            document.children.push_back(inner);
        // Set for the innermost document too. It has no children, and a "Document" without a block
        // is a different case, which the tests write with a plain R("Document", ...).
        document.childBlock = true;
        inner = document;
    }
    return inner;
}

// The records of the file's "References" section, read on their own.
FbxReferenceRecordList ReadRecordsOf(const std::string& path) {
    // Reads the section without importing the file, so the tests see the raw records before any is
    // resolved. They are returned by value and outlive the harness, which goes away with this
    // call.
    Harness h;
    FbxReferenceRecordList records;
    // A file that does not open gives an empty list; the caller's check of the record count then
    // fails.
    if (!h.Open(path))
        return records;
    // The section has to be open before it is read and is closed again afterwards. EXPECT is used
    // because ASSERT returns without a value, which does not compile in a function that returns
    // one.
    EXPECT_TRUE(h.reader->GetParser()->ProjectOpenMainSection()) << path;
    h.Impl().ReadReferencesSection(h.scene, records);
    h.reader->GetParser()->ProjectCloseSection();
    return records;
}

// Collects the events in a vector that belongs to the test, so that vector must outlive the
// listener.
class Listener : public FbxEventHandler {
public:
    explicit Listener(std::vector<FbxEventReferencedDocument>& seen) : seen_(seen) {}
    // The cast in FunctionCall is unchecked and holds only for events of this type.
    uint32_t GetHandlerEventType() const override { return FbxEventReferencedDocument::GetStaticTypeId(); }
    void FunctionCall(const FbxEventBase& event) override {
        // The event is copied, so the test can look at it after the import has returned.
        seen_.push_back(static_cast<const FbxEventReferencedDocument&>(event));
    }

private:
    std::vector<FbxEventReferencedDocument>& seen_;
};

} // namespace

TEST(Fbx7References, RecordsTakeTheirNamesAndDocumentPaths) {
    // More levels than the 64 the reader follows, so the "deep" record shows where the path is
    // cut.
    std::vector<const char*> deep(100, "level");
    for (Encoding encoding : kEncodings) {
        const std::string path = WriteFile(
            {R("References", {},
               {Reference("byPath", "External",
                          {R("Object", {Value::String("Model::Cube")}),
                           R("DocumentPath", {Value::String("Outer"), Value::String("Inner")})}),
                Reference("byChain", "Internal",
                          {R("Object", {Value::I64(42), Value::String("Material::Red")}),
                           Documents({"A", "B", "C"})}),
                // A "Document" without a block ends the path; the walk does not stay on it.
                Reference("open", "External", {Documents({"X"}), R("Document", {Value::String("Y")})}),
                // A first "Document" without a block ends the path at once: the
                // chain beside it is not taken, and the path stays the one before.
                Reference("stopped", "External", {R("Document", {Value::String("P")}), Documents({"Q"})}),
                Reference("deep", "External", {Documents(deep)}),
                // Without a path a reference keeps the one read before it.
                Reference("pathless", "External", {R("Object", {Value::String("Model::Lone")})})})},
            encoding);
        const FbxReferenceRecordList records = ReadRecordsOf(path);
        // The checks below index the records in file order, so a wrong count has to stop the test
        // here.
        ASSERT_EQ(records.size(), 6u) << Name(encoding);
        EXPECT_TRUE(records[0].external);
        EXPECT_EQ(records[0].objectName, "Model::Cube");
        EXPECT_EQ(records[0].firstDocument, "Outer");
        EXPECT_EQ(records[0].fullDocumentPath, "Outer::Inner");
        // The "Object" record holds only a name, so the id keeps its "none given" value; "byChain"
        // puts the id 42 before the name.
        EXPECT_EQ(records[0].objectId, -1);
        EXPECT_FALSE(records[1].external);
        EXPECT_EQ(records[1].objectId, 42);
        EXPECT_EQ(records[1].fullDocumentPath, "A::B::C");
        EXPECT_EQ(records[2].fullDocumentPath, "X");
        // The "X" comes from the record before this one, neither "P" nor "Q". The expected paths
        // therefore depend on the order of the references in the file.
        EXPECT_EQ(records[3].fullDocumentPath, "X");
        EXPECT_EQ(records[3].firstDocument, "X");
        // Nesting past a depth no real path reaches ends the path there.
        std::string bounded = "level";
        // The string starts with one level and the loop adds 63, which makes 64 of the 100 levels
        // written.
        for (int i = 1; i < 64; ++i)
            bounded += "::level";
        EXPECT_EQ(records[4].fullDocumentPath, bounded);
        // What carries over to a reference without a path is the path as it was cut, not the full
        // chain of the file.
        EXPECT_EQ(records[5].fullDocumentPath, bounded);
        EXPECT_EQ(records[5].objectName, "Model::Lone");
    }
}

TEST(Fbx7References, AResolvedReferenceIsClonedForEveryObjectNamingIt) {
    for (Encoding encoding : kEncodings) {
        Harness h;
        // The library is made in the manager the scene uses, as references are resolved by
        // document name among that manager's documents.
        FbxDocument* library = FbxDocument::Create(h.model.manager, "Library");
        FbxNode* cube = FbxNode::Create(h.model.manager, "Cube");
        library->ConnectSrcObject(cube);
        // This value is the mark of the original: the file gives the object "copy" no translation,
        // so the 3.0 found later can only have come from the cube.
        cube->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 2, 3));
        Record referring = Object("Model", 5, "copy", "Null");
        // An object names its reference by two values after its usual ones: the word "ReferenceTo"
        // and the name of the reference record.
        referring.values.push_back(Value::String("ReferenceTo"));
        referring.values.push_back(Value::String("cubeRef"));
        const std::string path = WriteFile({R("References", {},
                                              {Reference("cubeRef", "External",
                                                         {R("Object", {Value::String("Model::Cube")}),
                                                          R("DocumentPath", {Value::String("Library")})}),
                                               Reference("missing", "External",
                                                         {R("Object", {Value::String("Model::Gone")}),
                                                          R("DocumentPath", {Value::String("Library")})})}),
                                            Objects({referring})},
                                           encoding);
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        // The reference that stays unresolved leaves a message only.
        EXPECT_STREQ(h.Status().GetErrorString(), "Unresolved external references") << Name(encoding);
        FbxNode* copy = h.Node(5);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, cube);
        // The name comes from the object's own record in the file, while the properties come from
        // the referenced cube.
        EXPECT_STREQ(copy->GetName(), "copy");
        EXPECT_EQ(copy->LclTranslation.Get<FbxDouble3>()[2], 3.0);
        library->Destroy();
    }
}

TEST(Fbx7References, AReferenceWhoseContentIsOutIsLoadedBeforeItIsCloned) {
    // Counts the load requests and answers each as the test case wants, without loading anything.
    struct Loader : FbxPeripheral {
        bool answer = true;
        int loads = 0;
        bool ContentLoad(FbxObject*) override {
            ++loads;
            return answer;
        }
        bool ContentUnload(FbxObject*) override { return true; }
    };
    for (bool loads : {true, false}) {
        Harness h;
        Loader loader;
        loader.answer = loads;
        FbxDocument* library = FbxDocument::Create(h.model.manager, "Library");
        library->SetPeripheral(&loader);
        FbxNode* cube = FbxNode::Create(h.model.manager, "Cube");
        library->ConnectSrcObject(cube);
        // With the flag cleared the cube counts as not loaded, which is what makes the import turn
        // to the peripheral.
        cube->SetObjectFlags(FbxObject::eContentLoaded, false);
        Record referring = Object("Model", 5, "copy", "Null");
        referring.values.push_back(Value::String("ReferenceTo"));
        referring.values.push_back(Value::String("cubeRef"));
        const std::string path =
            WriteFile({R("References", {},
                         {Reference("cubeRef", "External",
                                    {R("Object", {Value::String("Model::Cube")}),
                                     R("DocumentPath", {Value::String("Library")})})}),
                       Objects({referring})},
                      Encoding::Ascii);
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        // One request is made in both cases, so a refused load is not tried again.
        EXPECT_EQ(loader.loads, 1);
        // Loaded, the reference gives a copy; otherwise it stands for itself.
        EXPECT_EQ(h.Node(5) == cube, !loads) << loads;
        // The flag follows the loader's answer: set after a load that succeeded, still clear after
        // one that was refused.
        EXPECT_EQ(cube->ContentIsLoaded(), loads);
        // The loader is declared after the harness and is destroyed before it, so the library must
        // let go of it first.
        library->SetPeripheral(nullptr);
        library->Destroy();
    }
}

TEST(Fbx7References, AReferencedDocumentsFileIsAnnouncedWhenAnExternalReferenceNamesIt) {
    // Declared before the harness, so it is still there when the harness and the listener's
    // emitter are torn down.
    std::vector<FbxEventReferencedDocument> seen;
    Harness h;
    // The listener has to be in place before the import, which is when the events are sent.
    h.scene->GetEmitter().AddListenerHandle(new Listener(seen));
    const std::string path =
        WriteFile({R("References", {},
                     {Reference("ref", "External",
                                {R("Object", {Value::String("Model::Cube")}),
                                 R("DocumentPath", {Value::String("Outer"), Value::String("Inner")})}),
                      R("FilePathUrl", {Value::String("C:/scenes/inner.fbx")},
                        {R("ObjectType", {Value::String("Scene")}),
                         R("DocumentPath", {Value::String("Outer"), Value::String("Inner")})}),
                      R("FilePathUrl", {Value::String("C:/scenes/other.fbx")},
                        {R("DocumentPath", {Value::String("Other")})})})},
                  Encoding::Binary);
    ASSERT_TRUE(h.Import(path));
    // Only the first "FilePathUrl" has the document path of the external reference. "Other" is
    // named by no reference, so its file gives no event.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mFilePathUrl, "C:/scenes/inner.fbx");
    EXPECT_EQ(seen[0].mObjectType, "Scene");
    // The document path is split between two fields: "Outer" arrives here and the last part,
    // "Inner", as the document name.
    EXPECT_EQ(seen[0].mParentFilePathUrl, "Outer");
    EXPECT_EQ(seen[0].mDocumentName, "Inner");
}

TEST(Fbx7References, CopiesOfAReferencedObjectStayWithinWhatTheFileMayDecode) {
    // A small file: one mesh of many points, compressed to a few kilobytes,
    // and many meshes that name it through a reference of the file itself.
    const int points = 100000;
    // Three doubles a point make 300000 values, or 2.4 MB once decoded. They are all equal, which
    // is why they compress so well.
    std::vector<Record> objects = {
        Object("Geometry", 10, "base", "Mesh",
               {R("Vertices",
                  {Value::ArrayF64(std::vector<double>(3 * points, 1.0), fbxtest::ArrayEncoding::Zlib)})})};
    // The ids run from 100 to 299, clear of the base mesh's 10.
    for (int i = 0; i < 200; ++i) {
        Record referring = Object("Geometry", 100 + i, "copy", "Mesh");
        referring.values.push_back(Value::String("ReferenceTo"));
        referring.values.push_back(Value::String("inside"));
        objects.push_back(referring);
    }
    for (Encoding encoding : kEncodings) {
        Harness h;
        const std::string path =
            WriteFile({R("References", {},
                         {Reference("inside", "Internal",
                                    {R("Object", {Value::I64(10), Value::String("Geometry::base")})})}),
                       Objects(objects)},
                      encoding);
        // The result is not checked; the test is about how much was copied and what the status
        // says.
        h.Import(path);
        int64_t copied = 0;
        int meshes = 0;
        for (int i = 0; i < h.scene->GetSrcObjectCount<FbxMesh>(); ++i) {
            ++meshes;
            // Meshes without points add nothing here. If all 201 meshes held the points, the sum
            // would be 20.1 million, against the 3 million allowed below.
            copied += h.scene->GetSrcObject<FbxMesh>(i)->GetControlPointsCount();
        }
        // Guards against a limit so tight that nothing past the first copy is made.
        EXPECT_GT(meshes, 2) << Name(encoding);
        // The allowance of these files holds some ten copies, never two hundred.
        EXPECT_LT(copied, int64_t{30} * points) << Name(encoding);
        EXPECT_NE(std::string(h.Status().GetErrorString()).find("copy"), std::string::npos)
            << h.Status().GetErrorString();
    }
}
