/*
 * Records LC_NUMERIC at each property access of a scene and sets a numeric locale for a test to
 * run under.
 */
#include "tests/support/locale_watching_scene.h"

#include <clocale>

namespace fbx::test {

FBX_OBJECT_IMPLEMENT(LocaleWatchingScene)

LocaleWatchingScene* LocaleWatchingScene::CreateWatched(FbxManager* manager, const char* name) {
    // The class id must be set before Create uses it.
    ClassId = manager->RegisterRuntimeFbxClass("LocaleWatchingScene", FbxScene::ClassId, &Allocate,
                                               "LocaleWatchingScene", "");
    return Create(manager, name);
}

bool LocaleWatchingScene::PropertyNotify(EFbxPropertyNotifyType type, FbxProperty& property) {
    if (type == eFbxPropertySet || type == eFbxPropertyGet) {
        // A null locale only asks for the name; it is copied because a later setlocale may
        // overwrite it.
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        locales.push_back(current ? current : "");
    }
    return ParentClass::PropertyNotify(type, property);
}

} // namespace fbx::test

namespace testsupport {

HostNumericLocale::HostNumericLocale() {
    // saved_ stays empty here, so the destructor leaves the locale to comma_.
    if (comma_.Active())
        return;
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    saved_ = current ? current : "C";
    for (const char* name : {"C.UTF-8", "C.utf8"})
        if (std::setlocale(LC_NUMERIC, name))
            return;
}

HostNumericLocale::~HostNumericLocale() {
    if (!saved_.empty())
        std::setlocale(LC_NUMERIC, saved_.c_str());
}

} // namespace testsupport
