// Builds OGF bytes for tests: a type code at offset 12 and the fields its category carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace grimlode::testing {

class OgfBuilder {
 public:
  // Bytes 0..11: a recognisable header that nothing interprets.
  OgfBuilder() : bytes_{'O', 'G', 'F', '-', 'T', 'E', 'S', 'T', 0, 0, 0, 0} {}

  // Type code at offset 12, little-endian.
  OgfBuilder& typeCode(std::int32_t code) {
    putAt(12, {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8),
               static_cast<std::uint8_t>(code >> 16), static_cast<std::uint8_t>(code >> 24)});
    return *this;
  }
  OgfBuilder& rawAt(std::size_t offset, std::vector<std::uint8_t> raw) {
    putAt(offset, raw);
    return *this;
  }
  // Zero-terminated strings written back to back from offset (20 for code 2, 48 for 17).
  OgfBuilder& stringsAt(std::size_t offset, const std::vector<std::string>& strings) {
    std::vector<std::uint8_t> raw;
    for (const auto& s : strings) {
      raw.insert(raw.end(), s.begin(), s.end());
      raw.push_back(0);
    }
    putAt(offset, raw);
    return *this;
  }
  // A model of type code 2 with its text pair at 20.
  static OgfBuilder model(std::string_view a, std::string_view b) {
    OgfBuilder o;
    o.typeCode(2).stringsAt(20, {std::string(a), std::string(b)});
    return o;
  }
  // A container: entry count at 20, entry strings from 24.
  static OgfBuilder container(const std::vector<std::string>& entries) {
    OgfBuilder o;
    o.typeCode(5).rawAt(20, {static_cast<std::uint8_t>(entries.size()), 0, 0, 0});
    o.stringsAt(24, entries);
    return o;
  }
  OgfBuilder& entryCount(std::uint8_t count) { return rawAt(20, {count}); }
  // Cuts the file to its first n bytes.
  OgfBuilder& truncate(std::size_t n) {
    if (bytes_.size() > n) bytes_.resize(n);
    return *this;
  }
  OgfBuilder& padTo(std::size_t n) {
    if (bytes_.size() < n) bytes_.resize(n, 0);
    return *this;
  }
  std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void putAt(std::size_t offset, const std::vector<std::uint8_t>& raw) {
    if (bytes_.size() < offset + raw.size()) bytes_.resize(offset + raw.size(), 0);
    std::copy(raw.begin(), raw.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace grimlode::testing
