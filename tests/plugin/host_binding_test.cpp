// Binding the host functions by name from a host module.
#include <gtest/gtest.h>

#include <string>

#include "platform/module.h"
#include "plugin/host_binding.h"

namespace {

using ondrel::BindHostFunctions;
using ondrel::HostFunctionName;
using ondrel::HostFunctionSlot;
using ondrel::kHostFunctionCount;

// Keeps a module loaded so its addresses can be compared with the slots.
struct OpenModule {
    explicit OpenModule(const char* path) : handle(platform::LoadModule(path)) {}
    ~OpenModule() { platform::FreeModule(handle); }
    // Goes from slot number to name to address, so a comparison with HostFunctionSlot() also
    // catches a name list and a slot table that differ in order.
    void* Address(int slot) const { return platform::FindFunction(handle, HostFunctionName(slot)); }
    platform::ModuleHandle handle;
};

TEST(HostBinding, NameListRunsFromWindowHandleToWidgetValue) {
    EXPECT_STREQ(HostFunctionName(0), "CV_GetWindowHandle");
    EXPECT_STREQ(HostFunctionName(11), "CVDoc_GetObjectCount");
    EXPECT_STREQ(HostFunctionName(54), "CVScene_InitSize");
    EXPECT_STREQ(HostFunctionName(60), "CVObj_Delete");
    EXPECT_STREQ(HostFunctionName(137), "CVMat_Delete");
    EXPECT_STREQ(HostFunctionName(kHostFunctionCount - 1), "CVWidget_Value");
    // One past the end and a negative number give null; neither reads outside the list.
    EXPECT_EQ(HostFunctionName(kHostFunctionCount), nullptr);
    EXPECT_EQ(HostFunctionName(-1), nullptr);
}

TEST(HostBinding, CompleteHostBindsEverySlot) {
    OpenModule host(CVHOST_MODULE_PATH);
    ASSERT_NE(host.handle, nullptr);
    ASSERT_TRUE(BindHostFunctions(CVHOST_MODULE_PATH));
    EXPECT_TRUE(ondrel::HostFunctionsBound());
    for (int i = 0; i < kHostFunctionCount; ++i) {
        ASSERT_NE(HostFunctionSlot(i), nullptr) << HostFunctionName(i);
        EXPECT_EQ(HostFunctionSlot(i), host.Address(i)) << HostFunctionName(i);
    }
    // Compares a typed member of Host() with the address found under its own name. The loop above
    // goes by slot number and would not notice a member standing at the wrong place.
    EXPECT_EQ(reinterpret_cast<void*>(ondrel::Host().CVObj_SetName),
              platform::FindFunction(host.handle, "CVObj_SetName"));
}

TEST(HostBinding, MissingLastNameFailsAfterBindingTheOthers) {
    OpenModule partial(CVHOST_MODULE_NO_LAST_PATH);
    ASSERT_NE(partial.handle, nullptr);
    // Filling the slots from the complete host first gives them known old values. The checks below
    // then show that the second binding replaced them and put null in the last one.
    ASSERT_TRUE(BindHostFunctions(CVHOST_MODULE_PATH));
    EXPECT_FALSE(BindHostFunctions(CVHOST_MODULE_NO_LAST_PATH));
    EXPECT_FALSE(ondrel::HostFunctionsBound());
    // Stops one short, because the last slot is the one whose name this module lacks.
    for (int i = 0; i < kHostFunctionCount - 1; ++i)
        EXPECT_EQ(HostFunctionSlot(i), partial.Address(i)) << HostFunctionName(i);
    EXPECT_EQ(HostFunctionSlot(kHostFunctionCount - 1), nullptr);
}

TEST(HostBinding, MissingFirstNameStopsAtOnceAndLeavesLaterSlots) {
    OpenModule host(CVHOST_MODULE_PATH);
    // These old values are what the loop at the end looks for.
    ASSERT_TRUE(BindHostFunctions(CVHOST_MODULE_PATH));
    EXPECT_FALSE(BindHostFunctions(CVHOST_MODULE_NO_FIRST_PATH));
    EXPECT_FALSE(ondrel::HostFunctionsBound());
    EXPECT_EQ(HostFunctionSlot(0), nullptr);
    // Binding stopped at the first name: every later slot still holds what
    // the complete host gave it.
    for (int i = 1; i < kHostFunctionCount; ++i)
        EXPECT_EQ(HostFunctionSlot(i), host.Address(i)) << HostFunctionName(i);
}

TEST(HostBinding, UnloadableModuleChangesNothing) {
    OpenModule host(CVHOST_MODULE_PATH);
    ASSERT_TRUE(BindHostFunctions(CVHOST_MODULE_PATH));
    // Covers a path that leads nowhere and an existing file that is no library.
    for (const char* path : {"/nonexistent/libcvhost.so", "", ONDREL_SOURCE_DIR "/samples/cube.fbx"})
        EXPECT_FALSE(BindHostFunctions(path)) << path;
    EXPECT_FALSE(BindHostFunctions(nullptr));
    // A module that does not load fails before the first slot is written, unlike a missing first
    // name, which has already cleared slot 0.
    for (int i = 0; i < kHostFunctionCount; ++i)
        EXPECT_EQ(HostFunctionSlot(i), host.Address(i)) << HostFunctionName(i);
}

} // namespace
