/*
 * Gives a document its own table of translations and two properties on its document information.
 * Construction leaves the table out; the first Localize makes it, registers it with the manager
 * and looks the id up, going on to the base class when nothing is found. Destruct withdraws the
 * table from the manager before freeing it.
 */
#include "fbx/scene/library.h"

#include <string_view>

#include "fbx/core/manager.h"
#include "fbx/scene/document_info.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxLibrary)

const char* const FbxLibrary::sSystemLibrary = "SystemLibrary";
const char* const FbxLibrary::sLocalizationPrefix = "LocalizationPrefix";

const char* FbxLocalizationTable::Find(const char* id) const {
    if (!id)
        return nullptr;
    auto it = texts_.find(std::string_view(id));
    // The pointer belongs to the table and lasts until Set replaces this id's text or the table is
    // destroyed; adding other ids does not move it.
    return it != texts_.end() ? it->second.c_str() : nullptr;
}

void FbxLocalizationTable::Set(const char* id, const char* text) {
    if (id && text)
        texts_[id] = text;
}

FbxLibrary* FbxLibrary::CreateInContainer(FbxObject* container, const char* name) {
    return CreateInObject(container, name);
}

void FbxLibrary::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    // A clone too starts without a table, so two libraries do not end up deleting the same one.
    localization_ = nullptr;
    FbxDocumentInfo* info = GetDocumentInfo();
    if (!info)
        return;
    FbxProperty systemLibrary = FbxProperty::Create(info->RootProperty(), FbxBoolDT, sSystemLibrary);
    systemLibrary.Set<FbxBool>(false);
    FbxProperty prefix = FbxProperty::Create(info->RootProperty(), FbxKStringDT, sLocalizationPrefix);
    prefix.Set<FbxString>("");
}

const char* FbxLibrary::Localize(const char* id, const char* defaultText) const {
    if (!localization_) {
        FbxManager* manager = GetFbxManager();
        localization_ = new FbxLocalizationTable;
        if (manager)
            manager->AddLibraryObject(localization_);
        // The table's content comes from files named after the library's
        // "LocalizationPrefix"; the import needs none, so it stays empty.
    }
    // An empty text still counts as a translation; only null, which a null id also gives, goes on
    // to the base class.
    if (const char* text = localization_->Find(id))
        return text;
    return ParentClass::Localize(id, defaultText);
}

void FbxLibrary::Destruct(bool recursive) {
    if (localization_) {
        if (FbxManager* manager = GetFbxManager())
            manager->RemoveLibraryObject(localization_);
        delete localization_;
        localization_ = nullptr;
    }
    ParentClass::Destruct(recursive);
}

} // namespace fbx
