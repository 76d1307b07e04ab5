// A fresh, empty temporary folder that serves as the program's current directory; removed again,
// read-only files included, when the owner goes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace grimlode::gui_test {

class WorkFolder {
 public:
  WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  ~WorkFolder();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::wstring_view name) const { return path_ / name; }

  // Writes `bytes` exactly to the file `name` (relative to the folder).
  void writeFile(std::wstring_view name, std::string_view bytes) const;
  // The file's bytes, or nothing when it does not exist or is not a file.
  std::optional<std::string> readFile(std::wstring_view name) const;
  void makeFolder(std::wstring_view name) const;
  void makeReadOnly(std::wstring_view name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace grimlode::gui_test
