#pragma once
// A scene that notes the process's numeric locale each time one of its
// properties is read or set, so that a test can see the locale a reader
// runs in while it fills the scene.
#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/scene/scene.h"
#include "tests/support/decimal_comma_locale.h"

namespace fbx::test {

class LocaleWatchingScene : public FbxScene {
    FBX_OBJECT_DECLARE(LocaleWatchingScene, FbxScene)

public:
    // A new scene of the manager; the class is registered with it first.
    static LocaleWatchingScene* CreateWatched(FbxManager* manager, const char* name);

    bool PropertyNotify(EFbxPropertyNotifyType type, FbxProperty& property) override;

    std::vector<std::string> locales;
};

} // namespace fbx::test

namespace testsupport {

// The numeric locale a host may run under, for the life of the object: a
// decimal comma when one can be had, else a name other than "C" when the
// system has one, so that a switch to "C" during a read shows.
class HostNumericLocale {
public:
    HostNumericLocale();
    ~HostNumericLocale();
    HostNumericLocale(const HostNumericLocale&) = delete;
    HostNumericLocale& operator=(const HostNumericLocale&) = delete;

    bool DecimalComma() const { return comma_.Active(); }

private:
    DecimalCommaLocale comma_;
    std::string saved_;
};

} // namespace testsupport
