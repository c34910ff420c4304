#pragma once
// File names of the modules that cvhost loads from its own folder unless told
// otherwise.

namespace cvhost {

#if defined(_WIN32)
inline constexpr const char kPluginFileName[] = "ondrel.dll";
inline constexpr const char kHostModuleFileName[] = "cvhostmod.dll";
#else
inline constexpr const char kPluginFileName[] = "libondrel.so";
inline constexpr const char kHostModuleFileName[] = "libcvhostmod.so";
#endif

} // namespace cvhost
