/*
 * Lists a folder through opendir and readdir, one entry for each call of next. The lister opens
 * the stream and hands it over with the folder text, ended by a slash, so that joining a name to
 * it gives a path. The listing owns the stream and closes it when destroyed.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "platform/file_services.h"
#include "platform/posix/posix_files.h"

namespace grimlode {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

class PosixFolderListing : public FolderListing {
 public:
  PosixFolderListing(DirHandle dir, std::string folder)
      : dir_(std::move(dir)), folder_(std::move(folder)) {}

  bool next(FolderEntry& entry) override {
    const dirent* found = ::readdir(dir_.get());
    if (found == nullptr) return false;
    entry.name = found->d_name;
    entry.isLink = false;
    entry.isFolder = false;
    switch (found->d_type) {
      case DT_DIR:
        entry.isFolder = true;
        break;
      case DT_REG:
        break;
      default:  // a link, or a file system that does not fill d_type: ask the file itself
        describe(entry);
        break;
    }
    return true;
  }

 private:
  // A link is reported as a link, and as a folder when it leads to one.
  void describe(FolderEntry& entry) const {
    const std::string path = folder_ + entry.name;
    struct stat info {};
    // An entry that cannot be examined, for instance one deleted since readdir, keeps both flags
    // false.
    if (::lstat(path.c_str(), &info) != 0) return;
    if (S_ISLNK(info.st_mode)) {
      entry.isLink = true;
      struct stat target {};
      // Unlike lstat, stat follows the link; a broken one fails here and stays a link that is no
      // folder.
      entry.isFolder = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    } else {
      entry.isFolder = S_ISDIR(info.st_mode);
    }
  }

  DirHandle dir_;
  std::string folder_;
};

}  // namespace

std::unique_ptr<FolderListing> PosixFolderLister::open(const std::string& folder) {
  DirHandle dir(::opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return nullptr;
  // The text data becomes data/, while an empty text stays empty and its names resolve against the
  // current folder.
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  return std::make_unique<PosixFolderListing>(std::move(dir), std::move(prefix));
}

std::unique_ptr<FolderLister> makeSystemFolderLister() {
  return std::make_unique<PosixFolderLister>();
}

}  // namespace grimlode
