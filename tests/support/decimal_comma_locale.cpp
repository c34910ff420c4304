#include "tests/support/decimal_comma_locale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

namespace {

const char* const kInstalledNames[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR"};

bool HasDecimalComma() {
    const std::lconv* conventions = std::localeconv();
    return conventions && std::strcmp(conventions->decimal_point, ",") == 0;
}

bool TryInstalled() {
    for (const char* name : kInstalledNames)
        if (std::setlocale(LC_NUMERIC, name) && HasDecimalComma())
            return true;
    return false;
}

// Compiles the German locale into a private folder once per process (the
// machine may have the locale sources without the compiled locale).
class BuiltLocale {
public:
    BuiltLocale() {
#if !defined(_WIN32)
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error)
            return;
        std::string pattern = (base / "ondrel-locale-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        folder_ = pattern;
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder_ + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 && !std::filesystem::exists(folder_ + "/de_DE.UTF-8"))
            return;
        setenv("LOCPATH", folder_.c_str(), 1);
        ready_ = true;
#endif
    }
    ~BuiltLocale() {
        if (!folder_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(folder_, error);
        }
    }
    bool Ready() const {
        return ready_;
    }

private:
    std::string folder_;
    bool ready_ = false;
};

} // namespace

DecimalCommaLocale::DecimalCommaLocale() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    saved_ = current ? current : "C";
    if (TryInstalled()) {
        active_ = true;
        return;
    }
    static BuiltLocale built;
    active_ = built.Ready() && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && HasDecimalComma();
    if (!active_)
        std::setlocale(LC_NUMERIC, saved_.c_str());
}

DecimalCommaLocale::~DecimalCommaLocale() {
    std::setlocale(LC_NUMERIC, saved_.c_str());
}

} // namespace testsupport
