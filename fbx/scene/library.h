#pragma once
// A document that groups reusable objects. The manager keeps three: the
// root library and, inside it, the system and the user libraries. A library
// translates localisation ids through a table of its own, made on the first
// request and known to the manager while it lives.
#include <map>
#include <string>

#include "fbx/scene/document.h"

namespace fbx {

// Translations of localisation ids. A library's table is filled from files
// named after its "LocalizationPrefix"; with the empty prefix it stays empty.
class FbxLocalizationTable {
public:
    // The translation of the id; null when the table has none.
    const char* Find(const char* id) const;
    void Set(const char* id, const char* text);

private:
    std::map<std::string, std::string, std::less<>> texts_;
};

class FbxLibrary : public FbxDocument {
    FBX_OBJECT_DECLARE(FbxLibrary, FbxDocument)

public:
    // A library made as a member of the container; null without a container
    // or without its manager.
    static FbxLibrary* CreateInContainer(FbxObject* container, const char* name);

    // From the library's own table, else as every object localises.
    const char* Localize(const char* id, const char* defaultText = nullptr) const override;

    // The properties the library keeps on its document information.
    static const char* const sSystemLibrary;      // "SystemLibrary", Bool, false
    static const char* const sLocalizationPrefix; // "LocalizationPrefix", KString, ""

protected:
    void Construct(const FbxObject* cloneSource) override;
    void Destruct(bool recursive) override;

private:
    mutable FbxLocalizationTable* localization_ = nullptr; // owned; made on the first request
};

} // namespace fbx
