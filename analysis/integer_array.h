// A growable array of 32-bit integers, shared between the byte reader and the dump formatter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/value.h"

namespace grimlode {

class IntegerArray {
 public:
  // Appends the value converted to an integer (null 0, real rounded, text by leading digits).
  void add(const Value& value) { items_.push_back(value.toInteger()); }
  void addInteger(std::int32_t value) { items_.push_back(value); }
  std::size_t count() const { return items_.size(); }
  // The element at index, or nothing for an index outside 0..count-1.
  std::optional<std::int32_t> get(std::int64_t index) const {
    if (index < 0 || static_cast<std::uint64_t>(index) >= items_.size()) return std::nullopt;
    return items_[static_cast<std::size_t>(index)];
  }
  void clear() { items_.clear(); }
  const std::vector<std::int32_t>& items() const { return items_; }

 private:
  std::vector<std::int32_t> items_;
};

}  // namespace grimlode
