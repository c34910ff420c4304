#pragma once
// Names of the modules that cvhost loads from its own folder unless told
// otherwise; platform::LibraryFileName gives their file names.

namespace cvhost {

inline constexpr const char kPluginName[] = "ondrel";
inline constexpr const char kHostModuleName[] = "cvhostmod";

} // namespace cvhost
