// The name rules of the folder walk over any bytes: the mask match agrees with a plain dynamic
// programming match, a mask without wildcards matches only itself, the OGF mask matches exactly
// the names ending in ".ogf" in any letter case, and a list row (the name without folder and
// extension) never holds a folder separator.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/folder_scan.h"
#include "fuzz/fuzz_input.h"

using namespace grimlode;

namespace {

// "*" any run, "?" any one byte, "#" one decimal digit, any other byte itself.
bool referenceMatch(std::string_view name, std::string_view mask) {
  // matched[n]: the mask so far matches the first n bytes of the name.
  std::vector<bool> matched(name.size() + 1, false);
  matched[0] = true;
  for (const char m : mask) {
    std::vector<bool> next(name.size() + 1, false);
    for (std::size_t n = 0; n <= name.size(); ++n) {
      if (m == '*') {
        next[n] = matched[n] || (n > 0 && next[n - 1]);
      } else if (n > 0 && matched[n - 1]) {
        const char c = name[n - 1];
        next[n] = m == '?' || (m == '#' ? c >= '0' && c <= '9' : c == m);
      }
    }
    matched = std::move(next);
  }
  return matched[name.size()];
}

void checkNameRules(std::string_view path) {
  const std::string row = fileNameWithoutExtension(path);
  if (row.find_first_of("\\:") != std::string::npos) std::abort();
  // The row is the start of the last path element; what follows it is nothing or one extension.
  const std::size_t separator = path.find_last_of("\\:");
  const std::string_view name =
      separator == std::string_view::npos ? path : path.substr(separator + 1);
  if (!name.starts_with(row)) std::abort();
  const std::string_view extension = name.substr(row.size());
  if (!extension.empty() && (extension.front() != '.' || extension.rfind('.') != 0)) std::abort();
  if (extension.empty() && name.find('.') != std::string_view::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t maskBytes = data[0] % size;
  const std::string mask = fuzz::bytesOf(data + 1, maskBytes);
  const std::string name = fuzz::bytesOf(data + 1 + maskBytes, size - 1 - maskBytes);

  const std::string lower = asciiLower(name);
  if (lower.size() != name.size() || asciiLower(lower) != lower) std::abort();
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const char expected = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower[i] != expected) std::abort();
  }

  if (name.size() * mask.size() <= (1u << 16) &&
      matchesMask(name, mask) != referenceMatch(name, mask)) {
    std::abort();
  }
  if (mask.find_first_of("*?#") == std::string::npos) {
    if (!matchesMask(mask, mask) || matchesMask(name, mask) != (name == mask)) std::abort();
  }
  if (!matchesMask(name, "*") || matchesMask(name, "") != name.empty()) std::abort();
  if (matchesMask(lower, kOgfMask) != lower.ends_with(".ogf")) std::abort();

  checkNameRules(name);
  checkNameRules(mask);
  return 0;
}
