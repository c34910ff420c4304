#pragma once
// Locales that a test may need but the machine has not compiled.

namespace testsupport {

// Makes "<language>.<charset>" (e.g. "de_DE", "UTF-8") available to setlocale
// when the machine has the locale's sources but not the compiled locale:
// with glibc it is compiled once per process (localedef) into a private
// folder that LOCPATH names, removed at exit. False when it cannot be had so;
// Windows has no such step, its locales come with the system.
bool BuildPrivateLocale(const char* language, const char* charset);

} // namespace testsupport
