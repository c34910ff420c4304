// The host module exports every host function by name; its two variants lack
// exactly one name each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/module.h"
#include "plugin/host_function_list.h"

namespace {

// NAME turns each entry of the shared function list into a string literal, so the names follow
// that list without a second copy to maintain. The vector is built on the first call and keeps the
// list's order.
const std::vector<std::string>& HostFunctionNames() {
    static const std::vector<std::string> names = {
#define NAME(name) #name,
        ONDREL_HOST_FUNCTIONS(NAME)
#undef NAME
    };
    return names;
}

std::vector<std::string> MissingNames(const char* modulePath) {
    platform::ModuleHandle module = platform::LoadModule(modulePath);
    EXPECT_NE(module, nullptr) << modulePath;
    std::vector<std::string> missing;
    // Names are looked up in list order, so the result can be compared directly with an ordered
    // vector. An empty result means that the module exports the whole list.
    for (const std::string& name : HostFunctionNames())
        if (platform::FindFunction(module, name.c_str()) == nullptr)
            missing.push_back(name);
    platform::FreeModule(module);
    return missing;
}

TEST(HostModuleExports, EachModuleLacksExactlyTheNamesItOmits) {
    ASSERT_EQ(HostFunctionNames().size(), 171u);
    struct Case {
        const char* path;
        std::vector<std::string> missing;
    };
    const Case cases[] = {
        {CVHOST_MODULE_PATH, {}},
        {CVHOST_MODULE_NO_FIRST_PATH, {"CV_GetWindowHandle"}},
        {CVHOST_MODULE_NO_LAST_PATH, {"CVWidget_Value"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissingNames(c.path), c.missing) << c.path;
}

} // namespace
