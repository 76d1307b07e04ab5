// grimlode-cli run as a program on names and files that Windows reads otherwise unless it is
// asked to take them literally: device names ("nul.ogf", "com1.ogf"), a trailing blank, paths
// past 260 characters; and a file whose string runs for 64 MiB, which the program reads in
// bounded memory. Natively and, with the Win32 file calls, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/literal_files.h"
#include "tests/support/ogf_builder.h"
#include "tests/support/path_text.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace grimlode {
namespace {

namespace fs = std::filesystem;
using testing::LiteralTree;
using testing::OgfBuilder;
using testing::utf8;

#ifdef _WIN32
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

// Long enough for a scan of a few files on a busy machine; a program that hangs on a device
// is ended after it and fails the test.
constexpr unsigned kDeadlineSeconds = 60;

struct ProgramRun {
  bool ended = false;  // within the deadline
  int status = -1;
  std::string out;
  std::uint64_t peakMemoryBytes = 0;  // resident (working set) at its largest
};

std::string readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
std::wstring quoted(const std::string& argument) {
  std::wstring wide = fs::path(std::u8string(argument.begin(), argument.end())).wstring();
  return L"\"" + wide + L"\"";
}

// The program as the build names it; Wine shows the Unix root as drive Z:.
std::wstring programPath() {
  std::wstring path = fs::path(GRIMLODE_CLI_PATH).wstring();
  if (path.starts_with(L'/')) path = L"Z:" + path;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

ProgramRun runCli(const std::vector<std::string>& arguments, const fs::path& outFile) {
  ProgramRun run;
  std::wstring commandLine = L"\"" + programPath() + L"\"";
  for (const std::string& argument : arguments) commandLine += L" " + quoted(argument);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE out = ::CreateFileW(outFile.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                   &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  const HANDLE nothing =
      ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, 0, &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = out;
  startup.hStdError = nothing;
  PROCESS_INFORMATION process{};
  const bool started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
  ::CloseHandle(out);
  ::CloseHandle(nothing);
  if (!started) return run;
  ::CloseHandle(process.hThread);
  // The peak is read while the program runs: Wine no longer tells the figures of a process
  // that has ended. A few milliseconds between looks miss nothing of a peak that a long read
  // holds.
  const ULONGLONG deadline = ::GetTickCount64() + kDeadlineSeconds * 1000;
  while (!run.ended && ::GetTickCount64() < deadline) {
    PROCESS_MEMORY_COUNTERS memory{};
    if (::GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
      run.peakMemoryBytes = std::max<std::uint64_t>(run.peakMemoryBytes, memory.PeakWorkingSetSize);
    }
    run.ended = ::WaitForSingleObject(process.hProcess, 2) == WAIT_OBJECT_0;
  }
  if (!run.ended) {
    ::TerminateProcess(process.hProcess, 99);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  run.status = static_cast<int>(status);
  ::CloseHandle(process.hProcess);
  run.out = readWhole(outFile);
  return run;
}
#else
// The program's resident size at its largest so far (VmHWM, counted from its exec: unlike the
// figures wait4 gives, it holds nothing of this process's own size); 0 once it has ended.
std::uint64_t peakResidentBytes(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;  // in kB
  }
  return 0;
}

ProgramRun runCli(const std::vector<std::string>& arguments, const fs::path& outFile) {
  ProgramRun run;
  std::vector<std::string> argv{GRIMLODE_CLI_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int error = ::posix_spawn(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return run;
  // Read while the program runs, as under Windows: a few milliseconds between looks miss
  // nothing of a peak that a long read holds.
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
  while (!run.ended && std::chrono::steady_clock::now() < deadline) {
    run.peakMemoryBytes = std::max(run.peakMemoryBytes, peakResidentBytes(child));
    run.ended = ::waitpid(child, &status, WNOHANG) == child;
    if (!run.ended) ::usleep(2000);
  }
  if (!run.ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readWhole(outFile);
  return run;
}
#endif

// Text with CR LF line ends, as the program's memos hold it, in the platform's line ends.
std::string lines(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      out += kLineEnd;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string described(const std::string& path, const std::string& typeName,
                      const std::vector<std::string>& strings) {
  std::string text = "Файл \r\n[ " + path + " ]  \r\nсодержит " + typeName + "\r\n";
  for (const std::string& s : strings) text += "<" + s + ">\r\n";
  return text;
}

std::string report(int models, int containers, int lighting, int undefined) {
  return "Обнаруженно " + std::to_string(models) + " моделей\r\nОбнаруженно " +
         std::to_string(containers) + " контейнеров \r\nОбнаруженно " + std::to_string(lighting) +
         " освещение \r\nНеопределено " + std::to_string(undefined) + " \r\n";
}

std::string totalLine(int total) {
  return "Всего  найдено  " + std::to_string(total) + " файлов\r\n";
}

class RealNamesTest : public ::testing::Test {
 protected:
  ProgramRun run(const std::vector<std::string>& arguments) {
    const fs::path outFile = tree.path() / ("run-" + std::to_string(++runs_) + ".txt");
    ProgramRun result = runCli(arguments, outFile);
    EXPECT_TRUE(result.ended) << "the program did not end within " << kDeadlineSeconds << " s";
    return result;
  }
  std::string pathOf(std::string_view relative) const {
    return utf8((tree.path() / std::u8string(relative.begin(), relative.end())).make_preferred());
  }
  // A scan's full log must hold exactly these descriptions, in the order of the listing.
  void expectFullLog(const ProgramRun& scan, const std::vector<std::string>& descriptions,
                     const std::string& reportLines) const {
    const std::string total = lines(totalLine(static_cast<int>(descriptions.size())));
    ASSERT_TRUE(scan.out.starts_with(total)) << scan.out;
    ASSERT_TRUE(scan.out.ends_with(lines(reportLines))) << scan.out;
    std::size_t described = 0;
    for (const std::string& description : descriptions) {
      EXPECT_NE(scan.out.find(lines(description + "\r\n")), std::string::npos)
          << "no description " << description << " in " << scan.out;
      described += lines(description + "\r\n").size();
    }
    EXPECT_EQ(scan.out.size(), total.size() + described + lines(reportLines).size()) << scan.out;
  }

  LiteralTree tree;

 private:
  int runs_ = 0;
};

// "Модель" in Windows-1251, as a model file carries it.
const std::string kCyrillicString = "\xCC\xEE\xE4\xE5\xEB\xFC";

TEST_F(RealNamesTest, DeviceNamesAndATrailingBlankAreOrdinaryFiles) {
  const std::string model = OgfBuilder::model("mesh", kCyrillicString).str();
  const char* const deviceNames[] = {"nul.ogf", "con.ogf",  "aux.ogf",
                                     "prn.ogf", "com1.ogf", "lpt1.ogf"};
  std::vector<std::string> descriptions;
  for (const char* name : deviceNames) {
    tree.write("names/" + std::string(name), model);
    descriptions.push_back(
        described(pathOf("names/" + std::string(name)), "МОДЕЛЬ", {"mesh", "Модель"}));
  }
  tree.write("names/plain.ogf", OgfBuilder::container({"x", "y"}).str());
  descriptions.push_back(described(pathOf("names/plain.ogf"), " КОНТЕЙНЕР ", {"x", "y"}));
  tree.write("names/trail .ogf", OgfBuilder().typeCode(6).padTo(32).str());
  descriptions.push_back(described(pathOf("names/trail .ogf"), "ОСВЕЩЕНИЕ", {}));
  tree.write("names/notes.txt", model);

  const ProgramRun scan = run({"scan", "--full-log", pathOf("names")});
  EXPECT_EQ(scan.status, 0);
  expectFullLog(scan, descriptions, report(6, 1, 1, 0));

  for (const char* name : {"com1.ogf", "nul.ogf", "trail .ogf"}) {
    const std::string path = pathOf("names/" + std::string(name));
    const ProgramRun describe = run({"describe", path});
    EXPECT_EQ(describe.status, 0) << name;
    const std::string expected = std::string(name) == "trail .ogf"
                                     ? described(path, "ОСВЕЩЕНИЕ", {})
                                     : described(path, "МОДЕЛЬ", {"mesh", "Модель"});
    EXPECT_EQ(describe.out, lines(expected + "\r\n")) << name;
  }
  // The leading bytes are the file's: "OGF-TEST", then the type code 2.
  const ProgramRun dump = run({"dump", pathOf("names/con.ogf")});
  EXPECT_EQ(dump.status, 0);
  EXPECT_TRUE(dump.out.starts_with("4F|47|46|2D|54|45|53|54|00|00|00|00|02|00|00|00")) << dump.out;
}

TEST_F(RealNamesTest, PathsPastThreeHundredCharactersAreWalkedAndRead) {
  const std::string folder(60, 'f');
  std::string deep = "deep";
  for (int level = 1; level <= 6; ++level) {
    deep += "/" + std::to_string(level) + folder;
    if (level == 3) tree.write(deep + "/middle.ogf", OgfBuilder::model("mid", "dle").str());
  }
  tree.write(deep + "/bottom.ogf", OgfBuilder::container({"deepest"}).str());
  const std::string bottom = pathOf(deep + "/bottom.ogf");
  ASSERT_GT(bottom.size(), 300u);

  const ProgramRun scan = run({"scan", "--full-log", pathOf("deep")});
  EXPECT_EQ(scan.status, 0);
  const std::string middle = pathOf(deep.substr(0, deep.find("/4")) + "/middle.ogf");
  expectFullLog(
      scan,
      {described(middle, "МОДЕЛЬ", {"mid", "dle"}), described(bottom, " КОНТЕЙНЕР ", {"deepest"})},
      report(1, 1, 0, 0));

  const ProgramRun describe = run({"describe", bottom});
  EXPECT_EQ(describe.status, 0);
  EXPECT_EQ(describe.out, lines(described(bottom, " КОНТЕЙНЕР ", {"deepest"}) + "\r\n"));
}

// The sanitizers' own memory dwarfs the program's: in such a build only the growth over a small
// file tells.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// A container whose second entry string runs for 64 MiB: the description shows its first 4096
// bytes and "…", the entries before and after it as they are, and the program never holds the
// string: its peak memory stays below the string's size.
TEST_F(RealNamesTest, AStringOfSixtyFourMebibytesIsCutAndTheEntriesAfterItRead) {
  constexpr std::size_t kLength = std::size_t{64} << 20;
  constexpr std::size_t kKept = 4096;
  constexpr std::uint64_t kBound = std::uint64_t{64} << 20;
  tree.write("small/small.ogf", OgfBuilder::model("a", "b").str());
  // The peak is read while a program runs, and a run this short can end before the first look:
  // it is run again until a look has seen it.
  ProgramRun small;
  for (int attempt = 0; attempt < 20 && small.peakMemoryBytes == 0; ++attempt)
    small = run({"describe", pathOf("small/small.ogf")});
  ASSERT_GT(small.peakMemoryBytes, 0u) << "no peak memory measured in 20 runs";

  std::string bytes = OgfBuilder::container({"first"}).entryCount(3).str();
  const std::size_t start = bytes.size();
  bytes.resize(start + kLength, 'a');
  for (std::size_t i = 0; i < kLength; i += 10) bytes[start + i] = static_cast<char>('b' + i % 7);
  const std::string shown = bytes.substr(start, kKept) + "…";
  bytes += std::string("\0after\0", 7);
  tree.write("big/long.ogf", bytes);
  bytes = std::string();
  const std::string path = pathOf("big/long.ogf");
  const std::string description = described(path, " КОНТЕЙНЕР ", {"first", shown, "after"});

  const ProgramRun describe = run({"describe", path});
  EXPECT_EQ(describe.status, 0);
  EXPECT_TRUE(describe.out == lines(description + "\r\n"))
      << "the description starts with: " << describe.out.substr(0, 300);
  const ProgramRun scan = run({"scan", "--full-log", pathOf("big")});
  EXPECT_EQ(scan.status, 0);
  expectFullLog(scan, {description}, report(0, 1, 0, 0));

  std::printf("peak memory: describe %llu, scan --full-log %llu, describe of a small file %llu\n",
              static_cast<unsigned long long>(describe.peakMemoryBytes),
              static_cast<unsigned long long>(scan.peakMemoryBytes),
              static_cast<unsigned long long>(small.peakMemoryBytes));
  RecordProperty("peak_describe_64mib_string", std::to_string(describe.peakMemoryBytes));
  RecordProperty("peak_scan_64mib_string", std::to_string(scan.peakMemoryBytes));
  RecordProperty("peak_describe_small", std::to_string(small.peakMemoryBytes));
  for (const ProgramRun* big : {&describe, &scan}) {
    EXPECT_LT(big->peakMemoryBytes, small.peakMemoryBytes + kBound);
    if (!kSanitized) {
      EXPECT_LT(big->peakMemoryBytes, kBound);
    }
  }
}

}  // namespace
}  // namespace grimlode
