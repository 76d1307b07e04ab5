#include "core/wrapped_text.h"

#include <algorithm>

namespace grimlode {
namespace {

// Text is kept in blocks of this many units; a longer line gets a block of its own.
constexpr std::size_t kBlockUnits = std::size_t{1} << 20;
constexpr std::u16string_view kLineEnd = u"\r\n";

bool isBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

}  // namespace

UnitWidths::UnitWidths(Measure measure, int tabStop)
    : measure_(std::move(measure)), tabStop_(tabStop), known_(std::size_t{1} << 16, -1) {}

void wrapRows(std::u16string_view line, std::size_t from, UnitWidths* widths, int width,
              const std::function<void(std::size_t start, std::size_t length)>& onRow) {
  const std::size_t count = line.size();
  if (widths == nullptr || width <= 0) {
    onRow(from, count - from);
    return;
  }
  std::size_t start = from;
  for (;;) {
    int x = 0;
    std::size_t at = start;
    std::size_t afterBlank = 0;  // 0: no blank in this row yet (a row never ends at 0)
    bool full = false;
    while (at < count) {
      const char16_t unit = line[at];
      const int unitWidth = widths->of(unit, x);
      if (x + unitWidth > width && at > start) {
        if (isBlank(unit)) {
          while (at < count && isBlank(line[at])) ++at;
        } else if (afterBlank != 0) {
          at = afterBlank;
        }
        full = true;
        break;
      }
      x += unitWidth;
      if (isBlank(unit)) afterBlank = at + 1;
      ++at;
    }
    onRow(start, at - start);
    if (!full || at >= count) return;
    start = at;
  }
}

WrappedText::WrappedText() { lines_.emplace_back(); }

const char16_t* WrappedText::unitsOf(const Line& line) const {
  return blocks_.empty() ? u"" : blocks_[line.block].units.get() + line.offset;
}

std::u16string_view WrappedText::line(std::size_t line) const {
  const Line& at = lines_[line];
  return {unitsOf(at), at.length};
}

char16_t* WrappedText::roomAtTail(std::size_t count, std::uint32_t& block, std::uint32_t& offset) {
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().size < count) {
    Block fresh;
    // A line that outgrows its block moves to one twice its length, so that a line that
    // grows in many steps is copied a few times only.
    fresh.capacity = std::max(kBlockUnits, count * 2);
    fresh.units = std::make_unique<char16_t[]>(fresh.capacity);
    blocks_.push_back(std::move(fresh));
  }
  Block& tail = blocks_.back();
  block = static_cast<std::uint32_t>(blocks_.size() - 1);
  offset = static_cast<std::uint32_t>(tail.size);
  char16_t* room = tail.units.get() + tail.size;
  tail.size += count;
  return room;
}

std::size_t WrappedText::rowsOfLine(const Line& line, std::size_t& lastRowStart) const {
  std::size_t rows = 0;
  wrapRows({unitsOf(line), line.length}, 0, widths_, width_, [&](std::size_t start, std::size_t) {
    ++rows;
    lastRowStart = start;
  });
  return rows;
}

void WrappedText::extendLastLine(std::u16string_view more, bool thenBreak) {
  if (more.empty() && !thenBreak) return;
  Line& last = lines_.back();
  const std::size_t needed = more.size() + (thenBreak ? kLineEnd.size() : 0);
  const bool atTail = !blocks_.empty() && last.block == blocks_.size() - 1 &&
                      last.offset + last.length == blocks_.back().size;
  char16_t* room = nullptr;
  if (atTail && blocks_.back().capacity - blocks_.back().size >= needed) {
    room = blocks_.back().units.get() + blocks_.back().size;
    blocks_.back().size += needed;
  } else {
    const char16_t* held = unitsOf(last);
    std::uint32_t block = 0, offset = 0;
    room = roomAtTail(last.length + needed, block, offset);
    room = std::copy(held, held + last.length, room);
    last.block = block;
    last.offset = offset;
  }
  room = std::copy(more.begin(), more.end(), room);
  if (thenBreak) std::copy(kLineEnd.begin(), kLineEnd.end(), room);
  last.length += static_cast<std::uint32_t>(more.size());
  length_ += needed;

  // The rows before the last one stay as they are: only the last row can change.
  const std::size_t rowsBefore = rowCount_ - last.firstRow - 1;
  std::size_t counted = 0;
  std::size_t lastRowStart = lastRowStart_;
  wrapRows(line(lines_.size() - 1), lastRowStart_, widths_, width_,
           [&](std::size_t start, std::size_t) {
             ++counted;
             lastRowStart = start;
           });
  rowCount_ = last.firstRow + rowsBefore + counted;
  lastRowStart_ = lastRowStart;

  if (thenBreak) {
    Line next;
    next.block = static_cast<std::uint32_t>(blocks_.size() - 1);
    next.offset = static_cast<std::uint32_t>(blocks_.back().size);
    next.firstRow = static_cast<std::uint32_t>(rowCount_);
    next.start = length_;
    lines_.push_back(next);
    ++rowCount_;
    lastRowStart_ = 0;
  }
}

void WrappedText::append(std::u16string_view text) {
  if (text.empty()) return;
  // A CR at the end of the last append and an LF at the start of this one make a line end.
  Line& last = lines_.back();
  if (text.front() == u'\n' && last.length > 0 && unitsOf(last)[last.length - 1] == u'\r') {
    if (last.block == blocks_.size() - 1 && last.offset + last.length == blocks_.back().size)
      --blocks_.back().size;
    --last.length;
    --length_;
    std::size_t lastRowStart = 0;
    rowCount_ = last.firstRow + rowsOfLine(last, lastRowStart);
    lastRowStart_ = lastRowStart;
    extendLastLine({}, true);
    text.remove_prefix(1);
  }
  for (std::size_t end = text.find(kLineEnd); end != std::u16string_view::npos;
       end = text.find(kLineEnd)) {
    extendLastLine(text.substr(0, end), true);
    text.remove_prefix(end + kLineEnd.size());
  }
  extendLastLine(text, false);
}

void WrappedText::replace(std::size_t start, std::size_t end, std::u16string_view text) {
  start = clamp(start);
  end = clamp(end);
  if (end < start) std::swap(start, end);
  if (start == length_) {
    append(text);
    return;
  }
  const std::size_t first = lineOf(start);
  const std::size_t last = lineOf(end);
  const bool lastLineTouched = last + 1 == lines_.size();
  std::u16string joined(line(first).substr(0, start - lines_[first].start));
  joined += text;
  joined += line(last).substr(end - lines_[last].start);

  const std::size_t oldRows =
      (lastLineTouched ? rowCount_ : lines_[last + 1].firstRow) - lines_[first].firstRow;
  const std::size_t oldLength =
      (lastLineTouched ? length_ : lines_[last + 1].start) - lines_[first].start;
  std::vector<Line> made;
  std::size_t row = lines_[first].firstRow;
  std::uint64_t at = lines_[first].start;
  std::u16string_view rest = joined;
  std::size_t lastRowStart = 0;
  for (;;) {
    const std::size_t cut = rest.find(kLineEnd);
    const std::u16string_view units = rest.substr(0, cut);
    const bool lineEnd = cut != std::u16string_view::npos || !lastLineTouched;
    Line made1;
    char16_t* room = roomAtTail(units.size() + (lineEnd ? 2 : 0), made1.block, made1.offset);
    room = std::copy(units.begin(), units.end(), room);
    if (lineEnd) std::copy(kLineEnd.begin(), kLineEnd.end(), room);
    made1.length = static_cast<std::uint32_t>(units.size());
    made1.firstRow = static_cast<std::uint32_t>(row);
    made1.start = at;
    made.push_back(made1);
    // Set before the rows are counted: the widths may be asked for while counting.
    row += rowsOfLine(made.back(), lastRowStart);
    at += units.size() + (lineEnd ? 2 : 0);
    if (cut == std::u16string_view::npos) break;
    rest.remove_prefix(cut + kLineEnd.size());
  }
  const std::size_t newRows = row - lines_[first].firstRow;
  const std::size_t newLength = static_cast<std::size_t>(at - lines_[first].start);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
               lines_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first), made.begin(), made.end());
  // Unsigned arithmetic wraps: adding the difference works either way.
  const std::uint32_t rowShift = static_cast<std::uint32_t>(newRows - oldRows);
  const std::uint64_t startShift = static_cast<std::uint64_t>(newLength - oldLength);
  for (std::size_t i = first + made.size(); i < lines_.size(); ++i) {
    lines_[i].firstRow += rowShift;
    lines_[i].start += startShift;
  }
  rowCount_ = rowCount_ - oldRows + newRows;
  length_ = length_ - oldLength + newLength;
  if (lastLineTouched) lastRowStart_ = lastRowStart;
}

void WrappedText::clear() {
  blocks_.clear();
  lines_.assign(1, Line{});
  length_ = 0;
  rowCount_ = 1;
  lastRowStart_ = 0;
}

void WrappedText::setLayout(UnitWidths* widths, int width) {
  widths_ = widths;
  width_ = width;
  std::size_t row = 0;
  for (Line& line : lines_) {
    line.firstRow = static_cast<std::uint32_t>(row);
    row += rowsOfLine(line, lastRowStart_);
  }
  rowCount_ = row;
}

std::size_t WrappedText::lineOf(std::size_t position) const {
  const auto after =
      std::upper_bound(lines_.begin(), lines_.end(), position,
                       [](std::size_t at, const Line& line) { return at < line.start; });
  return static_cast<std::size_t>(after - lines_.begin()) - 1;
}

std::size_t WrappedText::lineOfRow(std::size_t row) const {
  const auto after =
      std::upper_bound(lines_.begin(), lines_.end(), row,
                       [](std::size_t at, const Line& line) { return at < line.firstRow; });
  return static_cast<std::size_t>(after - lines_.begin()) - 1;
}

std::vector<WrappedText::Row> WrappedText::rowsOf(std::size_t line) const {
  std::vector<Row> rows;
  wrapRows(this->line(line), 0, widths_, width_, [&](std::size_t start, std::size_t length) {
    rows.push_back({start, length});
  });
  return rows;
}

std::size_t WrappedText::rowOf(std::size_t position) const {
  const std::size_t line = lineOf(position);
  const std::size_t column =
      std::min<std::size_t>(position - lines_[line].start, lines_[line].length);
  const std::size_t rowsAfter = line + 1 < lines_.size() ? lines_[line + 1].firstRow : rowCount_;
  if (rowsAfter - lines_[line].firstRow == 1) return lines_[line].firstRow;
  const std::vector<Row> rows = rowsOf(line);
  std::size_t row = 0;
  while (row + 1 < rows.size() && rows[row + 1].start <= column) ++row;
  return lines_[line].firstRow + row;
}

std::size_t WrappedText::rowStart(std::size_t row) const {
  row = std::min(row, rowCount_ - 1);
  const std::size_t line = lineOfRow(row);
  if (row == lines_[line].firstRow) return lines_[line].start;
  return lines_[line].start + rowsOf(line)[row - lines_[line].firstRow].start;
}

std::size_t WrappedText::rowEnd(std::size_t row) const {
  row = std::min(row, rowCount_ - 1);
  const std::size_t line = lineOfRow(row);
  const std::size_t rowsAfter = line + 1 < lines_.size() ? lines_[line + 1].firstRow : rowCount_;
  if (rowsAfter - lines_[line].firstRow == 1) return lines_[line].start + lines_[line].length;
  const Row shown = rowsOf(line)[row - lines_[line].firstRow];
  return lines_[line].start + shown.start + shown.length;
}

std::size_t WrappedText::clamp(std::size_t position) const {
  position = std::min(position, length_);
  const Line& line = lines_[lineOf(position)];
  return std::min<std::size_t>(position, line.start + line.length);
}

std::size_t WrappedText::copyInto(std::size_t start, std::size_t count, char16_t* out) const {
  start = std::min(start, length_);
  count = std::min(count, length_ - start);
  std::size_t copied = 0;
  for (std::size_t line = lineOf(start); copied < count; ++line) {
    const Line& at = lines_[line];
    const std::size_t held = at.length + (line + 1 < lines_.size() ? kLineEnd.size() : 0);
    const std::size_t from = start + copied - at.start;
    const std::size_t take = std::min(held - from, count - copied);
    std::copy_n(unitsOf(at) + from, take, out + copied);
    copied += take;
  }
  return copied;
}

std::u16string WrappedText::copy(std::size_t start, std::size_t end) const {
  if (end < start) std::swap(start, end);
  start = std::min(start, length_);
  std::u16string units(std::min(end, length_) - start, u'\0');
  units.resize(copyInto(start, units.size(), units.data()));
  return units;
}

bool WrappedText::followsInPlace(std::size_t line) const {
  const Line& before = lines_[line - 1];
  const Line& after = lines_[line];
  return after.block == before.block &&
         after.offset == before.offset + before.length + kLineEnd.size();
}

SearchedText::Piece WrappedText::Searched::pieceAt(std::size_t at) const {
  // The run of lines around `at` that lie one after the other in one block, line ends and all:
  // a search then reads a block at a time, not a line at a time.
  std::size_t first = text_.lineOf(at);
  std::size_t last = first;
  while (first > 0 && text_.followsInPlace(first)) --first;
  while (last + 1 < text_.lines_.size() && text_.followsInPlace(last + 1)) ++last;
  const Line& from = text_.lines_[first];
  const Line& to = text_.lines_[last];
  const std::size_t units = static_cast<std::size_t>(to.start - from.start) + to.length +
                            (last + 1 < text_.lines_.size() ? kLineEnd.size() : 0);
  return {from.start, {text_.unitsOf(from), units}};
}

}  // namespace grimlode
