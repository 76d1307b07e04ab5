// The system file services on real files in a temporary folder: POSIX natively, Win32 under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/file_services.h"
#include "tests/support/path_text.h"
#include "tests/support/unprivileged_user.h"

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

using testing::utf8;

// Text handed over as char8_t is UTF-8 by definition, whereas a path built from plain char text is
// read in the platform's native narrow encoding, which need not be UTF-8 and could garble a
// Cyrillic name.
fs::path fromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    // Shared by the whole process: two folders made within one clock tick still differ by their
    // number, while the clock stamp tells apart the folders of separate runs.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = fs::temp_directory_path() /
            ("grimlode-real-files-" + std::to_string(stamp) + "-" + std::to_string(++counter));
    fs::create_directories(path_);
  }
  // One owner per folder: a copy's destructor would delete the files while the other object still
  // uses them.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    // The overload with an error code does not throw, which matters in a destructor, where an
    // escaping exception would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

  // The name is UTF-8 and may lead into a sub-folder, as "models/a.ogf" does, but that folder must
  // exist already because a stream creates none. Binary mode keeps line ends as given. The unnamed
  // stream closes at the end of its statement, so the bytes are written out before the path is
  // returned.
  fs::path write(const std::string& name, const std::string& bytes) const {
    const fs::path file = path_ / fromUtf8(name);
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  fs::path path_;
};

// Asks for n bytes and cuts the text to the count readAt returned, so a read that meets the end
// shows as a shorter string: 8 bytes asked at offset 16 of a 19-byte file give 3.
std::string readAll(ByteSource& source, std::uint64_t offset, std::size_t n) {
  std::string bytes(n, '\0');
  const std::size_t got = source.readAt(offset, reinterpret_cast<std::uint8_t*>(bytes.data()), n);
  bytes.resize(got);
  return bytes;
}

#ifdef _WIN32
// A missing path yields INVALID_FILE_ATTRIBUTES, which has all bits set and would pass both flag
// tests, so it is ruled out first.
bool isFolderLink(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.wstring().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The Unix name Wine gives a Windows path (which need not exist); empty outside Wine.
std::wstring unixNameOf(const fs::path& path) {
  using UnixFileName = char*(CDECL*)(const wchar_t*);
  // Looked up at run time because Windows' own kernel32 has no such function; outside Wine the
  // pointer is null and the result stays empty.
  const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  // The returned name lives on the process heap, so it is copied into a wide string before being
  // freed.
  char* name = unixFileName != nullptr ? unixFileName(path.wstring().c_str()) : nullptr;
  if (name == nullptr) return {};
  std::wstring wide = fs::path(name).wstring();
  ::HeapFree(::GetProcessHeap(), 0, name);
  return wide;
}

// Starts a Unix program from Wine and waits up to 5 s until `done` holds: Wine hands back no
// handle of a Unix process to wait on.
bool runUnixProgram(const wchar_t* program, std::wstring commandLine,
                    const std::function<bool()>& done) {
  // Zeroed but for its size, which CreateProcessW requires in cb.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line's buffer, so it gets this function's own copy
  // of the text and not a literal.
  if (!::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return false;
  }
  // Either handle may be null even after a successful start, so each is checked before it is
  // closed.
  if (process.hThread != nullptr) ::CloseHandle(process.hThread);
  if (process.hProcess != nullptr) ::CloseHandle(process.hProcess);
  // 500 sleeps of 10 ms make the 5 s. The condition is tested before each sleep, so one that
  // already holds costs no wait, and the call after the loop also counts a change during the last
  // sleep.
  for (int step = 0; step < 500 && !done(); ++step) ::Sleep(10);
  return done();
}
#endif

// A symbolic link to a folder while the owner lives; removing it removes the link alone.
class FolderLink {
 public:
  // A link that could not be made raises no error here; a test has to ask made() before relying on
  // it.
  FolderLink(const fs::path& link, const fs::path& target) : link_(link) {
#ifdef _WIN32
    // Wine makes no link through CreateSymbolicLinkW (it reports success all the same); a link
    // made on the Unix side shows there as a folder that is a reparse point, as a Windows
    // folder link does.
    unixLink_ = unixNameOf(link);
    // Both names are quoted so that a space in the temporary folder's path does not split them
    // into separate arguments.
    runUnixProgram(L"Z:\\bin\\ln", L"ln -s \"" + unixNameOf(target) + L"\" \"" + unixLink_ + L"\"",
                   [&] { return made(); });
#else
    std::error_code ignored;
    fs::create_directory_symlink(target, link, ignored);
#endif
  }
  FolderLink(const FolderLink&) = delete;
  FolderLink& operator=(const FolderLink&) = delete;
  ~FolderLink() {
#ifdef _WIN32
    // Wine's RemoveDirectoryW on such a link removes the folder it points to as well.
    if (made()) {
      // Waits until the link's own path is gone, so that whatever removes the surrounding folder
      // next does not meet the link still standing.
      runUnixProgram(L"Z:\\bin\\rm", L"rm \"" + unixLink_ + L"\"", [&] {
        return ::GetFileAttributesW(link_.wstring().c_str()) == INVALID_FILE_ATTRIBUTES;
      });
    }
#else
    // fs::remove does not follow a symbolic link, so the target and its files stay.
    std::error_code ignored;
    fs::remove(link_, ignored);
#endif
  }

  bool made() const {
#ifdef _WIN32
    return isFolderLink(link_);
#else
    // is_symlink looks at the link itself, so this holds whether or not the target still exists.
    return fs::is_symlink(link_);
#endif
  }

 private:
  fs::path link_;
#ifdef _WIN32
  std::wstring unixLink_;
#endif
};

TEST(RealFileOpener, ReportsNotFoundForNothingThereAndForFolders) {
  TempFolder temp;
  fs::create_directory(temp.path() / "folder");
  auto opener = makeSystemFileOpener();
  // Empty text, a missing file, a missing parent and two existing folders: a folder counts as not
  // found, unlike the pipes and devices further down, which count as unreadable.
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

TEST(RealFileOpener, OpensAnEmptyFile) {
  TempFolder temp;
  auto opener = makeSystemFileOpener();
  const OpenedFile opened = opener->open(utf8(temp.write("empty.ogf", "")));
  ASSERT_EQ(opened.outcome, OpenOutcome::Opened);
  // Emptiness is no failure: there is a source, its size is 0, and reading from it gives no bytes.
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
  // The content's offsets run from 0 to 18. Offset 16 with 8 bytes asked leaves "XYZ", 18 is the
  // last byte, and 19 and 1000 lie past the end, where a read gives nothing.
  const ReadCase cases[] = {
      {0, 4, "0123"}, {12, 4, "cdef"}, {16, 8, "XYZ"},  // cut at the end
      {19, 4, ""},    {1000, 4, ""},   {0, 0, ""},     {0, 19, content}, {18, 1, "Z"},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(readAll(*opened.source, c.offset, c.n), c.expected)
        << "offset " << c.offset << ", " << c.n << " bytes";
  }
}

// A scan reads most files by their head alone: the same outcome, bytes and size as an open
// and reads give, whatever the file.
TEST(RealFileOpener, ReadHeadGivesWhatAnOpenAndReadsGive) {
  TempFolder temp;
  fs::create_directory(temp.path() / "folder");
  const std::string head4k(4096, 'h');
  struct Case {
    std::string path;
    std::size_t headBytes;
  };
  const std::vector<Case> cases = {
      {"", 16},
      {utf8(temp.path() / "missing.ogf"), 16},
      {utf8(temp.path() / "folder"), 16},
      {utf8(temp.write("empty.ogf", "")), 16},
      {utf8(temp.write("модель.ogf", "0123456789abcdefXYZ")), 16},  // longer than the head
      {utf8(temp.write("short.ogf", "0123456789")), 16},
      {utf8(temp.write("exact.ogf", "0123456789abcdef")), 16},
      {utf8(temp.write("page.ogf", head4k)), 4096},
      {utf8(temp.write("page-and-more.ogf", head4k + "tail")), 4096},
      {utf8(temp.path() / "folder" / "missing.ogf"), 16},
  };
  auto opener = makeSystemFileOpener();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // No test file contains the byte 0xEE, so bytes counted as read but never filled in would show
    // up in the comparison.
    std::vector<std::uint8_t> head(c.headBytes, 0xEE);
    const HeadRead read = opener->readHead(c.path, head);
    const OpenedFile opened = opener->open(c.path);
    ASSERT_EQ(read.outcome, opened.outcome);
    // Without an opened file there is no source to compare with; equal outcomes are all that is
    // asked of the missing files and the folder.
    if (opened.outcome != OpenOutcome::Opened) continue;
    // The size is that of the whole file, not of the head: the 19-byte file reports 19 though only
    // 16 bytes fit.
    EXPECT_EQ(read.size, opened.source->size());
    EXPECT_EQ(std::string(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(read.bytes)),
              readAll(*opened.source, 0, c.headBytes));
  }
}

// Files are opened relative to handles of their folders: a folder made anew at the same path
// (a copy replaced, a folder restored) is what the next scan's opener finds, on any thread.
TEST(RealFileOpener, AFolderMadeAnewAtItsPathIsWhatTheNextOpenerReads) {
  TempFolder temp;
  fs::create_directory(temp.path() / "models");
  const std::string path = utf8(temp.write("models/a.ogf", "old bytes"));
  const auto headOf = [&](FileOpener& opener) {
    std::vector<std::uint8_t> head(64);
    const HeadRead read = opener.readHead(path, head);
    return std::string(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(read.bytes));
  };
  auto first = makeSystemFileOpener();
  EXPECT_EQ(headOf(*first), "old bytes");
  // Renaming keeps the old folder and its file alive, so a handle kept from before would still
  // read "old bytes" without any error. The first opener also still exists while the next one is
  // made.
  fs::rename(temp.path() / "models", temp.path() / "models.old");
  fs::create_directory(temp.path() / "models");
  temp.write("models/a.ogf", "new bytes");

  auto next = makeSystemFileOpener();
  EXPECT_EQ(headOf(*next), "new bytes");
  std::string onAnotherThread;
  // The thread is joined before its result is read, so the string needs no lock.
  std::thread([&] { onAnotherThread = headOf(*next); }).join();
  EXPECT_EQ(onAnotherThread, "new bytes");
  EXPECT_EQ(next->open(path).outcome, OpenOutcome::Opened);
}

#ifdef _WIN32
TEST(RealFileOpener, ReportsUnreadableForAFileHeldWithoutReadSharing) {
  TempFolder temp;
  const fs::path file = temp.write("held.ogf", "held");
  auto opener = makeSystemFileOpener();
  {
    // A share mode of 0 refuses other opens of the file until this handle is closed.
    HANDLE holder = ::CreateFileW(file.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const OpenedFile opened = opener->open(utf8(file));
    ::CloseHandle(holder);
    EXPECT_EQ(opened.outcome, OpenOutcome::Unreadable);
    EXPECT_EQ(opened.source, nullptr);
  }
  // The same opener succeeds once the holder is gone, so the earlier refusal came from the hold
  // and was not remembered.
  EXPECT_EQ(opener->open(utf8(file)).outcome, OpenOutcome::Opened);
}
#else
TEST(RealFileOpener, ReportsUnreadableForAFileWithoutReadPermission) {
  TempFolder temp;
  // Another user needs the execute right to pass through the folder. Without it the open would
  // fail at the folder, and the file's own permissions would go untested.
  fs::permissions(temp.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const std::string file = utf8(temp.write("locked.ogf", "locked"));
  fs::permissions(file, fs::perms::none);
  // Root may read a file whatever its mode, so the check has to run as an ordinary user; the
  // lambda reports its verdict as a bool.
  testing::asUnprivilegedUser([&] {
    const OpenedFile opened = makeSystemFileOpener()->open(file);
    return opened.outcome == OpenOutcome::Unreadable && opened.source == nullptr;
  });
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
  // sun_path is a short fixed array. Requiring strictly less than its size leaves at least one
  // zero byte of the cleared structure to end the path.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  auto opener = makeSystemFileOpener();
  // The devices would mislead if opened: /dev/null reads like an empty file, and /dev/zero never
  // ends.
  for (const std::string& path :
       {fifo, socketPath, std::string("/dev/null"), std::string("/dev/zero")}) {
    const OpenedFile opened = opener->open(path);
    EXPECT_EQ(opened.outcome, OpenOutcome::Unreadable) << path;
    EXPECT_EQ(opened.source, nullptr) << path;
    std::vector<std::uint8_t> head(16);
    EXPECT_EQ(opener->readHead(path, head).outcome, OpenOutcome::Unreadable) << path;
  }
  ::close(socketFd);
}
#endif

struct Listed {
  bool isFolder;
  bool isLink;
  // Lets whole maps of entries be compared in one expectation.
  bool operator==(const Listed&) const = default;
};

// Every entry of a listing by name; fails the test when the folder cannot be listed.
std::map<std::string, Listed> listAll(FolderLister& lister, const fs::path& folder) {
  // Keyed by name, so the order in which the system lists entries does not matter; a name listed
  // twice would show only once.
  std::map<std::string, Listed> entries;
  auto listing = lister.open(utf8(folder) + lister.separator());
  // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
  // and an empty map returned below.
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

TEST(RealFolderLister, ListsAnEmptyFolderAsItsDotEntries) {
  TempFolder temp;
  auto lister = makeSystemFolderLister();
  const auto entries = listAll(*lister, temp.path());
  // The lister passes on "." and ".." like other entries, so a caller that descends into folders
  // must skip them itself.
  EXPECT_EQ(entries, (std::map<std::string, Listed>{{".", {true, false}}, {"..", {true, false}}}));
}

TEST(RealFolderLister, ListsFilesFoldersAndHiddenEntries) {
  TempFolder temp;
  temp.write("a.ogf", "a");
  temp.write(".hidden.ogf", "h");
  temp.write("модель.OGF", "m");
  fs::create_directory(temp.path() / "sub");
  const fs::path hidden = temp.write("hidden-system.ogf", "s");
#ifdef _WIN32
  // Only Windows has these attributes; elsewhere the file stays plain, and the expected entries
  // are the same for both.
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

TEST(RealFolderLister, ReportsLinksToFoldersAsLinkedFolders) {
  TempFolder temp;
  fs::create_directory(temp.path() / "target");
  // Declared after the temporary folder and so destroyed before it: the link is gone by the time
  // the tree is removed.
  const FolderLink link(temp.path() / "folder-link", temp.path() / "target");
  ASSERT_TRUE(link.made()) << "no link at " << utf8(temp.path() / "folder-link");
  auto lister = makeSystemFolderLister();
  const auto entries = listAll(*lister, temp.path());
  ASSERT_TRUE(entries.contains("folder-link"));
  EXPECT_EQ(entries.at("folder-link"), (Listed{true, true}));
  EXPECT_EQ(entries.at("target"), (Listed{true, false}));
}

TEST(RealFolderLister, AScanDoesNotFollowALinkBackToAnAncestor) {
  TempFolder temp;
  fs::create_directory(temp.path() / "a");
  const fs::path inner = temp.path() / "a" / "inner.ogf";
  std::ofstream(inner, std::ios::binary) << "i";
  // Following this link would lead through a\loop\a\loop without end, as it points to the folder
  // the scan starts from.
  const FolderLink loop(temp.path() / "a" / "loop", temp.path());
  // This link forms no cycle by itself, but following it would report inner.ogf a second time
  // under a-again.
  const FolderLink again(temp.path() / "a-again", temp.path() / "a");
  ASSERT_TRUE(loop.made() && again.made()) << "no links in " << utf8(temp.path());
  std::vector<std::string> found;
  ScanCallbacks callbacks;
  callbacks.found = [&](const std::string& path) { found.push_back(path); };
  scanFolder(*makeSystemFolderLister(), utf8(temp.path()), callbacks);
  // Comparing the whole list checks both links at once: the file is found exactly once, by its
  // real path.
  EXPECT_EQ(found, std::vector<std::string>{utf8(inner)});
}

#ifndef _WIN32
// Wine shows a link to a file as the file itself; the walk lists either as a file all the same.
TEST(RealFolderLister, ReportsLinksToFilesAsLinkedFiles) {
  TempFolder temp;
  const fs::path file = temp.write("target.ogf", "t");
  fs::create_symlink(file, temp.path() / "file-link.ogf");
  auto lister = makeSystemFolderLister();
  const auto entries = listAll(*lister, temp.path());
  ASSERT_TRUE(entries.contains("file-link.ogf"));
  EXPECT_EQ(entries.at("file-link.ogf"), (Listed{false, true}));
  EXPECT_EQ(entries.at("target.ogf"), (Listed{false, false}));
}
#endif

TEST(RealFolderLister, ReturnsNullForAFolderThatCannotBeListed) {
  TempFolder temp;
  const fs::path file = temp.write("plain.ogf", "p");
  auto lister = makeSystemFolderLister();
  const std::string separator(1, lister->separator());
  EXPECT_EQ(lister->open(utf8(temp.path() / "missing") + separator), nullptr);
  EXPECT_EQ(lister->open(utf8(temp.path() / "missing" / "deeper") + separator), nullptr);
  // A plain file named with a trailing separator, as though it were a folder.
  EXPECT_EQ(lister->open(utf8(file) + separator), nullptr);
#ifdef _WIN32
  // A folder another program holds open without sharing cannot be listed.
  fs::create_directory(temp.path() / "held");
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS; the share mode of 0 is what
  // keeps others out.
  HANDLE holder = ::CreateFileW((temp.path() / "held").wstring().c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(lister->open(utf8(temp.path() / "held") + separator), nullptr);
  ::CloseHandle(holder);
  // The folder lists once the handle is closed, which shows that the null above came from the
  // hold.
  EXPECT_NE(lister->open(utf8(temp.path() / "held") + separator), nullptr);
#endif
}

}  // namespace
}  // namespace grimlode
