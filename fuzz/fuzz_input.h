// Splits a fuzz input into the pieces a target needs: a few leading control bytes, then the
// bytes of the file under test, served through in-memory file services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace grimlode::fuzz {

inline constexpr const char* kPath = "fuzz.ogf";

// Takes a little-endian 32-bit value from the front of the input (zeros when it runs out).
inline std::int32_t takeInt32(const std::uint8_t*& data, std::size_t& size) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4 && size > 0; ++i, ++data, --size)
    value |= static_cast<std::uint32_t>(*data) << (8 * i);
  return static_cast<std::int32_t>(value);
}

inline std::string bytesOf(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace grimlode::fuzz
