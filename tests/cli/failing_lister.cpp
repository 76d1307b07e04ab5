// grimlode-cli with a folder lister that throws: linked in place of the system's (the linker
// then leaves the system lister's object out), so that a test can see how the program ends when
// its walk fails. It throws on every folder but those under a folder named "lists", which it
// lists in name order, and there on a folder named "throws".
#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_services.h"

namespace grimlode {
namespace {

class FailingLister : public FolderLister {
 public:
  std::unique_ptr<FolderListing> open(const std::string& folder) override {
    const std::filesystem::path path(folder);
    if (folder.find("/lists/") == std::string::npos || path.parent_path().filename() == "throws")
      throw std::runtime_error("the lister failed on " + folder);
    auto listing = std::make_unique<NameOrderListing>();
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      listing->entries.push_back(
          {entry.path().filename().string(), entry.is_directory(), entry.is_symlink()});
    }
    std::sort(listing->entries.begin(), listing->entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return listing;
  }
  char separator() const override { return '/'; }

 private:
  struct NameOrderListing : FolderListing {
    std::vector<FolderEntry> entries;
    std::size_t next_ = 0;
    bool next(FolderEntry& entry) override {
      if (next_ >= entries.size()) return false;
      entry = entries[next_++];
      return true;
    }
  };
};

}  // namespace

std::unique_ptr<FolderLister> makeSystemFolderLister() { return std::make_unique<FailingLister>(); }

}  // namespace grimlode
