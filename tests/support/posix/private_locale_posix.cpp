/*
 * Compiles locales with localedef into a temporary folder and points LOCPATH at it, so that a
 * later setlocale can find them.
 */
#include "tests/support/private_locale.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

namespace {

class PrivateLocaleFolder {
public:
    PrivateLocaleFolder() {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error)
            return;
        std::string pattern = (base / "ondrel-locale-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern then holds the real path. On
        // failure folder_ stays empty and Build answers false.
        if (mkdtemp(pattern.data()))
            folder_ = pattern;
    }
    ~PrivateLocaleFolder() {
        if (!folder_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(folder_, error);
        }
    }
    bool Build(const std::string& language, const std::string& charset) {
        if (folder_.empty())
            return false;
        const std::string locale = folder_ + "/" + language + "." + charset;
        const std::string command =
            "localedef -i " + language + " -f " + charset + " '" + locale + "' >/dev/null 2>&1";
        // localedef can exit with a nonzero status for mere warnings, so a locale that exists
        // counts as built.
        if (std::system(command.c_str()) != 0 && !std::filesystem::exists(locale))
            return false;
        return setenv("LOCPATH", folder_.c_str(), 1) == 0;
    }

private:
    std::string folder_;
};

} // namespace

bool BuildPrivateLocale(const char* language, const char* charset) {
    // Static, so every call shares one folder and it lasts until the process exits.
    static PrivateLocaleFolder folder;
    return folder.Build(language, charset);
}

} // namespace testsupport
