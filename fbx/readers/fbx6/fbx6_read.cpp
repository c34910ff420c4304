// The read of a whole 6.x file: the order of its sections, the references,
// the definitions with their property templates and the "Version5" pieces.
#include <cstring>
#include <string>
#include <vector>

#include "fbx/core/fbx_color.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/import/import_events.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx6/fbx6_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_scene_fields.h"
#include "fbx/scene/document.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/library.h"

namespace fbx {

namespace {

constexpr char kGlobalSettingsOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Global_Settings";
constexpr char kAnimationOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Animation";
constexpr char kTextureOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Texture";
constexpr char kMediaFolderOption[] = "Import|IncludeGrp|EmbedTexture|EmbededMediaFolder";

} // namespace

// Drops the property templates and name lookup that an earlier read with this reader left behind.
// A template kept from the old file would win over the new one, since ReadDefinitionsSection keeps
// the first for each class.
void FbxFormat6Reader::BeginRead(FbxDocument* /*document*/) {
    impl_->templates.DestroyTemplates();
    impl_->objectMap.clear();
}

void FbxFormat6Reader::PrepareDocument(FbxDocument* document) {
    if (Fbx6IsScene(document)) {
        Fbx6ClearScene(document);
        impl_->nodeList.clear();
    }
}

bool FbxFormat6Reader::ReadSections(FbxDocument* document, FbxIO& io, bool /*borrowed*/) {
    return impl_->ReadSections(document, io);
}

void FbxFormat6Reader::EndRead(FbxDocument* document, FbxIO* io, bool ok) {
    impl_->EndRead(document, io, ok);
}

// Later steps depend on this order: references are read before they are resolved, and definitions
// before the objects section, which takes their type list. Connections, takes and scene fix-ups
// follow only when the objects were read. The result is that of the objects section, or of the
// takes section when it ran, so failed takes also hold back the fix-ups.
bool FbxFormat6ReaderImpl::ReadSections(FbxDocument* document, FbxIO& io) {
    const bool scene = Fbx6IsScene(document);
    FbxManager& manager = GetManager();
    ReadDocumentName(document);

    std::vector<std::string> definitionTypes;
    ReadReferencesSection(document);
    for (int i = 0; i < manager.GetDocumentCount(); ++i) {
        FbxDocument* other = manager.GetDocument(i);
        if (other && other != document)
            ResolveExternalReferences(document, other, false);
    }
    // The first unresolved reference sets the status and ends the search, but it neither stops the
    // read nor changes the result.
    for (const FbxExternalReferenceInfo& reference : references)
        if (reference.mExternal && !reference.mObject) {
            GetStatus().SetCodeMessage(FbxStatus::eFailure, "Unresolved external references");
            break;
        }

    ReadDefinitionsSection(definitionTypes);
    // The camera "Switcher" section holds viewer settings that do not reach the host.
    io.FieldReadResetPosition();
    // Lets ReadPropertiesWithProgress report during the objects section alone. The suspension is
    // put back before ok is looked at, so a failed section does not leave reporting on.
    progressSuspended = false;
    bool ok = ReadObjectsSection(document, definitionTypes);
    progressSuspended = true;

    if (scene) {
        // The root gets its lookup name after the objects and before the connections are read. The
        // assignment replaces an entry already held under that name.
        if (FbxObject* root = Fbx6SceneRootNode(document))
            objectMap["Model::Scene"] = root;
    }
    if (ok && OptionOn(kTextureOption, true))
        FixTextureFileNames(document);
    if (scene && ok && OptionOn(kGlobalSettingsOption, true))
        ReadVersion5Section(document);
    if (ok) {
        ReadConnectionsSection(document);
        if (OptionOn(kAnimationOption, true) && !takeInfos.empty())
            ok = ReadTakesSection(document);
    }
    if (scene && ok)
        RunSceneFixUps(document);
    return ok;
}

// The media folder is noted even for a failed read, as long as there is an io, while names are
// changed only after success. References are cleared either way, since they hold pointers to
// objects of other documents.
void FbxFormat6ReaderImpl::EndRead(FbxDocument* document, FbxIO* io, bool ok) {
    if (io)
        StoreMediaFolder(document);
    if (ok)
        StripSubDocumentPrefixes(document);
    references.clear();
}

void FbxFormat6ReaderImpl::ReadDocumentName(FbxDocument* document) {
    FbxIO& io = Io();
    std::string name;
    if (io.FieldReadBegin("Document")) {
        if (io.FieldReadBlockBegin()) {
            name = io.FieldReadSByName("Name", "");
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    document->SetInitialName(name.c_str());
    document->SetName(name.c_str());
}

namespace {

// "Document" fields nested one inside the other; `path` collects the names
// joined by "::". With `parentOnly` the last name stays out of the path.
void ReadNestedDocuments(FbxIO& io, std::string& documentName, std::string& path, bool parentOnly) {
    // For A holding B holding C, the full form gives the path "A::B::C" and the document name "A";
    // with parentOnly the path is "A::B" and the document name "C".
    int depth = 0;
    std::string previous;
    bool havePrevious = false;
    // A field stays open while the next is sought, so the search goes one level deeper per pass,
    // and depth counts what must be closed at the end. A field without a block is closed at once
    // and its name is not used.
    while (io.FieldReadBegin("Document")) {
        const std::string name = io.FieldReadS();
        if (!io.FieldReadBlockBegin()) {
            io.FieldReadEnd();
            break;
        }
        ++depth;
        if (parentOnly) {
            if (havePrevious)
                path = path.empty() ? previous : path + "::" + previous;
            previous = name;
            havePrevious = true;
            documentName = name;
        } else {
            path = path.empty() ? name : path + "::" + name;
            if (depth == 1)
                documentName = name;
        }
    }
    while (depth-- > 0) {
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
    }
}

} // namespace

void FbxFormat6ReaderImpl::ReadReferencesSection(FbxDocument* document) {
    FbxIO& io = Io();
    references.clear();
    if (!io.FieldReadBegin("References"))
        return;
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return;
    }
    while (io.FieldReadBegin("FilePathUrl")) {
        FbxEventReferencedDocument event;
        event.mFilePathUrl = io.FieldReadS();
        if (io.FieldReadBlockBegin()) {
            event.mObjectType = io.FieldReadSByName("ObjectType", "");
            ReadNestedDocuments(io, event.mDocumentName, event.mParentFilePathUrl, true);
            io.FieldReadBlockEnd();
        }
        document->GetEmitter().Emit(event);
        io.FieldReadEnd();
    }
    while (io.FieldReadBegin("Reference")) {
        FbxExternalReferenceInfo info;
        info.mReferenceName = io.FieldReadS();
        // The text is compared before the next read, as it may sit in the scratch buffer of the
        // io. Any text but "External" makes the reference not external, and ReadSections then does
        // not report it when it stays unresolved.
        info.mExternal = std::strcmp(io.FieldReadS(), "External") == 0;
        if (io.FieldReadBlockBegin()) {
            info.mObjectName = io.FieldReadSByName("Object", "");
            ReadNestedDocuments(io, info.mDocumentName, info.mDocumentPath, false);
            io.FieldReadBlockEnd();
        }
        references.push_back(std::move(info));
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
}

// Fills mObject of the references whose document path and object name both match, and returns the
// number of matches. Two documents under the same root give 0, unless both are libraries and the
// other one is none of the three the manager holds itself.
int FbxFormat6ReaderImpl::ResolveExternalReferences(FbxDocument* document, FbxDocument* otherDocument,
                                                    bool external) {
    FbxManager& manager = GetManager();
    const bool sameRoot = document->GetRootDocument() == otherDocument->GetRootDocument();
    if (sameRoot) {
        const bool libraries = FbxCast<FbxLibrary>(document) && FbxCast<FbxLibrary>(otherDocument);
        if (!libraries || otherDocument == manager.GetRootLibrary() ||
            otherDocument == manager.GetUserLibraries() || otherDocument == manager.GetSystemLibraries())
            return 0;
        external = true;
    } else {
        external = false;
    }
    int resolved = 0;
    const FbxString qualifiedName = otherDocument->GetQualifiedName();
    for (int i = 0; i < otherDocument->GetSrcObjectCount(); ++i) {
        FbxObject* object = otherDocument->GetSrcObject(i);
        if (!object)
            continue;
        // An inner document is searched under its own qualified name, and is then compared as an
        // object of the outer one like the rest.
        if (FbxDocument* inner = FbxCast<FbxDocument>(object))
            resolved += ResolveExternalReferences(document, inner, external);
        const FbxString objectName = object->GetNameWithNameSpacePrefix();
        // The scan runs to the end of the list, so several references to one object are all
        // filled. A later object with the same names replaces an earlier one.
        for (FbxExternalReferenceInfo& reference : references)
            if (reference.mDocumentPath == qualifiedName && reference.mObjectName == objectName) {
                reference.mObject = object;
                reference.mExternal = external || !sameRoot;
                ++resolved;
            }
    }
    return resolved;
}

void FbxFormat6ReaderImpl::ReadDefinitionsSection(std::vector<std::string>& definitionTypes) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("Definitions"))
        return;
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return;
    }
    FbxManager& manager = GetManager();
    io.FieldReadIByName("Version", 0);
    while (io.FieldReadBegin("ObjectType")) {
        std::string typeName = io.FieldReadS();
        // Both names count as one type. When a file lists "Character" and then "Constraint", the
        // second is taken as known and its templates are skipped with it.
        if (typeName == "Character")
            typeName = "Constraint";
        bool known = false;
        for (const std::string& t : definitionTypes)
            known = known || t == typeName;
        if (known) {
            io.FieldReadEnd();
            continue;
        }
        definitionTypes.push_back(typeName);
        if (io.FieldReadBlockBegin()) {
            while (io.FieldReadBegin("PropertyTemplate")) {
                const std::string className = io.FieldReadS();
                if (io.FieldReadBlockBegin()) {
                    const FbxClassId classId = manager.FindClass(className.c_str());
                    if (classId.IsValid()) {
                        const std::string templateName = className + "_TemplateObject";
                        FbxObject* templateObject =
                            manager.CreateNewObjectFromClassId(classId, templateName.c_str());
                        if (templateObject) {
                            // The manager gives the object up here, so from this point it must end
                            // up in templates or be destroyed.
                            manager.RemoveObject(templateObject);
                            // Passing true keeps the 'N' entries that ReadObjectProperties leaves
                            // out. Of several templates for one class, the first is kept.
                            const bool read = ReadProperties(templateObject, io, true);
                            // A template that is not kept is not left behind either.
                            if (!read || !templates.FindOrInsert(classId, templateObject).second)
                                templateObject->Destroy();
                        }
                    }
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
}

// The three readers look for their fields inside this open block, and each returns quietly when
// its own is absent. They also check the settings object themselves, so it is passed on untested.
void FbxFormat6ReaderImpl::ReadVersion5Section(FbxDocument* document) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("Version5"))
        return;
    if (io.FieldReadBlockBegin()) {
        FbxObject* globalSettings = Fbx6SceneGlobalSettings(document);
        // The fog and shadow settings belong to viewer settings that do not
        // reach the host.
        ReadAmbientRenderSettings(globalSettings);
        ReadSettingsSection(globalSettings);
        ReadRendererSetting(globalSettings);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

void FbxFormat6ReaderImpl::ReadAmbientRenderSettings(FbxObject* object) {
    FbxIO& io = Io();
    FbxGlobalSettings* settings = FbxCast<FbxGlobalSettings>(object);
    if (!io.FieldReadBegin("AmbientRenderSettings"))
        return;
    if (io.FieldReadBlockBegin()) {
        // Zeros are the fallback too, so a block without the colour sets 0, 0, 0, 0 instead of
        // keeping the present ambient colour.
        double color[4] = {0.0, 0.0, 0.0, 0.0};
        const double none[4] = {0.0, 0.0, 0.0, 0.0};
        io.FieldReadDnByName("AmbientLightColor", color, none, 4);
        if (settings)
            settings->SetAmbientColor(FbxColor(color[0], color[1], color[2], color[3]));
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

void FbxFormat6ReaderImpl::ReadSettingsSection(FbxObject* object) {
    FbxIO& io = Io();
    FbxGlobalSettings* settings = FbxCast<FbxGlobalSettings>(object);
    if (!io.FieldReadBegin("Settings"))
        return;
    if (!settings || !io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return;
    }
    LegacyReadTimeModes(io, *settings);
    const FbxTime start(io.FieldReadLLByName("TimeLineStartTime", 0));
    const FbxTime stop(io.FieldReadLLByName("TimeLineStopTime", 46186158000LL));
    settings->SetTimelineDefaultTimeSpan(FbxTimeSpan(start, stop));

    settings->RemoveAllTimeMarkers();
    const int markers = io.FieldGetCount("TimeMarker");
    for (int i = 0; i < markers; ++i) {
        if (io.FieldReadBegin("TimeMarker")) {
            FbxTimeMarker marker;
            marker.mName = FbxObject::StripPrefix(io.FieldReadS());
            if (io.FieldReadBlockBegin()) {
                marker.mTime = io.FieldReadTByName("Time");
                marker.mLoop = io.FieldReadIByName("Loop", marker.mLoop ? 1 : 0) != 0;
                io.FieldReadBlockEnd();
            }
            settings->AddTimeMarker(marker);
            io.FieldReadEnd();
        }
        // The index waits until a marker exists and is set again after each one, so the last pass
        // sets it with the full list in place. When the file has no index, the current one is
        // kept.
        if (settings->GetTimeMarkerCount() > 0)
            settings->SetCurrentTimeMarker(
                io.FieldReadIByName("ReferenceTimeIndex", settings->GetCurrentTimeMarker()));
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
}

void FbxFormat6ReaderImpl::ReadRendererSetting(FbxObject* object) {
    FbxIO& io = Io();
    FbxGlobalSettings* settings = FbxCast<FbxGlobalSettings>(object);
    if (!io.FieldReadBegin("RendererSetting"))
        return;
    // The settings are tested first, because a block opened without them would never be closed:
    // the matching end call is inside the branch.
    if (settings && io.FieldReadBlockBegin()) {
        // The present camera is the fallback, so a file without the field keeps it, apart from any
        // prefix that StripPrefix takes off.
        const FbxString current = settings->GetDefaultCamera();
        const FbxString camera =
            FbxObject::StripPrefix(io.FieldReadSByName("DefaultCamera", current.c_str()));
        settings->SetDefaultCamera(camera.c_str());
        // "DefaultViewingMode" belongs to the viewer settings.
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// Inner documents go first because their prefix is their own full name. With "Outer::Inner"
// holding "Outer::Inner::Cube", the cube becomes "Cube", and only then does the outer call shorten
// the inner document to "Inner". The other way round, the prefix would be "Inner::" and match
// nothing.
void FbxFormat6ReaderImpl::StripSubDocumentPrefixes(FbxDocument* document) {
    for (int i = 0; i < document->GetSrcObjectCount<FbxDocument>(); ++i)
        if (FbxDocument* inner = document->GetSrcObject<FbxDocument>(i))
            if (inner != document)
                StripSubDocumentPrefixes(inner);
    if (!document->GetDocument())
        return;
    // The "::" belongs to the prefix: for a document "Doc", "Doc::Cube" becomes "Cube" while
    // "Docs::Cube" stays. A document that lies in no other has returned above, so its own objects
    // keep their names.
    const std::string prefix = document->GetNameWithNameSpace() + "::";
    for (int i = 0; i < document->GetSrcObjectCount(); ++i) {
        FbxObject* object = document->GetSrcObject(i);
        if (!object)
            continue;
        const std::string name = object->GetNameWithNameSpace();
        if (name.compare(0, prefix.size(), prefix) == 0) {
            const std::string rest = name.substr(prefix.size());
            object->SetInitialName(rest.c_str());
            object->SetName(rest.c_str());
        }
    }
}

// An empty option is passed on as null, and an empty folder ends the call before a document info
// is created for nothing. An info that exists already is reused, with just its EmbeddedUrl set.
void FbxFormat6ReaderImpl::StoreMediaFolder(FbxDocument* document) {
    FbxIOSettings* settings = GetIOSettings();
    const FbxString option = settings ? settings->GetStringProp(kMediaFolderOption, "") : FbxString();
    const std::string folder = Io().GetMediaDirectory(false, option.empty() ? nullptr : option.c_str());
    if (folder.empty())
        return;
    FbxDocumentInfo* info = document->GetDocumentInfo();
    if (!info) {
        info = FbxDocumentInfo::Create(&GetManager(), "");
        if (!info)
            return;
        document->SetDocumentInfo(info);
    }
    info->EmbeddedUrl.Set<FbxString>(folder);
}

} // namespace fbx
