// A long text kept as lines in blocks that never move, with where each line starts and how many
// rows it takes wrapped after blanks at a width: what a text view needs to show, edit and search
// a log of any length at a cost that follows what changes, not what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_search.h"

namespace grimlode {

// The widths of a font's units, each measured once. A tab reaches the next tab stop.
class UnitWidths {
 public:
  using Measure = std::function<int(char16_t unit)>;
  UnitWidths(Measure measure, int tabStop);
  // The width of `unit` drawn `x` from its row's start.
  int of(char16_t unit, int x) {
    if (unit == u'\t' && tabStop_ > 0) return tabStop_ - x % tabStop_;
    std::int32_t& known = known_[unit];
    if (known < 0) known = measure_(unit);
    return known;
  }

 private:
  Measure measure_;
  int tabStop_;
  std::vector<std::int32_t> known_;
};

// The rows of a line, wrapped greedily at `width`: a row ends after its last blank (space or
// tab) that fits, or, without one, after the last unit that fits (at least one unit). Blanks at
// a row's end may reach past the width. Rows start at `from`; onRow(start, length) for each.
// No widths or a width of 0: one row.
void wrapRows(std::u16string_view line, std::size_t from, UnitWidths* widths, int width,
              const std::function<void(std::size_t start, std::size_t length)>& onRow);

class WrappedText {
 public:
  struct Row {
    std::size_t start = 0;  // in its line
    std::size_t length = 0;
  };

  WrappedText();
  WrappedText(const WrappedText&) = delete;
  WrappedText& operator=(const WrappedText&) = delete;

  // Lays every line out anew (no widths or a width of 0: a row per line).
  void setLayout(UnitWidths* widths, int width);
  // Text at the end: costs what it adds. Lines end in CR LF; a lone CR or LF is a unit of its
  // line.
  void append(std::u16string_view text);
  // Replaces [start, end) (clamped, in either order): costs the lines it touches and a walk of
  // the line list after them.
  void replace(std::size_t start, std::size_t end, std::u16string_view text);
  void clear();

  // UTF-16 units, CR LF counted as two.
  std::size_t length() const { return length_; }
  std::size_t lineCount() const { return lines_.size(); }
  std::size_t rowCount() const { return rowCount_; }

  // The line that holds `position` (its line end included); the last line past the end.
  std::size_t lineOf(std::size_t position) const;
  std::size_t lineStart(std::size_t line) const { return lines_[line].start; }
  // The line's text without its line end.
  std::u16string_view line(std::size_t line) const;
  std::size_t firstRowOf(std::size_t line) const { return lines_[line].firstRow; }
  std::size_t lineOfRow(std::size_t row) const;
  std::vector<Row> rowsOf(std::size_t line) const;
  // The row that shows `position`: one at a row's end belongs to the next row of its line.
  std::size_t rowOf(std::size_t position) const;
  // Where a row starts and where its units end (before a line end), as positions.
  std::size_t rowStart(std::size_t row) const;
  std::size_t rowEnd(std::size_t row) const;
  // The position at most length(), out of a CR LF (before it).
  std::size_t clamp(std::size_t position) const;
  std::u16string copy(std::size_t start, std::size_t end) const;
  // Copies [start, start + count) into `out` (clamped); returns the units copied.
  std::size_t copyInto(std::size_t start, std::size_t count, char16_t* out) const;

  // The text as a search reads it, a line and its line end at a time.
  const SearchedText& searched() const { return searched_; }

 private:
  struct Line {
    std::uint32_t block = 0;
    std::uint32_t offset = 0;  // in the block; a line end follows unless it is the last line
    std::uint32_t length = 0;  // without the line end
    std::uint32_t firstRow = 0;
    std::uint64_t start = 0;
  };
  struct Block {
    std::unique_ptr<char16_t[]> units;
    std::size_t size = 0;
    std::size_t capacity = 0;
  };
  class Searched : public SearchedText {
   public:
    explicit Searched(const WrappedText& text) : text_(text) {}
    std::size_t length() const override { return text_.length(); }
    Piece pieceAt(std::size_t at) const override;

   private:
    const WrappedText& text_;
  };

  const char16_t* unitsOf(const Line& line) const;
  // Room for `count` units at the end of the last block (a new block when it has too little).
  char16_t* roomAtTail(std::size_t count, std::uint32_t& block, std::uint32_t& offset);
  // Adds `more` to the last line, then a line end and a new empty last line when `thenBreak`.
  void extendLastLine(std::u16string_view more, bool thenBreak);
  std::size_t rowsOfLine(const Line& line, std::size_t& lastRowStart) const;
  // Whether the line is held right after the one before it, in the same block.
  bool followsInPlace(std::size_t line) const;

  std::vector<Block> blocks_;
  // A deque: it grows without moving what it holds, so a long log never holds its line list
  // twice while the list grows.
  std::deque<Line> lines_;
  std::size_t length_ = 0;
  std::size_t rowCount_ = 1;
  // Where the last line's last row starts: an append wraps the last line from there on.
  std::size_t lastRowStart_ = 0;
  UnitWidths* widths_ = nullptr;
  int width_ = 0;
  Searched searched_{*this};
};

}  // namespace grimlode
