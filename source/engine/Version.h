// The program's version text, set by the build.
#pragma once

namespace ririvar {
//! Version of the program as "major.minor.patch".
inline constexpr const char* versionText() { return RIRIVAR_VERSION; }
} // namespace ririvar
