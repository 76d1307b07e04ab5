// The lines of a small text file kept in memory: loaded at start, saved at the close ("SAV.TXT").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grimlode {

class SavedLinesFile {
 public:
  explicit SavedLinesFile(std::string fileName) : fileName_(std::move(fileName)) {}

  // Replaces the lines with those of the file; does nothing when no such file exists, when the
  // name is a folder or when the file cannot be read.
  void load();
  // Creates or replaces the file with every line followed by CR LF, whole or not at all: written
  // as "<name>.new" beside it, then moved over it. Skipped silently, the old file kept, when
  // the file cannot be replaced (held open by another program, read-only, a folder).
  void save() const;
  // Replaces the lines with the lines of the text.
  void setText(std::string_view text);

  std::optional<std::string> line(std::size_t index) const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::string fileName_;
  std::vector<std::string> lines_;
};

}  // namespace grimlode
