// A folder tree in memory as deep as asked, for the walks that must not use a stack frame per
// level.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/folder_scan.h"

namespace grimlode::testing {

// A chain of folders `depth` levels deep under "C:\\m\\", one "d" in each, every folder holding
// "a.ogf" before its sub-folder and "b.ogf" after it. The level of a folder is told by the length
// of its path, so the tree costs no memory of its own; open() may be called from several threads.
class DeepFolderChain : public FolderLister {
 public:
  static constexpr std::string_view kRoot = "C:\\m\\";
  explicit DeepFolderChain(std::size_t depth) : depth_(depth) {}

  std::unique_ptr<FolderListing> open(const std::string& path) override {
    struct Listing : FolderListing {
      std::vector<FolderEntry> entries;
      std::size_t next_ = 0;
      bool next(FolderEntry& entry) override {
        if (next_ >= entries.size()) return false;
        entry = entries[next_++];
        return true;
      }
    };
    auto listing = std::make_unique<Listing>();
    listing->entries.push_back({"a.ogf", false, false});
    if (levelOf(path) < depth_) listing->entries.push_back({"d", true, false});
    listing->entries.push_back({"b.ogf", false, false});
    ++opened;
    return listing;
  }
  char separator() const override { return '\\'; }
  static std::size_t levelOf(const std::string& path) {
    return (path.size() - kRoot.size()) / 2;  // "d\\" per level
  }
  // Whether the n-th found path (from 0) stands where the walk's order puts it: every "a.ogf"
  // on the way down, every "b.ogf" on the way back up.
  bool isFoundInOrder(std::size_t n, const std::string& path) const {
    const bool down = n <= depth_;
    const std::size_t level = down ? n : 2 * depth_ + 1 - n;
    const std::string name = down ? "a.ogf" : "b.ogf";
    return path.size() == kRoot.size() + 2 * level + name.size() && path.starts_with(kRoot) &&
           path.ends_with(name) && (level == 0 || path.ends_with("d\\" + name));
  }

  std::atomic<std::size_t> opened = 0;

 private:
  std::size_t depth_;
};

}  // namespace grimlode::testing
