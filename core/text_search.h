// Finding a text in a longer one as a Find dialog does: from a position, down or up, with or
// without regard to case, whole words only. Positions count UTF-16 units, as an edit control
// counts them (CR LF is two). The text is read in the pieces its view keeps it in, never copied.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace grimlode {

struct SearchOptions {
  bool down = true;
  bool matchCase = false;
  bool wholeWord = false;
};

// Positions [start, end) of a text.
struct TextRange {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const TextRange&) const = default;
};

// A text as its view keeps it: consecutive pieces of UTF-16 units that together make the whole
// text. What it gives stays valid, and the text unchanged, while a search runs.
class SearchedText {
 public:
  struct Piece {
    std::size_t start = 0;  // the position of units[0] in the whole text
    std::u16string_view units;
  };
  virtual ~SearchedText() = default;
  virtual std::size_t length() const = 0;
  // The piece that holds position `at` (below length()); never empty.
  virtual Piece pieceAt(std::size_t at) const = 0;
};

// A text in one piece.
class WholeText : public SearchedText {
 public:
  explicit WholeText(std::u16string_view units) : units_(units) {}
  std::size_t length() const override { return units_.size(); }
  Piece pieceAt(std::size_t /*at*/) const override { return {0, units_}; }

 private:
  std::u16string_view units_;
};

// Down: the first match that starts at `from` or after it. Up: the last match that ends at
// `from` or before it. Nothing when there is none before the text's end (or start): the search
// does not go round. An empty `what` matches nothing.
//
// Without matchCase, letters match in either case (the simple one-to-one case pairs of the
// Latin, Greek, Cyrillic and Armenian letters; see foldCase). With wholeWord, a match cuts no
// word in two: a word unit at its start has no word unit before it, one at its end none after.
std::optional<TextRange> findInText(const SearchedText& text, std::u16string_view what,
                                    std::size_t from, SearchOptions options);

// The unit as a search without matchCase sees it: a capital letter as its small letter.
char16_t foldCase(char16_t unit);
// Letters, digits and the underscore, and every unit that is not a blank, a control, a
// punctuation mark or a symbol of the Latin-1 and general punctuation blocks.
bool isWordUnit(char16_t unit);

// The program's notice when the Find dialog finds nothing, with the text looked for.
inline constexpr std::string_view kNotFoundCaption = "Поиск";
std::string notFoundNoticeText(std::string_view what);

}  // namespace grimlode
