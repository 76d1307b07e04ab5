// A folder tree in memory that may be listed from several threads at once, and a record of how
// often each folder was listed. Folders that are not in the map cannot be listed.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/folder_scan.h"

namespace grimlode::testing {

class MemoryFolders : public FolderLister {
 public:
  std::map<std::string, std::vector<FolderEntry>> folders;
  std::string throwingFolder;  // listing it throws std::runtime_error

  std::unique_ptr<FolderListing> open(const std::string& folder) override {
    {
      std::lock_guard lock(mutex_);
      ++opens_[folder];
    }
    if (folder == throwingFolder) throw std::runtime_error("lister failed on " + folder);
    const auto it = folders.find(folder);
    if (it == folders.end()) return nullptr;
    struct Listing : FolderListing {
      const std::vector<FolderEntry>* entries;
      std::size_t next_ = 0;
      bool next(FolderEntry& entry) override {
        if (next_ >= entries->size()) return false;
        entry = (*entries)[next_++];
        return true;
      }
    };
    auto listing = std::make_unique<Listing>();
    listing->entries = &it->second;
    return listing;
  }
  char separator() const override { return '\\'; }

  // How often each folder was listed.
  std::map<std::string, int> opens() {
    std::lock_guard lock(mutex_);
    return opens_;
  }
  void forgetOpens() {
    std::lock_guard lock(mutex_);
    opens_.clear();
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> opens_;
};

}  // namespace grimlode::testing
