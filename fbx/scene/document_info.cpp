/*
 * Builds the properties of a document information object and later empties, copies or tears it
 * down. ConstructProperties binds the FbxProperty members through which the other methods read and
 * write, while the six texts are plain strings handled separately. The thumbnail is a connection
 * and not a value, so changing it means asking the owner, editing the sources and then reporting
 * the change. Destruct goes through Clear before the base class takes over.
 */
#include "fbx/scene/document_info.h"

#include "fbx/scene/thumbnail.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxDocumentInfo)

namespace {

// Creates or binds a child property; a new one, or any one while the class
// template is built, gets its default. Flags are set either way.
template <typename T>
FbxProperty Define(const FbxProperty& parent, const FbxDataType& type, const char* name, const T& value,
                   bool forceSet, uint32_t flags = 0) {
    // Tells a property made by this call from one that was there before; the latter keeps its
    // value unless forceSet is true, so binding again does not wipe data.
    bool found = false;
    FbxProperty property = FbxProperty::Create(parent, type, name, "", true, &found);
    if (forceSet || !found)
        property.Set<T>(value);
    property.ModifyFlag(flags | FbxPropertyFlags::eClassDefined, true);
    return property;
}

FbxProperty DefineCompound(const FbxProperty& parent, const char* name) {
    return FbxProperty::Create(parent, FbxCompoundDT, name, "", true);
}

// An object reference that points at nothing: its sources go, once the
// owner agrees to the change.
void ClearReference(FbxProperty& reference) {
    if (!reference.IsValid() || !reference.NotifySetRequest())
        return;
    reference.DisconnectAllSrc();
    reference.NotifySet();
}

} // namespace

void FbxDocumentInfo::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    const FbxString empty;
    const FbxDateTime zero;
    const FbxProperty& root = RootProperty();

    DocumentUrl = Define(root, FbxUrlDT, "DocumentUrl", empty, forceSet);
    SrcDocumentUrl = Define(root, FbxUrlDT, "SrcDocumentUrl", empty, forceSet);

    // The compound has to exist before its children, since Define takes it as their parent. The
    // parent also keeps the equal child names under "Original" and "LastSaved" apart.
    Original = DefineCompound(root, "Original");
    Original_ApplicationVendor = Define(Original, FbxKStringDT, "ApplicationVendor", empty, forceSet);
    Original_ApplicationName = Define(Original, FbxKStringDT, "ApplicationName", empty, forceSet);
    Original_ApplicationVersion = Define(Original, FbxKStringDT, "ApplicationVersion", empty, forceSet);
    Original_DateTime_GMT = Define(Original, FbxDateTimeDT, "DateTime_GMT", zero, forceSet);
    Original_FileName = Define(Original, FbxKStringDT, "FileName", empty, forceSet);

    LastSaved = DefineCompound(root, "LastSaved");
    LastSaved_ApplicationVendor = Define(LastSaved, FbxKStringDT, "ApplicationVendor", empty, forceSet);
    LastSaved_ApplicationName = Define(LastSaved, FbxKStringDT, "ApplicationName", empty, forceSet);
    LastSaved_ApplicationVersion = Define(LastSaved, FbxKStringDT, "ApplicationVersion", empty, forceSet);
    LastSaved_DateTime_GMT = Define(LastSaved, FbxDateTimeDT, "DateTime_GMT", zero, forceSet);

    EmbeddedUrl =
        Define(root, FbxUrlDT, "DocumentEmbeddedUrl", empty, forceSet, FbxPropertyFlags::eNotSavable);

    // An object reference has no value for Define to set; its default is having no source, hence
    // the separate path.
    bool found = false;
    SceneThumbnail = FbxProperty::Create(root, FbxObjectDT, "SceneThumbnail", "", true, &found);
    if (forceSet || !found)
        ClearReference(SceneThumbnail);
    SceneThumbnail.ModifyFlag(FbxPropertyFlags::eNotSavable | FbxPropertyFlags::eClassDefined, true);
}

void FbxDocumentInfo::SetSceneThumbnail(FbxThumbnail* thumbnail) {
    if (!SceneThumbnail.IsValid() || !SceneThumbnail.NotifySetRequest())
        return;
    // Old sources go before the new one is connected, so the thumbnail ends up at index 0, where
    // GetSceneThumbnail looks.
    SceneThumbnail.DisconnectAllSrcObject();
    if (thumbnail)
        SceneThumbnail.ConnectSrcObject(thumbnail);
    SceneThumbnail.NotifySet();
}

FbxThumbnail* FbxDocumentInfo::GetSceneThumbnail() const {
    if (!SceneThumbnail.IsValid())
        return nullptr;
    SceneThumbnail.NotifyGet();
    return FbxCast<FbxThumbnail>(SceneThumbnail.GetSrcObject(0));
}

void FbxDocumentInfo::Clear() {
    mTitle.clear();
    mSubject.clear();
    mAuthor.clear();
    mKeywords.clear();
    mRevision.clear();
    mComment.clear();
    ClearReference(SceneThumbnail);

    // Walks the direct children instead of the named members, so a string or date added under
    // either compound is reset too. Children of other types keep their values.
    for (const FbxProperty* compound : {&Original, &LastSaved})
        for (FbxProperty child = compound->GetChild(); child.IsValid(); child = child.GetSibling()) {
            if (child.GetType() == eFbxString)
                child.Set<FbxString>(FbxString());
            else if (child.GetType() == eFbxDateTime)
                child.Set<FbxDateTime>(FbxDateTime());
        }
    EmbeddedUrl.Set<FbxString>(FbxString());
}

FbxObject& FbxDocumentInfo::Copy(const FbxObject& other) {
    if (!IsCopyableFrom(&other))
        return *this;
    // The base class knows nothing of the six texts, so they follow by hand. The check above makes
    // the cast below valid and leaves this object unchanged for an unfit source.
    ParentClass::Copy(other);
    const auto& info = static_cast<const FbxDocumentInfo&>(other);
    mTitle = info.mTitle;
    mSubject = info.mSubject;
    mAuthor = info.mAuthor;
    mKeywords = info.mKeywords;
    mRevision = info.mRevision;
    mComment = info.mComment;
    return *this;
}

void FbxDocumentInfo::Destruct(bool recursive) {
    // Clear works through the properties, so it runs while they are still there, ahead of the base
    // class teardown.
    Clear();
    ParentClass::Destruct(recursive);
}

} // namespace fbx
