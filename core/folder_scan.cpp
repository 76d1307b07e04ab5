#include "core/folder_scan.h"

#include <utility>
#include <vector>

namespace grimlode {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One folder being listed: its open listing and the length of its path (ending with the
// separator) in the walk's path.
struct OpenFolder {
  std::unique_ptr<FolderListing> listing;
  std::size_t pathLength = 0;
};

// Depth first with a stack of open listings instead of recursion, so that the depth of a tree
// costs heap, not the worker's stack: a sub-folder is listed at once, where it stands among its
// parent's entries. One path string grows and shrinks with the walk, so a deep tree costs memory
// in proportion to its depth, not to its square.
void walk(FolderLister& lister, std::string path, std::string_view mask,
          const ScanCallbacks& callbacks, std::size_t& count) {
  std::vector<OpenFolder> open;
  const auto enter = [&] {
    if (auto listing = lister.open(path)) {
      open.push_back({std::move(listing), path.size()});
    } else if (callbacks.unreadableFolder) {
      callbacks.unreadableFolder(path);
    }
  };
  enter();
  FolderEntry entry;
  while (!open.empty()) {
    OpenFolder& folder = open.back();
    path.resize(folder.pathLength);
    if (!folder.listing->next(entry)) {
      open.pop_back();
      continue;
    }
    switch (entryRole(entry, mask)) {
      case EntryRole::Skipped:
        break;
      case EntryRole::Folder:
        path += entry.name;
        path += lister.separator();
        enter();
        break;
      case EntryRole::Found:
        ++count;
        if (callbacks.found) callbacks.found(path + entry.name);
        break;
    }
  }
}

}  // namespace

bool reparseTagIsFolderLink(std::uint32_t tag) {
  constexpr std::uint32_t kNameSurrogateBit = 0x20000000;
  constexpr std::uint32_t kLastReservedTag = 1;
  // The symbolic link tag 0xA000000C carries the bit; tags 0 and 1 do not, hence their own test.
  return tag <= kLastReservedTag || (tag & kNameSurrogateBit) != 0;
}

EntryRole entryRole(const FolderEntry& entry, std::string_view lowerMask) {
  // Skips "." and "..", and every file and folder whose name begins with a dot.
  if (entry.name.empty() || entry.name.front() == '.') return EntryRole::Skipped;
  // Links are not followed: a link back to an ancestor would never end.
  if (entry.isFolder) return entry.isLink ? EntryRole::Skipped : EntryRole::Folder;
  return matchesMask(asciiLower(entry.name), lowerMask) ? EntryRole::Found : EntryRole::Skipped;
}

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool matchesMask(std::string_view name, std::string_view mask) {
  // Iterative wildcard match with one backtrack point for the last "*": linear in practice
  // and never recursive, whatever the name.
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || (mask[m] == '#' && isDigit(name[n])) ||
                                   (mask[m] != '#' && mask[m] == name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      // The last star takes one more character and matching restarts behind it. With *.ogf and
      // a.b.ogf, the dot at 1 matches but b fails against o, so the retry moves on from 2 and
      // succeeds from the dot at 3.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::optional<std::size_t> scanFolder(FolderLister& lister, std::string_view folderText,
                                      const ScanCallbacks& callbacks, std::string_view mask) {
  if (folderText.empty()) return std::nullopt;
  const std::string lowerMask = asciiLower(mask);
  std::string folder(folderText);
  if (folder.back() != lister.separator()) folder += lister.separator();
  std::size_t count = 0;
  walk(lister, std::move(folder), lowerMask, callbacks, count);
  return count;
}

std::string fileNameWithoutExtension(std::string_view path) {
  // C:\m\a.b.ogf gives a.b and .ogf gives an empty name; a forward slash does not cut.
  const std::size_t cut = path.find_last_of("\\:");
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

}  // namespace grimlode
