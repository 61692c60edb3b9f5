// Whether this is the plain build (the CMake option KB_PLAIN): every speed trick of the code
// (fetching ahead, the huge-page arena, the radix key sort, the listing's threads) is switched
// off at its one place by `if constexpr (kb::kPlain)`, so that the same sources also give the
// simple path, for reading, for tests that compare the two builds, and for platforms without
// the tricks (a 32-bit WebAssembly build).
#pragma once

namespace kb {

#ifdef KB_PLAIN
inline constexpr bool kPlain = true;
#else
inline constexpr bool kPlain = false;
#endif

} // namespace kb
