// The system file services on real files in a temporary folder: POSIX natively, Win32 under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_services.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace grimlode {
namespace {

namespace fs = std::filesystem;

// In C++20 u8string returns char8_t text, so the bytes are copied into the plain string that the
// file services take.
std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// Going through u8string matters on Windows, where a path built from a plain string is read in the
// ANSI code page and a Cyrillic name would come out wrong.
fs::path fromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    // The counter keeps folders apart when two are made within one clock tick; the time stamp
    // makes a clash with another run unlikely.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = fs::temp_directory_path() /
            ("grimlode-real-files-" + std::to_string(stamp) + "-" + std::to_string(++counter));
    fs::create_directories(path_);
  }
  // A copy would remove the folder while the first owner still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    // The overload with an error code reports failure without throwing, since an exception leaving
    // a destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

  fs::path write(const std::string& name, const std::string& bytes) const {
    const fs::path file = path_ / fromUtf8(name);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is returned. Binary mode keeps Windows from turning \n into \r\n.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  fs::path path_;
};

// Makes a single readAt call and trims the buffer to the count it returns. Asking for 8 bytes at
// offset 16 of a 19-byte file gives 3.
std::string readAll(ByteSource& source, std::uint64_t offset, std::size_t n) {
  std::string bytes(n, '\0');
  const std::size_t got = source.readAt(offset, reinterpret_cast<std::uint8_t*>(bytes.data()), n);
  bytes.resize(got);
  return bytes;
}

// A folder counts as not found even though it exists, and so does the empty path. Callers can rely
// on a null source with this outcome.
TEST(RealFileOpener, ReportsNotFoundForNothingThereAndForFolders) {
  TempFolder temp;
  fs::create_directory(temp.path() / "folder");
  auto opener = makeSystemFileOpener();
  const std::string cases[] = {
      "",
      utf8(temp.path() / "missing.ogf"),
      utf8(temp.path() / "no folder" / "missing.ogf"),
      utf8(temp.path() / "folder"),
      utf8(temp.path()),
  };
  for (const std::string& path : cases) {
    const OpenedFile opened = opener->open(path);
    EXPECT_EQ(opened.outcome, OpenOutcome::NotFound) << "path: '" << path << "'";
    EXPECT_EQ(opened.source, nullptr) << "path: '" << path << "'";
  }
}

// An empty file is still a success: it has a source, of size 0, which sets it apart from a missing
// file.
TEST(RealFileOpener, OpensAnEmptyFile) {
  TempFolder temp;
  auto opener = makeSystemFileOpener();
  const OpenedFile opened = opener->open(utf8(temp.write("empty.ogf", "")));
  ASSERT_EQ(opened.outcome, OpenOutcome::Opened);
  ASSERT_NE(opened.source, nullptr);
  EXPECT_EQ(opened.source->size(), 0u);
  EXPECT_EQ(readAll(*opened.source, 0, 16), "");
}

TEST(RealFileOpener, ReadsAtOffsetsAndStopsAtTheEnd) {
  TempFolder temp;
  const std::string content = "0123456789abcdefXYZ";  // 19 bytes
  // A Cyrillic name checks the UTF-8 path all the way to the system call.
  const fs::path file = temp.write("модель.ogf", content);
  auto opener = makeSystemFileOpener();
  const OpenedFile opened = opener->open(utf8(file));
  ASSERT_EQ(opened.outcome, OpenOutcome::Opened);
  ASSERT_NE(opened.source, nullptr);
  EXPECT_EQ(opened.source->size(), content.size());

  struct ReadCase {
    std::uint64_t offset;
    std::size_t n;
    std::string expected;
  };
  // Offset 19 is exactly the end and 1000 lies far past it; both give no bytes rather than an
  // error.
  const ReadCase cases[] = {
      {0, 4, "0123"}, {12, 4, "cdef"}, {16, 8, "XYZ"},  // cut at the end
      {19, 4, ""},    {1000, 4, ""},   {0, 0, ""},     {0, 19, content}, {18, 1, "Z"},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(readAll(*opened.source, c.offset, c.n), c.expected)
        << "offset " << c.offset << ", " << c.n << " bytes";
  }
}

#ifdef _WIN32
TEST(RealFileOpener, ReportsUnreadableForAFileHeldWithoutReadSharing) {
  TempFolder temp;
  const fs::path file = temp.write("held.ogf", "held");
  auto opener = makeSystemFileOpener();
  {
    // A share mode of 0 makes other opens of this file fail until the handle is closed, so the
    // file exists but cannot be read.
    HANDLE holder = ::CreateFileW(file.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const OpenedFile opened = opener->open(utf8(file));
    ::CloseHandle(holder);
    EXPECT_EQ(opened.outcome, OpenOutcome::Unreadable);
    EXPECT_EQ(opened.source, nullptr);
  }
  // Once the holder is gone the same opener succeeds, so an earlier failure must not be
  // remembered.
  EXPECT_EQ(opener->open(utf8(file)).outcome, OpenOutcome::Opened);
}
#else
TEST(RealFileOpener, ReportsUnreadableForAFileWithoutReadPermission) {
  // Permission bits do not stop root from reading, so the open below would succeed and the test
  // would fail for no real reason.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempFolder temp;
  const fs::path file = temp.write("locked.ogf", "locked");
  // Removing a file depends on the folder's permissions, not its own, so the temporary folder can
  // still be cleaned up.
  fs::permissions(file, fs::perms::none);
  auto opener = makeSystemFileOpener();
  const OpenedFile opened = opener->open(utf8(file));
  EXPECT_EQ(opened.outcome, OpenOutcome::Unreadable);
  EXPECT_EQ(opened.source, nullptr);
}
#endif

#ifndef _WIN32
// Something that is not a regular file exists but cannot be opened: no blocking (a FIFO
// without a writer would wait for one), no data, and no "not found".
TEST(RealFileOpener, ReportsUnreadableForFifosSocketsAndDevicesWithoutBlocking) {
  TempFolder temp;
  const std::string fifo = utf8(temp.path() / "pipe.ogf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string socketPath = utf8(temp.path() / "socket.ogf");
  const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socketFd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The system's path field is a small fixed array. The strict comparison leaves room for the
  // ending zero byte, which the zero-initialized address already holds.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  auto opener = makeSystemFileOpener();
  for (const std::string& path :
       {fifo, socketPath, std::string("/dev/null"), std::string("/dev/zero")}) {
    const OpenedFile opened = opener->open(path);
    EXPECT_EQ(opened.outcome, OpenOutcome::Unreadable) << path;
    EXPECT_EQ(opened.source, nullptr) << path;
  }
  ::close(socketFd);
}
#endif

// The defaulted comparison lets whole listings be compared as maps.
struct Listed {
  bool isFolder;
  bool isLink;
  bool operator==(const Listed&) const = default;
};

// Every entry of a listing by name; fails the test when the folder cannot be listed.
std::map<std::string, Listed> listAll(FolderLister& lister, const fs::path& folder) {
  // Sorting by name makes the comparison independent of the order in which the system lists
  // entries.
  std::map<std::string, Listed> entries;
  auto listing = lister.open(utf8(folder) + lister.separator());
  // ASSERT_NE returns without a value and cannot be used here, so the check records the failure
  // and the next line leaves early.
  EXPECT_NE(listing, nullptr) << utf8(folder);
  if (!listing) return entries;
  FolderEntry entry;
  while (listing->next(entry)) entries[entry.name] = {entry.isFolder, entry.isLink};
  return entries;
}

TEST(RealFolderLister, UsesTheSystemSeparator) {
  auto lister = makeSystemFolderLister();
#ifdef _WIN32
  EXPECT_EQ(lister->separator(), '\\');
#else
  EXPECT_EQ(lister->separator(), '/');
#endif
}

// The lister passes on "." and "..", both as folders, so code that walks down a tree has to skip
// them itself or it would never end.
TEST(RealFolderLister, ListsAnEmptyFolderAsItsDotEntries) {
  TempFolder temp;
  auto lister = makeSystemFolderLister();
  const auto entries = listAll(*lister, temp.path());
  EXPECT_EQ(entries, (std::map<std::string, Listed>{{".", {true, false}}, {"..", {true, false}}}));
}

// Hidden entries are listed like the rest: a leading dot on POSIX, the hidden and system
// attributes on Windows. The Cyrillic name must come back as the same UTF-8 text.
TEST(RealFolderLister, ListsFilesFoldersAndHiddenEntries) {
  TempFolder temp;
  temp.write("a.ogf", "a");
  temp.write(".hidden.ogf", "h");
  temp.write("модель.OGF", "m");
  fs::create_directory(temp.path() / "sub");
  const fs::path hidden = temp.write("hidden-system.ogf", "s");
#ifdef _WIN32
  ASSERT_TRUE(::SetFileAttributesW(hidden.wstring().c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
#endif
  auto lister = makeSystemFolderLister();
  const auto entries = listAll(*lister, temp.path());
  const std::map<std::string, Listed> expected = {
      {".", {true, false}},
      {"..", {true, false}},
      {"a.ogf", {false, false}},
      {".hidden.ogf", {false, false}},
      {"модель.OGF", {false, false}},
      {"sub", {true, false}},
      {"hidden-system.ogf", {false, false}},
  };
  EXPECT_EQ(entries, expected);
}

TEST(RealFolderLister, ReportsLinksToFoldersAndFiles) {
  TempFolder temp;
  fs::create_directory(temp.path() / "target");
  const fs::path file = temp.write("target.ogf", "t");
  std::error_code folderLinkError;
  std::error_code fileLinkError;
  // Windows has separate kinds of link for folders and files, hence the two calls. Creating links
  // may be refused there, so errors are collected instead of thrown.
  fs::create_directory_symlink(temp.path() / "target", temp.path() / "folder-link",
                               folderLinkError);
  fs::create_symlink(file, temp.path() / "file-link.ogf", fileLinkError);
  // Skips when neither link could be made; with one of them, the checks below still cover that
  // one.
  if (folderLinkError && fileLinkError) {
    GTEST_SKIP() << "no symbolic links here: " << folderLinkError.message();
  }
  auto lister = makeSystemFolderLister();
  const auto entries = listAll(*lister, temp.path());
  if (!folderLinkError) {
    ASSERT_TRUE(entries.contains("folder-link"));
    // The folder flag describes the link's target, while the link flag describes the entry itself.
    // Both are needed to tell a linked folder from a real one.
    EXPECT_EQ(entries.at("folder-link"), (Listed{true, true}));
  }
  if (!fileLinkError) {
    ASSERT_TRUE(entries.contains("file-link.ogf"));
    EXPECT_EQ(entries.at("file-link.ogf"), (Listed{false, true}));
  }
  EXPECT_EQ(entries.at("target"), (Listed{true, false}));
}

// Null stands for a missing folder, a missing parent and a plain file alike, while an empty folder
// gives a listing with its dot entries.
TEST(RealFolderLister, ReturnsNullForAFolderThatCannotBeListed) {
  TempFolder temp;
  const fs::path file = temp.write("plain.ogf", "p");
  auto lister = makeSystemFolderLister();
  const std::string separator(1, lister->separator());
  EXPECT_EQ(lister->open(utf8(temp.path() / "missing") + separator), nullptr);
  EXPECT_EQ(lister->open(utf8(temp.path() / "missing" / "deeper") + separator), nullptr);
  EXPECT_EQ(lister->open(utf8(file) + separator), nullptr);
}

}  // namespace
}  // namespace grimlode
