/*
 * Looks up each host function by name in the host module and keeps the addresses in one shared
 * table, with a flag for a complete binding. One macro list generates the names, the lookups and
 * the slot walk, so an index means the same function in each. Slots start null, so the flag must
 * be true before anything calls through the table.
 */
#include "plugin/host_binding.h"

#include "platform/module.h"

namespace ondrel {

namespace {

HostFunctionTable g_table;
bool g_bound = false;

const char* const kNames[] = {
#define ONDREL_HOST_NAME(name) #name,
    ONDREL_HOST_FUNCTIONS(ONDREL_HOST_NAME)
#undef ONDREL_HOST_NAME
};
// Stops the build when the list and the declared count differ, since the count bounds the index
// into the names.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kHostFunctionCount, "host function list");

// The slot's type comes from the table member, so the untyped address takes that function's
// signature; only the name is matched.
template <typename Slot> bool BindSlot(platform::ModuleHandle module, const char* name, Slot& slot) {
    void* address = platform::FindFunction(module, name);
    slot = reinterpret_cast<Slot>(address);
    return address != nullptr;
}

} // namespace

bool BindHostFunctions(const char* moduleFileName) {
    platform::ModuleHandle module = platform::LoadModule(moduleFileName);
    if (module == nullptr)
        return false;
    // Cleared before the first slot changes, so a binding that stops midway cannot leave the flag
    // true over a mixed table.
    g_bound = false;
#define ONDREL_BIND(name)                                                                                    \
    if (!BindSlot(module, #name, g_table.name)) {                                                            \
        platform::FreeModule(module);                                                                        \
        return false;                                                                                        \
    }
    ONDREL_HOST_FUNCTIONS(ONDREL_BIND)
#undef ONDREL_BIND
    // The host keeps its module loaded while it uses the plug-in, so the
    // addresses stay valid after our reference is released.
    platform::FreeModule(module);
    g_bound = true;
    return true;
}

bool HostFunctionsBound() { return g_bound; }

const HostFunctionTable& Host() { return g_table; }

const char* HostFunctionName(int index) {
    return (index >= 0 && index < kHostFunctionCount) ? kNames[index] : nullptr;
}

// Counts through the list until the count equals the index: for 2, the third name returns. A
// negative or too large index matches none and gives null.
void* HostFunctionSlot(int index) {
    int i = 0;
#define ONDREL_SLOT_AT(name)                                                                                 \
    if (i++ == index)                                                                                        \
        return reinterpret_cast<void*>(g_table.name);
    ONDREL_HOST_FUNCTIONS(ONDREL_SLOT_AT)
#undef ONDREL_SLOT_AT
    return nullptr;
}

} // namespace ondrel
