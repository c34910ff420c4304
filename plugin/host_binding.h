#pragma once
// The host functions, bound by name from the host module at CVInit. The
// plug-in reaches the host only through this table.
#include "cvapi/cv_api.h"
#include "plugin/host_function_list.h"

namespace ondrel {

struct HostFunctionTable {
#define ONDREL_HOST_SLOT(name) decltype(&::name) name = nullptr;
    ONDREL_HOST_FUNCTIONS(ONDREL_HOST_SLOT)
#undef ONDREL_HOST_SLOT
};

constexpr int kHostFunctionCount = 171;

// Loads the module and binds every slot in list order. A missing name stops
// the binding there: earlier slots keep their new addresses, that slot is
// null and later ones keep what they held. The module is released either way.
bool BindHostFunctions(const char* moduleFileName);

// True after a BindHostFunctions that bound all names, until one that failed.
bool HostFunctionsBound();

const HostFunctionTable& Host();

// The name and the current address of slot `index` (0 to 170), for checks.
const char* HostFunctionName(int index);
void* HostFunctionSlot(int index);

} // namespace ondrel
