#include "core/long_path.h"

#include <algorithm>
#include <vector>

namespace grimlode {
namespace {

constexpr std::string_view kLongPrefix = "\\\\?\\";
constexpr std::string_view kSystemPrefix = "\\??\\";

// How a text with backslashes only names its place, as the system parses it.
enum class PathKind {
  Relative,       // "a\b": from the current directory
  RootRelative,   // "\a": from the root of the current directory's drive or share
  DriveRelative,  // "C:a": from that drive's current directory
  DriveAbsolute,  // "C:\a"
  Share,          // "\\server\share\a"
  Device,         // "\\.\C:\a", "\\?\C:\a"
};

PathKind kindOf(std::string_view text) {
  if (text.starts_with("\\\\")) {
    const bool device = text.size() >= 4 && (text[2] == '.' || text[2] == '?') && text[3] == '\\';
    return device ? PathKind::Device : PathKind::Share;
  }
  if (text.starts_with('\\')) return PathKind::RootRelative;
  if (text.size() >= 2 && text[1] == ':') {
    return text.size() >= 3 && text[2] == '\\' ? PathKind::DriveAbsolute : PathKind::DriveRelative;
  }
  return PathKind::Relative;
}

bool isAbsolute(PathKind kind) {
  return kind == PathKind::DriveAbsolute || kind == PathKind::Share || kind == PathKind::Device;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// An absolute text split into its elements, the first `rootCount` of which (the drive, the
// server and share, the device) ".." never removes.
struct AbsolutePath {
  std::string_view prefix;  // of the long form
  std::vector<std::string_view> elements;
  std::size_t rootCount = 0;
};

AbsolutePath split(std::string_view text, PathKind kind) {
  AbsolutePath path;
  std::string_view rest = text;
  if (kind == PathKind::DriveAbsolute) {
    path.prefix = kLongPrefix;
    path.rootCount = 1;
  } else if (kind == PathKind::Share) {
    path.prefix = "\\\\?\\UNC\\";
    path.rootCount = 2;
    rest.remove_prefix(2);
  } else {
    path.prefix = kLongPrefix;
    path.rootCount = 1;
    rest.remove_prefix(4);
  }
  std::size_t start = 0;
  while (start <= rest.size()) {
    const std::size_t end = std::min(rest.find('\\', start), rest.size());
    if (end > start) path.elements.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  // A device path to a share: "\\.\UNC\server\share\...".
  if (kind == PathKind::Device && !path.elements.empty() &&
      equalsIgnoringAsciiCase(path.elements.front(), "UNC")) {
    path.rootCount = 3;
  }
  return path;
}

// The root of an absolute text, without a trailing separator: "C:", "\\server\share",
// "\\?\C:".
std::string rootOf(std::string_view text, PathKind kind) {
  const AbsolutePath path = split(text, kind);
  std::string root = kind == PathKind::DriveAbsolute ? ""
                     : kind == PathKind::Share       ? "\\\\"
                                                     : std::string(text.substr(0, 4));
  for (std::size_t i = 0; i < std::min(path.rootCount, path.elements.size()); ++i) {
    if (i > 0) root += '\\';
    root += path.elements[i];
  }
  return root;
}

std::string literalForm(std::string_view text, PathKind kind) {
  const AbsolutePath path = split(text, kind);
  std::vector<std::string_view> kept;
  for (std::size_t i = 0; i < path.elements.size(); ++i) {
    const std::string_view element = path.elements[i];
    if (i >= path.rootCount && element == ".") continue;
    if (i >= path.rootCount && element == "..") {
      if (kept.size() > path.rootCount) kept.pop_back();
      continue;
    }
    kept.push_back(element);
  }
  std::string form(path.prefix);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) form += '\\';
    form += kept[i];
  }
  // "\\?\C:" names the volume itself; its root folder is "\\?\C:\".
  const bool driveRoot = kind == PathKind::DriveAbsolute && kept.size() == 1;
  if (driveRoot || text.ends_with('\\')) form += '\\';
  return form;
}

}  // namespace

std::string longPathForm(std::string_view path, const PathBaseLookup& baseOf) {
  if (path.empty() || path.starts_with(kLongPrefix) || path.starts_with(kSystemPrefix)) {
    return std::string(path);
  }
  std::string text(path);
  std::replace(text.begin(), text.end(), '/', '\\');
  PathKind kind = kindOf(text);
  if (!isAbsolute(kind)) {
    std::string base =
        baseOf ? baseOf(kind == PathKind::DriveRelative ? text.substr(0, 2) : "") : std::string();
    std::replace(base.begin(), base.end(), '/', '\\');
    const PathKind baseKind = kindOf(base);
    if (!isAbsolute(baseKind)) return std::string(path);
    if (kind == PathKind::RootRelative) {
      text = rootOf(base, baseKind) + text;
    } else {
      const std::string_view rest =
          std::string_view(text).substr(kind == PathKind::DriveRelative ? 2 : 0);
      text = rest.empty() ? base : base + '\\' + std::string(rest);
    }
    kind = baseKind;
  }
  return literalForm(text, kind);
}

}  // namespace grimlode
