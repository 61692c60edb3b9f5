// Mix64: scatters the bits of a 64-bit key (the finaliser of MurmurHash3), so that every bit of
// the key moves the low bits an open-addressing table takes as a slot number.
#pragma once

#include <cstdint>

namespace kb {

inline std::uint64_t Mix64(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

} // namespace kb
