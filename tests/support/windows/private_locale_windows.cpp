/*
 * On Windows this ignores both arguments, builds nothing and returns false.
 */
#include "tests/support/private_locale.h"

namespace testsupport {

bool BuildPrivateLocale(const char*, const char*) { return false; }

} // namespace testsupport
