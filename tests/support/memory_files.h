// In-memory file services for tests: files, folders that cannot be opened as files, files that
// exist but cannot be opened, and a record of the "File name not found!" notices.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/file_access.h"

namespace grimlode::testing {

// Answers opens from what the test has registered by exact path. Each opened file gets a
// MemorySource with its own copy of the bytes, so a later add or remove does not change a source
// already handed out. Nothing here locks, so use from several threads needs a guard outside.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
    if (offset >= bytes_.size()) return 0;
    // The offset is below the size here, so the subtraction cannot wrap: with 10 bytes, offset 8
    // and n 5, 2 are copied.
    const std::size_t count = std::min<std::uint64_t>(n, bytes_.size() - offset);
    std::memcpy(out, bytes_.data() + offset, count);
    return count;
  }

 private:
  std::string bytes_;
};

class MemoryFiles : public FileOpener {
 public:
  void add(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }
  void addFolder(const std::string& path) { folders_.insert(path); }
  void addUnreadable(const std::string& path) { unreadable_.insert(path); }
  void remove(const std::string& path) { files_.erase(path); }
  bool holds(const std::string& path) const { return files_.count(path) != 0; }

  OpenedFile open(const std::string& path) override {
    ++opens;
    OpenedFile result;
    // Tested first, so a path also given to add still reports Unreadable.
    if (unreadable_.count(path)) {
      result.outcome = OpenOutcome::Unreadable;
    } else if (auto it = files_.find(path); it != files_.end()) {
      result.outcome = OpenOutcome::Opened;
      result.source = std::make_unique<MemorySource>(it->second);
    }
    // A path that matched neither branch keeps the outcome OpenedFile starts with.
    return result;
  }

  int opens = 0;

 private:
  std::map<std::string, std::string> files_;
  std::set<std::string> folders_;
  std::set<std::string> unreadable_;
};

class RecordedNotices : public FileNotices {
 public:
  void fileNameNotFound(const std::string& path) override { paths.push_back(path); }
  std::vector<std::string> paths;
};

}  // namespace grimlode::testing
