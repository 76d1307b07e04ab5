// grimlode-cli's standard output and standard error as a script meets them: every command into a
// full device fails with the reason and the status 1, a reader that closed the pipe ends it
// quietly, usage errors say what is wrong, and a name that is not UTF-8 can be found again from
// --json. POSIX only: it starts the program with posix_spawn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/json_text.h"
#include "tests/support/ogf_builder.h"

extern char** environ;

namespace grimlode {
namespace {

namespace fs = std::filesystem;
using testing::OgfBuilder;

constexpr std::string_view kDiskFull = "grimlode-cli: standard output: No space left on device\n";

std::string readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ProgramRun {
  int status = -1;  // the exit status; -1 when a signal ended the program
  int signal = 0;
  std::string out, err;
};

// Where the program's standard output goes.
struct Output {
  const char* device = nullptr;     // a path such as /dev/full; else a file of the test
  int descriptor = -1;              // else this descriptor (a pipe)
  const char* errDevice = nullptr;  // standard error: a device, else a file of the test
};

class StandardStreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/grimlode-cli-streams-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    write("tree/a.ogf", OgfBuilder::model("mesh", "\xcc\xee\xe4\xe5\xeb\xfc").str());
    write("tree/sub/b.ogf", OgfBuilder::container({"x", "y"}).str());
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& relative, const std::string& bytes) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  std::string path(const std::string& relative) const { return (root_ / relative).string(); }

  // Runs grimlode-cli with the arguments; standard error is always taken. With ignorePipe the
  // program starts with SIGPIPE ignored, as some callers start their children.
  ProgramRun run(const std::vector<std::string>& arguments, Output output = {},
                 bool ignorePipe = false) {
    const fs::path outFile = root_ / "out", errFile = root_ / "err";
    std::vector<std::string> argv{GRIMLODE_CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output.descriptor >= 0)
      posix_spawn_file_actions_adddup2(&actions, output.descriptor, 1);
    else
      posix_spawn_file_actions_addopen(&actions, 1, output.device ? output.device : outFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2,
                                     output.errDevice ? output.errDevice : errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    // SIGPIPE ignored in the child (an ignored signal stays ignored across exec), else default.
    struct sigaction previous {};
    if (ignorePipe) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGPIPE, &ignore, &previous);
    } else {
      posix_spawnattr_setsigdefault(&attributes, &signals);
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    pid_t child = -1;
    const int error =
        ::posix_spawn(&child, pointers[0], &actions, &attributes, pointers.data(), environ);
    if (ignorePipe) ::sigaction(SIGPIPE, &previous, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun result;
    if (error != 0) {
      ADD_FAILURE() << "could not start " << pointers[0];
      return result;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    if (!output.device && output.descriptor < 0) result.out = readWhole(outFile);
    if (!output.errDevice) result.err = readWhole(errFile);
    return result;
  }

  fs::path root_;
};

// Every command that writes to standard output, into a device that is always full: the reason on
// standard error and the status 1, also when what it writes is held back until its end (most of
// these) and when it fills the program's buffer on the way (the large scans).
TEST_F(StandardStreamsTest, EveryCommandIntoAFullDeviceFailsWithTheReason) {
  for (int i = 0; i < 1500; ++i)
    write("large/f" + std::to_string(i) + ".ogf", OgfBuilder::container({"x", "y"}).str());
  const std::string tree = path("tree"), large = path("large"), file = path("tree/a.ogf");
  const std::vector<std::vector<std::string>> commands = {
      {"scan", tree},
      {"scan", "--full-log", tree},
      {"scan", "--json", tree},
      {"scan", "--json", large},
      {"scan", "--full-log", large},
      {"describe", file},
      {"describe", file, file},
      {"dump", file},
      {"dump", file, "--offset", "0x10"},
      {"--help"},
      {"--help-all"},
      {"scan", "--help"},
      {"dump", "--help"},
      {"--version"},
  };
  for (const auto& command : commands) {
    std::string shown;
    for (const std::string& word : command) shown += word + " ";
    // The same command into a file first: it writes something, and succeeds.
    const ProgramRun good = run(command);
    EXPECT_EQ(good.status, 0) << shown << good.err;
    EXPECT_FALSE(good.out.empty()) << shown;
    const ProgramRun full = run(command, {.device = "/dev/full"});
    EXPECT_EQ(full.status, 1) << shown;
    EXPECT_EQ(full.err, kDiskFull) << shown;
  }
  // A notice comes first, in its place, and the failure of standard output still ends it.
  const ProgramRun missing =
      run({"describe", file, path("tree/none.ogf")}, {.device = "/dev/full"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "grimlode-cli: " + path("tree/none.ogf") + ": File name not found!\n" +
                             std::string(kDiskFull));
}

// Standard error into the full device: the results are still written whole, and the status is
// what the command's notices make it (nothing tells a lost notice but the status they give).
TEST_F(StandardStreamsTest, NoticesIntoAFullDeviceLeaveTheResultsWhole) {
  const std::string file = path("tree/a.ogf"), none = path("tree/none.ogf");
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{"scan", path("tree")}, 0},
      {{"describe", file, none}, 1},
      {{"scan", path("none")}, 1},
      {{"bogus"}, 2},
  };
  for (const auto& c : cases) {
    const ProgramRun intoFile = run(c.arguments);
    const ProgramRun intoFull = run(c.arguments, {.errDevice = "/dev/full"});
    EXPECT_EQ(intoFull.status, c.status) << c.arguments[0];
    EXPECT_EQ(intoFull.out, intoFile.out) << c.arguments[0];
  }
}

// A reader that has closed its end of the pipe before the first write: by default SIGPIPE ends
// the program, as it ends any Unix tool; with SIGPIPE ignored the program ends at once with the
// status 1, and in neither case says anything.
TEST_F(StandardStreamsTest, AClosedPipeEndsTheProgramQuietly) {
  for (int i = 0; i < 300; ++i)
    write("tree/many/f" + std::to_string(i) + ".ogf", OgfBuilder::model("m", "n").str());
  for (const bool ignorePipe : {false, true}) {
    for (const char* form : {"--json", "--full-log"}) {
      int ends[2];
      ASSERT_EQ(::pipe(ends), 0);
      ::close(ends[0]);
      const ProgramRun closed =
          run({"scan", form, path("tree")}, {.descriptor = ends[1]}, ignorePipe);
      ::close(ends[1]);
      if (ignorePipe) {
        EXPECT_EQ(closed.status, 1) << form;
      } else {
        EXPECT_EQ(closed.signal, SIGPIPE) << form;
      }
      EXPECT_EQ(closed.err, "") << form << " ignored " << ignorePipe;
    }
  }
}

// The usage errors: each says what is wrong, on standard error, with the status 2; and what is
// taken is taken as the README says (an offset in hexadecimal after 0x, leading zeros decimal).
TEST_F(StandardStreamsTest, UsageErrorsSayWhatIsWrong) {
  const std::string file = path("tree/a.ogf");
  const std::string offsetRule =
      "give a decimal number, or a hexadecimal one after 0x, from 0 to 2147483647";
  const std::string threadsRule = "give a whole number from 1 to 64";
  const struct {
    std::vector<std::string> arguments;
    std::string message;  // the first line of standard error
  } cases[] = {
      {{"dump", file, "--offset", "abc"}, "--offset: \"abc\" is not a number: " + offsetRule},
      {{"dump", file, "--offset", ""}, "--offset: an empty text is not a number: " + offsetRule},
      {{"dump", file, "--offset", "1e3"}, "--offset: \"1e3\" is not a number: " + offsetRule},
      {{"dump", file, "--offset", "12x"}, "--offset: \"12x\" is not a number: " + offsetRule},
      {{"dump", file, "--offset", " 1"}, "--offset: \" 1\" is not a number: " + offsetRule},
      {{"dump", file, "--offset", "+1"}, "--offset: \"+1\" is not a number: " + offsetRule},
      {{"dump", file, "--offset", "0x"}, "--offset: \"0x\" is not a number: " + offsetRule},
      {{"dump", file, "--offset", "0xg"}, "--offset: \"0xg\" is not a number: " + offsetRule},
      {{"dump", file, "--offset", "-1"}, "--offset: \"-1\" is negative: " + offsetRule},
      {{"dump", file, "--offset", "-0x10"}, "--offset: \"-0x10\" is negative: " + offsetRule},
      {{"dump", file, "--offset", "2147483648"},
       "--offset: \"2147483648\" is too large: " + offsetRule},
      {{"dump", file, "--offset", "0x80000000"},
       "--offset: \"0x80000000\" is too large: " + offsetRule},
      {{"dump", file, "--offset", "99999999999999999999999"},
       "--offset: \"99999999999999999999999\" is too large: " + offsetRule},
      {{"scan", "--threads", "0", path("tree")}, "--threads: \"0\" is too small: " + threadsRule},
      {{"scan", "--threads", "65", path("tree")}, "--threads: \"65\" is too large: " + threadsRule},
      {{"scan", "--threads", "0x10", path("tree")},
       "--threads: \"0x10\" is not a number: " + threadsRule},
      {{"scan", "--threads", "two", path("tree")},
       "--threads: \"two\" is not a number: " + threadsRule},
      {{"bogus"}, "\"bogus\" is not a command: the commands are scan, describe and dump"},
      {{"bogus", "scan"}, "\"bogus\" is not a command: the commands are scan, describe and dump"},
      {{}, "A command (scan, describe or dump) is required"},
      {{"scan"}, "FOLDER is required"},
      {{"scan", ""}, "FOLDER: the folder must not be empty"},
      {{"scan", file}, "FOLDER: \"" + file + "\" is a file, not a folder"},
      {{"describe"}, "FILE is required"},
      {{"scan", "--frob", path("tree")}, "The following argument was not expected: --frob"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& word : c.arguments) shown += "'" + word + "' ";
    const ProgramRun usage = run(c.arguments);
    EXPECT_EQ(usage.status, 2) << shown;
    EXPECT_EQ(usage.out, "") << shown;
    EXPECT_EQ(usage.err,
              "grimlode-cli: " + c.message + "\nRun grimlode-cli --help for more information.\n")
        << shown;
  }
}

TEST_F(StandardStreamsTest, AnOffsetIsDecimalOrHexadecimalAfter0x) {
  const std::string file = path("tree/a.ogf");
  const std::string at16 = run({"dump", file, "--offset", "16"}).out;
  const std::string at10 = run({"dump", file, "--offset", "10"}).out;
  ASSERT_NE(at16, at10);
  for (const char* sixteen : {"0x10", "0X10", "0x0010", "016"})
    EXPECT_EQ(run({"dump", file, "--offset", sixteen}).out, at16) << sixteen;
  EXPECT_EQ(run({"dump", file, "--offset", "010"}).out, at10);  // leading zeros stay decimal
  EXPECT_EQ(run({"dump", file, "--offset", "0x7fffffff"}).status, 0);
  EXPECT_EQ(run({"dump", file, "--offset", "2147483647"}).status, 0);
}

// A FOLDER that does not exist is a folder that cannot be listed: the status 1, not a usage
// error; a FIFO named as FOLDER is not a folder.
TEST_F(StandardStreamsTest, WhatFolderNamesDecidesTheMessage) {
  const ProgramRun missing = run({"scan", path("none")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "grimlode-cli: " + path("none") + "/: folder cannot be listed\n");
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
  const ProgramRun fifo = run({"scan", path("fifo")});
  EXPECT_EQ(fifo.status, 2);
  EXPECT_NE(fifo.err.find("is a file, not a folder"), std::string::npos) << fifo.err;
}

std::string fromBase64(std::string_view text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  std::uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    group = (group << 6) | static_cast<std::uint32_t>(digits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((group >> bits) & 0xff);
    }
  }
  return bytes;
}

// Names that are not valid UTF-8 by the JSON library's rules (a stray byte, an overlong form, a
// surrogate, a code past U+10FFFF, a cut sequence) and names that are (four-byte letters, a
// U+FFFD of its own) in a folder whose own name is not UTF-8: every record's file is found again
// from --json, through "pathBytes" where the record has it and "path" where not.
TEST_F(StandardStreamsTest, ANameThatIsNotUtf8IsFoundAgainFromJson) {
  const std::string folder = "odd\xe9";  // Latin-1 "odd" with an accent
  const std::vector<std::string> names = {"bad\xff\xfe.ogf",
                                          "overlong\xc0\xaf.ogf",
                                          "surrogate\xed\xa0\x80.ogf",
                                          "past\xf4\x90\x80\x80.ogf",
                                          "cut\xe2\x82.ogf",
                                          "cp1251 \xcc\xee\xe4.ogf",
                                          "four \xf0\x9f\x98\x80.ogf",
                                          "replacement \xef\xbf\xbd.ogf",
                                          "plain.ogf"};
  for (const std::string& name : names)
    write(folder + "/" + name, OgfBuilder::model("m", "n").str());
  const ProgramRun scan = run({"scan", "--json", path(folder)});
  ASSERT_EQ(scan.status, 0) << scan.err;
  const auto document = nlohmann::json::parse(scan.out);
  ASSERT_TRUE(document.contains("folderBytes"));
  EXPECT_EQ(fromBase64(document["folderBytes"].get<std::string>()), path(folder));
  ASSERT_EQ(document["files"].size(), names.size());
  std::vector<std::string> found;
  for (const auto& record : document["files"]) {
    const std::string shown = record["path"];
    ASSERT_TRUE(record.contains("pathBytes")) << shown;  // the folder is not UTF-8
    const std::string bytes = fromBase64(record["pathBytes"].get<std::string>());
    EXPECT_TRUE(fs::is_regular_file(fs::path(bytes))) << shown;
    // "path" is the same name with U+FFFD where the bytes are not UTF-8.
    EXPECT_EQ(shown, nlohmann::json(bytes)
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                         .substr(1, shown.size()));
    found.push_back(bytes.substr(path(folder).size() + 1));
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);

  // In a folder whose name is UTF-8, only the names that are not get "pathBytes".
  fs::rename(path(folder), path("utf8"));
  const auto plain = nlohmann::json::parse(run({"scan", "--json", path("utf8")}).out);
  EXPECT_FALSE(plain.contains("folderBytes"));
  for (const auto& record : plain["files"]) {
    const std::string shown = record["path"];
    const std::string bytes =
        record.contains("pathBytes") ? fromBase64(record["pathBytes"].get<std::string>()) : shown;
    EXPECT_TRUE(fs::is_regular_file(fs::path(bytes))) << shown;
    EXPECT_EQ(record.contains("pathBytes"), !cli::isValidUtf8(bytes)) << shown;
  }
}

// A string of a record is written as the JSON library writes it, byte for byte: escapes, the
// characters kept as they are, and the replacement of bytes that are not UTF-8.
TEST(JsonNames, StringsAreWrittenAsTheJsonLibraryWritesThem) {
  std::vector<std::string> texts = {"",
                                    "plain/path/file.ogf",
                                    "quote \" and backslash \\ inside",
                                    "\x7f DEL",
                                    "\xd0\x9c\xd0\xbe\xd0\xb4\xd0\xb5\xd0\xbb\xd1\x8c",
                                    "\xf0\x9f\x98\x80 and \xe2\x82\xac",
                                    "\xff",
                                    "a\xe2\x82",
                                    "\xed\xa0\x80\"\n",
                                    "\xc0\xaf\\\x01"};
  for (int c = 0; c < 0x20; ++c) texts.push_back("<" + std::string(1, static_cast<char>(c)) + ">");
  for (const std::string& text : texts) {
    std::string written = "[";
    cli::appendJsonString(written, text);
    EXPECT_EQ(written, "[" + cli::jsonText(text)) << cli::base64(text);
    std::string named;
    cli::appendJsonName(named, "path", text);
    EXPECT_EQ(named.substr(0, 7 + cli::jsonText(text).size()), "\"path\":" + cli::jsonText(text))
        << cli::base64(text);
  }
}

// The check that decides "pathBytes" agrees with the JSON library: a text it would write with a
// U+FFFD is not valid, one it writes unchanged is.
TEST(JsonNames, ValidUtf8IsWhatTheJsonLibraryKeeps) {
  const std::vector<std::string> texts = {"",
                                          "a",
                                          "\x7f",
                                          "\xc2\x80",
                                          "\xc1\xbf",
                                          "\xdf\xbf",
                                          "\xe0\x9f\xbf",
                                          "\xe0\xa0\x80",
                                          "\xed\x9f\xbf",
                                          "\xed\xa0\x80",
                                          "\xed\xbf\xbf",
                                          "\xee\x80\x80",
                                          "\xef\xbf\xbf",
                                          "\xf0\x8f\xbf\xbf",
                                          "\xf0\x90\x80\x80",
                                          "\xf4\x8f\xbf\xbf",
                                          "\xf4\x90\x80\x80",
                                          "\xf5\x80\x80\x80",
                                          "\xff",
                                          "\x80",
                                          "\xe2\x82",
                                          "\xe2\x82\xac",
                                          "a\xe2\x82\xac"
                                          "b",
                                          "\xe2\x82\xac\x80"};
  for (const std::string& text : texts) {
    bool libraryKeepsIt = true;
    try {
      (void)nlohmann::json(text).dump();
    } catch (const nlohmann::json::type_error&) {
      libraryKeepsIt = false;
    }
    EXPECT_EQ(cli::isValidUtf8(text), libraryKeepsIt) << cli::base64(text);
    EXPECT_EQ(fromBase64(cli::base64(text)), text) << cli::base64(text);
  }
  EXPECT_EQ(cli::base64("f"), "Zg==");
  EXPECT_EQ(cli::base64("fo"), "Zm8=");
  EXPECT_EQ(cli::base64("foo"), "Zm9v");
  EXPECT_EQ(cli::base64("\xff\xfe"), "//4=");
}

}  // namespace
}  // namespace grimlode
