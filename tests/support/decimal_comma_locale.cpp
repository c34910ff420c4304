#include "tests/support/decimal_comma_locale.h"

#include <clocale>
#include <cstring>
#include <string>

#include "tests/support/private_locale.h"

namespace testsupport {

namespace {

// POSIX names, then the names of the Windows C runtime.
const char* const kInstalledNames[] = {"de_DE.UTF-8",       "de_DE.utf8", "de_DE",
                                       "fr_FR.UTF-8",       "fr_FR",      "German_Germany.1252",
                                       "French_France.1252"};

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

} // namespace

DecimalCommaLocale::DecimalCommaLocale() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    saved_ = current ? current : "C";
    if (TryInstalled()) {
        active_ = true;
        return;
    }
    // Compiled once per process: the machine may have the locale sources
    // without the compiled locale.
    static const bool built = BuildPrivateLocale("de_DE", "UTF-8");
    active_ = built && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && HasDecimalComma();
    if (!active_)
        std::setlocale(LC_NUMERIC, saved_.c_str());
}

DecimalCommaLocale::~DecimalCommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }

} // namespace testsupport
