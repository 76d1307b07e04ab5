// The type code at offset 12 and the four categories it puts a file in.
#pragma once

#include <string_view>

#include "core/value.h"

namespace grimlode {

enum class OgfCategory { Model, Container, Lighting, Undefined };

inline constexpr std::int64_t kTypeCodeOffset = 12;
inline constexpr std::int64_t kModelPairOffset = 20;     // type code 2
inline constexpr std::int64_t kModel17PairOffset = 48;   // type code 17
inline constexpr std::int64_t kEntryCountOffset = 20;    // type code 5
inline constexpr std::int64_t kEntryStringsOffset = 24;  // type code 5

// Compared as a whole 32-bit value in the order 2, 17, 5, 6; anything else, or the null value
// of a file that could not be opened, is undefined.
OgfCategory categoryOf(const Value& typeCode);

// "МОДЕЛЬ", " КОНТЕЙНЕР ", "ОСВЕЩЕНИЕ", "нет данных о типе".
std::string_view typeNameOf(OgfCategory category);

}  // namespace grimlode
