// Error-mode scopes set the mode for their life and restore the one before.
#include <gtest/gtest.h>

#include "platform/error_mode.h"

namespace {

using platform::ErrorModeScope;
using platform::GetErrorMode;

// Runs pairs of modes through an outer and an inner scope and reads the mode after each
// construction and each destruction. The last check of a round compares with the mode read before
// the loop.
TEST(ErrorMode, NestedScopesRestoreTheModeBeforeThem) {
    const unsigned before = GetErrorMode();
    struct Case {
        unsigned outer, inner;
    };
    // The second and third pairs drop a flag inside, so a scope that only added bits would fail
    // there.
    const Case cases[] = {
        {platform::kFailCriticalErrors, platform::kFailCriticalErrors | platform::kNoOpenFileErrorBox},
        {platform::kFailCriticalErrors | platform::kNoOpenFileErrorBox, platform::kFailCriticalErrors},
        {platform::kNoOpenFileErrorBox, 0},
        {0, platform::kFailCriticalErrors},
    };
    for (const Case& c : cases) {
        {
            ErrorModeScope outer(c.outer);
            EXPECT_EQ(GetErrorMode(), c.outer);
            {
                ErrorModeScope inner(c.inner);
                EXPECT_EQ(GetErrorMode(), c.inner);
            }
            EXPECT_EQ(GetErrorMode(), c.outer);
        }
        EXPECT_EQ(GetErrorMode(), before);
    }
}

} // namespace
