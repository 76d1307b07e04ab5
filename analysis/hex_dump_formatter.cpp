#include "analysis/hex_dump_formatter.h"

#include "core/value.h"

namespace grimlode {
namespace {
// A hex line closes once its accumulated text ("|48|65|...") reaches this many characters,
// which is 16 values of two digits; a character line closes at 15 characters.
constexpr std::size_t kHexLineClose = 48;
constexpr std::size_t kCharLineClose = 15;
}  // namespace

void TClassMultiElementEx_8B3ED2C::doOperation() {
  const std::shared_ptr<IntegerArray> array = Array ? Array() : nullptr;
  if (!array) return;
  const std::size_t count = array->count();
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t value = array->items()[i];

    // Hex column first: when both lines close with the same value, onDelete fires first.
    hexLine_ += '|';
    hexLine_ += integerToHex(value, 2);
    if (hexLine_.size() >= kHexLineClose) {
      const std::string line = hexLine_.substr(1);  // without the leading "|"
      if (onDelete) onDelete(line);
      hexLine_.clear();
    }

    charLine_ += integerToChar(value);
    if (charLine_.size() >= kCharLineClose) {
      if (onEvent) onEvent(static_cast<std::int32_t>(charLine_.size()));
      charLine_.clear();
    }
  }

  // The last lines: an incomplete hex line only when it holds something; the character line
  // always, possibly empty.
  if (!hexLine_.empty()) {
    const std::string line = hexLine_.substr(1);
    if (onDelete) onDelete(line);
  }
  if (onEvent) onEvent(static_cast<std::int32_t>(count));
  hexLine_.clear();
  charLine_.clear();
}

}  // namespace grimlode
