#include "core/text_search.h"

#include <algorithm>
#include <array>

namespace grimlode {
namespace {

// The small letter of a capital, by the rules of the blocks the log's texts use; the unit
// itself otherwise.
char16_t smallLetterOf(char16_t c) {
  const auto plus = [c](int offset) { return static_cast<char16_t>(c + offset); };
  const bool even = c % 2 == 0;
  if (c >= u'A' && c <= u'Z') return plus(32);
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : plus(32);  // À..Þ, not ×
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return even ? plus(1) : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return even ? c : plus(1);
  if (c == 0x178) return 0xFF;  // Ÿ
  // Greek: the accented capitals, then the alphabet; a final sigma is a sigma.
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return plus(37);
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return plus(63);
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return plus(32);
  if (c == 0x3C2) return 0x3C3;
  // Cyrillic: Ѐ..Џ, А..Я, then the pairs of the extended letters.
  if (c >= 0x400 && c <= 0x40F) return plus(80);
  if (c >= 0x410 && c <= 0x42F) return plus(32);
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
    return even ? plus(1) : c;
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x4C1 && c <= 0x4CE) return even ? c : plus(1);
  if (c >= 0x531 && c <= 0x556) return plus(48);  // Armenian
  if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return even ? plus(1) : c;
  if (c >= 0xFF21 && c <= 0xFF3A) return plus(32);  // fullwidth Latin
  return c;
}

// Every unit's fold, made once: a search looks up each unit it reads.
const std::array<char16_t, 0x10000>& foldTable() {
  static const auto table = [] {
    std::array<char16_t, 0x10000> folds{};
    for (std::size_t unit = 0; unit < folds.size(); ++unit)
      folds[unit] = smallLetterOf(static_cast<char16_t>(unit));
    return folds;
  }();
  return table;
}

// The units a text may hold where a pattern has `unit`, repeated to fill the four places: the
// unit, and without matchCase every unit that folds as it does (a letter's two cases, or three).
using Variants = std::array<char16_t, 4>;

Variants variantsOf(char16_t unit, const char16_t* fold) {
  Variants variants;
  variants.fill(unit);
  if (fold == nullptr) return variants;
  std::size_t count = 0;
  for (std::size_t other = 0; other < 0x10000 && count < variants.size(); ++other) {
    if (fold[other] == unit) variants[count++] = static_cast<char16_t>(other);
  }
  return variants;
}

bool isVariant(char16_t unit, const Variants& v) {
  // Without a branch: the step loops below stay vector compares.
  const int hits = int{unit == v[0]} | int{unit == v[1]} | int{unit == v[2]} | int{unit == v[3]};
  return hits != 0;
}

// For short patterns, where skipping gains little: the first unit in [from, to) that is one of
// the variants, or `to`. Sixteen units are looked at in one step without a branch, which the
// compiler turns into vector compares.
constexpr std::size_t kStep = 16;

std::size_t firstVariant(const char16_t* units, std::size_t from, std::size_t to,
                         const Variants& v) {
  std::size_t i = from;
  for (; i + kStep <= to; i += kStep) {
    int hit = 0;
    for (std::size_t k = 0; k < kStep; ++k) hit |= int{isVariant(units[i + k], v)};
    if (hit != 0) break;
  }
  for (; i < to; ++i) {
    if (isVariant(units[i], v)) return i;
  }
  return to;
}

// The last unit in [from, to) that is one of the variants, or `to` when none is.
std::size_t lastVariant(const char16_t* units, std::size_t from, std::size_t to,
                        const Variants& v) {
  std::size_t i = to;
  for (; i >= from + kStep; i -= kStep) {
    int hit = 0;
    for (std::size_t k = 1; k <= kStep; ++k) hit |= int{isVariant(units[i - k], v)};
    if (hit != 0) break;
  }
  for (; i > from; --i) {
    if (isVariant(units[i - 1], v)) return i - 1;
  }
  return to;
}

// Patterns up to this long are found by their edge unit; longer ones by skipping.
constexpr std::size_t kShortPattern = 3;

// Reads units anywhere in the text, keeping the piece it last read from.
class UnitReader {
 public:
  explicit UnitReader(const SearchedText& text) : text_(text) {}
  char16_t at(std::size_t position) {
    if (position < piece_.start || position - piece_.start >= piece_.units.size())
      piece_ = text_.pieceAt(position);
    return piece_.units[position - piece_.start];
  }

 private:
  const SearchedText& text_;
  SearchedText::Piece piece_;
};

// One search: the pattern as it is compared, and the tables of the skipping search.
class Search {
 public:
  Search(const SearchedText& text, std::u16string_view what, SearchOptions options)
      : text_(text),
        reader_(text),
        options_(options),
        fold_(options.matchCase ? nullptr : foldTable().data()),
        pattern_(what) {
    for (char16_t& unit : pattern_) unit = seen(unit);
    // Horspool's shifts, by the low byte of a unit (units that share it share a shift, which
    // keeps the table small and the shift safe).
    const std::size_t m = pattern_.size();
    downShift_.fill(m);
    upShift_.fill(m);
    for (std::size_t i = 0; i + 1 < m; ++i) downShift_[pattern_[i] & 0xFF] = m - 1 - i;
    for (std::size_t i = m - 1; i > 0; --i) upShift_[pattern_[i] & 0xFF] = i;
    if (m <= kShortPattern) {
      lastVariants_ = variantsOf(pattern_[m - 1], fold_);
      firstVariants_ = variantsOf(pattern_[0], fold_);
    }
  }

  std::optional<TextRange> down(std::size_t from) {
    const std::size_t m = pattern_.size();
    const std::size_t n = text_.length();
    for (std::size_t next = from; next + m <= n;) {
      const SearchedText::Piece piece = text_.pieceAt(next);
      const std::size_t pieceEnd = piece.start + piece.units.size();
      // Matches inside the piece, then those that run on into the pieces after it.
      if (next + m <= pieceEnd) {
        if (auto found = downInPiece(piece, next - piece.start)) return found;
      }
      for (std::size_t s = std::max(next, pieceEnd - std::min(pieceEnd, m - 1));
           s < pieceEnd && s + m <= n; ++s) {
        if (s + m > pieceEnd && matchesAt(s)) return TextRange{s, s + m};
      }
      next = pieceEnd;
    }
    return std::nullopt;
  }

  std::optional<TextRange> up(std::size_t from) {
    const std::size_t m = pattern_.size();
    for (std::size_t limit = std::min(from, text_.length()); limit >= m;) {
      const SearchedText::Piece piece = text_.pieceAt(limit - 1);
      if (limit - piece.start >= m) {
        if (auto found = upInPiece(piece, limit - piece.start)) return found;
      }
      // Matches that end in this piece and start in the pieces before it.
      for (std::size_t end = std::min(limit, piece.start + m - 1); end > piece.start; --end) {
        if (end >= m && matchesAt(end - m)) return TextRange{end - m, end};
      }
      limit = piece.start;
    }
    return std::nullopt;
  }

 private:
  char16_t seen(char16_t unit) const { return fold_ != nullptr ? fold_[unit] : unit; }

  // The first accepted match in the piece that starts at offset `first` or after it.
  std::optional<TextRange> downInPiece(const SearchedText::Piece& piece, std::size_t first) {
    const char16_t* units = piece.units.data();
    const std::size_t m = pattern_.size();
    const char16_t last = pattern_[m - 1];
    if (m <= kShortPattern) {
      const std::size_t size = piece.units.size();
      for (std::size_t s = first; s + m <= size; ++s) {
        const std::size_t end = firstVariant(units, s + m - 1, size, lastVariants_);
        if (end == size) break;
        s = end - (m - 1);
        if (equalAt(units + s, m - 1) && accepted(piece.start + s))
          return TextRange{piece.start + s, piece.start + s + m};
      }
      return std::nullopt;
    }
    for (std::size_t s = first; s + m <= piece.units.size();) {
      const char16_t unit = seen(units[s + m - 1]);
      if (unit == last && equalAt(units + s, m - 1) && accepted(piece.start + s))
        return TextRange{piece.start + s, piece.start + s + m};
      s += downShift_[unit & 0xFF];
    }
    return std::nullopt;
  }

  // The last accepted match in the piece that ends at offset `limit` or before it.
  std::optional<TextRange> upInPiece(const SearchedText::Piece& piece, std::size_t limit) {
    const char16_t* units = piece.units.data();
    const std::size_t m = pattern_.size();
    const char16_t first = pattern_[0];
    if (m <= kShortPattern) {
      for (std::size_t to = limit - m + 1; to > 0;) {
        const std::size_t s = lastVariant(units, 0, to, firstVariants_);
        if (s == to) break;
        if (equalFrom(units + s, 1) && accepted(piece.start + s))
          return TextRange{piece.start + s, piece.start + s + m};
        to = s;
      }
      return std::nullopt;
    }
    for (std::size_t s = limit - m;;) {
      const char16_t unit = seen(units[s]);
      if (unit == first && equalFrom(units + s, 1) && accepted(piece.start + s))
        return TextRange{piece.start + s, piece.start + s + m};
      const std::size_t shift = upShift_[unit & 0xFF];
      if (s < shift) return std::nullopt;
      s -= shift;
    }
  }

  // The first `count` units at `units` match the pattern's.
  bool equalAt(const char16_t* units, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) {
      if (seen(units[i]) != pattern_[i]) return false;
    }
    return true;
  }
  // The units from `first` on match the pattern's.
  bool equalFrom(const char16_t* units, std::size_t first) const {
    for (std::size_t i = first; i < pattern_.size(); ++i) {
      if (seen(units[i]) != pattern_[i]) return false;
    }
    return true;
  }

  // A match at `start` that may run over pieces.
  bool matchesAt(std::size_t start) {
    for (std::size_t i = 0; i < pattern_.size(); ++i) {
      if (seen(reader_.at(start + i)) != pattern_[i]) return false;
    }
    return accepted(start);
  }

  bool accepted(std::size_t start) {
    if (!options_.wholeWord) return true;
    const std::size_t end = start + pattern_.size();
    if (start > 0 && isWordUnit(reader_.at(start)) && isWordUnit(reader_.at(start - 1)))
      return false;
    return end >= text_.length() || !isWordUnit(reader_.at(end - 1)) ||
           !isWordUnit(reader_.at(end));
  }

  const SearchedText& text_;
  UnitReader reader_;
  const SearchOptions options_;
  const char16_t* fold_;
  std::u16string pattern_;
  std::array<std::size_t, 256> downShift_{};
  std::array<std::size_t, 256> upShift_{};
  Variants lastVariants_{};
  Variants firstVariants_{};
};

}  // namespace

char16_t foldCase(char16_t unit) { return foldTable()[unit]; }

bool isWordUnit(char16_t unit) {
  if (unit < 0x80) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') ||
           (unit >= u'a' && unit <= u'z') || unit == u'_';
  }
  if (unit < 0xC0) return unit == 0xAA || unit == 0xB5 || unit == 0xBA;  // ª µ º
  if (unit == 0xD7 || unit == 0xF7) return false;                        // × ÷
  if (unit >= 0x2000 && unit <= 0x206F) return false;  // blanks, dashes, quotes, …
  if (unit >= 0x20A0 && unit <= 0x20CF) return false;  // currency signs
  if (unit == 0x2116) return false;                    // №
  if (unit >= 0x2190 && unit <= 0x2BFF) return false;  // arrows, mathematical signs, boxes
  if (unit >= 0x3000 && unit <= 0x303F) return false;  // ideographic blanks and punctuation
  if (unit == 0xFEFF) return false;
  if (unit >= 0xFF00 && unit <= 0xFF65) {  // fullwidth forms: their letters and digits only
    return (unit >= 0xFF10 && unit <= 0xFF19) || (unit >= 0xFF21 && unit <= 0xFF3A) ||
           (unit >= 0xFF41 && unit <= 0xFF5A);
  }
  return true;
}

std::optional<TextRange> findInText(const SearchedText& text, std::u16string_view what,
                                    std::size_t from, SearchOptions options) {
  if (what.empty() || what.size() > text.length()) return std::nullopt;
  Search search(text, what, options);
  return options.down ? search.down(from) : search.up(from);
}

std::string notFoundNoticeText(std::string_view what) {
  return "Текст \"" + std::string(what) + "\" не найден.";
}

}  // namespace grimlode
