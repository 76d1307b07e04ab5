// The folder walk that finds the OGF files: depth first, names beginning with a dot skipped,
// folders descended at once, file names matched against a mask on their ASCII-lower-cased form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace grimlode {

struct FolderEntry {
  std::string name;  // UTF-8, as the system gives it
  bool isFolder = false;
  bool isLink = false;  // a name for another place: a symbolic link, junction or mount point
};

// Whether a folder that is a reparse point with this tag is a name for another place, which the
// walk does not follow: the tags with the name-surrogate bit (symbolic links, junctions and
// mount points). The others (a cloud client's placeholders, deduplicated or compressed
// folders, any tag not known here) hold their own entries and are walked like any folder.
// The reserved tags 0 and 1, which no file system stores, are what a system that does not tell
// the tag reports (Wine for its links): such a folder is taken for a link, as before tags were
// read.
bool reparseTagIsFolderLink(std::uint32_t tag);

// One open listing of a folder; closes itself when destroyed.
class FolderListing {
 public:
  virtual ~FolderListing() = default;
  // The next entry in the system's order, or false at the end.
  virtual bool next(FolderEntry& entry) = 0;
};

class FolderLister {
 public:
  virtual ~FolderLister() = default;
  // Lists every entry of folder (which ends with the separator), hidden and system ones
  // included; null when the folder cannot be listed.
  virtual std::unique_ptr<FolderListing> open(const std::string& folder) = 0;
  // The path separator that paths of this file system use.
  virtual char separator() const = 0;
};

inline constexpr std::string_view kOgfMask = "*.ogf";

// Mask language: "*" any run of characters, "?" any one character, "#" one decimal digit,
// every other character itself. Bytes are compared as they are.
bool matchesMask(std::string_view name, std::string_view mask);
std::string asciiLower(std::string_view text);

// What the walk does with one listed entry: names beginning with a dot (".", ".." among them)
// and folder links are passed over, other folders are descended, and files whose ASCII-lower-
// cased name matches lowerMask are found.
enum class EntryRole { Skipped, Folder, Found };
EntryRole entryRole(const FolderEntry& entry, std::string_view lowerMask);

struct ScanCallbacks {
  std::function<void(const std::string& path)> found;
  // A folder that could not be listed (the walk goes on); optional.
  std::function<void(const std::string& folder)> unreadableFolder;
};

// Walks folderText and every sub-folder. Returns nothing (and finds nothing) for an empty
// text; otherwise the number of files found. The separator is appended to the text when it
// does not end with one, and paths are built from that text unchanged. Folder links are not
// followed, so a link back to an ancestor cannot make the walk endless.
std::optional<std::size_t> scanFolder(FolderLister& lister, std::string_view folderText,
                                      const ScanCallbacks& callbacks,
                                      std::string_view mask = kOgfMask);

// The file name of a path without folder and without extension: the text after the last
// backslash or colon, cut at its last dot. Empty for an empty path.
std::string fileNameWithoutExtension(std::string_view path);

}  // namespace grimlode
