// grimlode-cli run as a program on a real folder tree: its log equals the statistics run's log
// (in the platform's line ends), its JSON holds every file, and its exit status follows the
// rules. POSIX only: it runs the program through popen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/file_services.h"
#include "tests/support/ogf_builder.h"
#include "tests/support/statistics_log.h"

namespace grimlode {
namespace {

namespace fs = std::filesystem;
using testing::OgfBuilder;
using testing::statisticsLog;

struct CliRun {
  std::string out;
  int status = -1;
};

// Runs a shell command and takes its standard output.
CliRun runCommand(const std::string& command) {
  CliRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

CliRun runCli(const std::string& arguments) {
  return runCommand(std::string(GRIMLODE_CLI_PATH) + " " + arguments + " 2>/dev/null");
}

std::string lf(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/grimlode-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    write("a.ogf", OgfBuilder::model("mesh", "\xcc\xee\xe4\xe5\xeb\xfc").str());
    write("sub/b c.OGF", OgfBuilder::container({"x", "y"}).str());
    write("sub/deep/%1.ogf", OgfBuilder().typeCode(6).str());
    write("sub/odd.ogf", OgfBuilder().typeCode(9).str());
    write("sub/note.txt", "not found");
  }
  void TearDown() override { fs::remove_all(root_); }
  void write(const std::string& relative, const std::string& bytes) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  // What the program's log holds after a scan, one memo line per entry, in LF line ends.
  std::string expectedLog(bool fullLog) const {
    std::vector<std::string> paths;
    ScanCallbacks callbacks;
    callbacks.found = [&](const std::string& path) { paths.push_back(path); };
    scanFolder(*makeSystemFolderLister(), root_.string(), callbacks);
    std::string log;
    for (const std::string& entry : statisticsLog(*makeSystemFileOpener(), paths, fullLog).entries)
      log += entry + "\r\n";
    return lf(log);
  }
  fs::path root_;
};

TEST_F(CliTest, ScanPrintsTheProgramsLogWithAndWithoutDescriptions) {
  // Strings that hold CR LF pairs, a lone CR and a CR before a pair: in the log, as in the
  // memo's text, each pair is a line end.
  write("sub/lines.ogf",
        OgfBuilder::container({"two\r\nlines", "lone\rcr", "\r\n", "end\r\r\n"}).str());
  for (const bool fullLog : {false, true}) {
    const CliRun run =
        runCli(std::string("scan ") + (fullLog ? "--full-log " : "") + "'" + root_.string() + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expectedLog(fullLog)) << "full log " << fullLog;
  }
}

TEST_F(CliTest, JsonHoldsEveryFileAndTheCounts) {
  const CliRun run = runCli("scan --json '" + root_.string() + "'");
  ASSERT_EQ(run.status, 0);
  const auto document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["total"], 4);
  EXPECT_EQ(document["counts"],
            nlohmann::json({{"models", 1}, {"containers", 1}, {"lighting", 1}, {"undefined", 1}}));
  // One record per file found, each with what its header says.
  const std::map<std::string, nlohmann::json> expected = {
      {(root_ / "a.ogf").string(),
       {{"typeCode", 2}, {"category", "model"}, {"strings", {"mesh", "Модель"}}}},
      {(root_ / "sub/b c.OGF").string(),
       {{"typeCode", 5}, {"category", "container"}, {"strings", {"x", "y"}}}},
      {(root_ / "sub/deep/%1.ogf").string(),
       {{"typeCode", 6}, {"category", "lighting"}, {"strings", nlohmann::json::array()}}},
      {(root_ / "sub/odd.ogf").string(),
       {{"typeCode", 9}, {"category", "undefined"}, {"strings", nlohmann::json::array()}}},
  };
  ASSERT_TRUE(document["files"].is_array());
  EXPECT_EQ(document["files"].size(), expected.size());
  std::map<std::string, nlohmann::json> records;
  for (const auto& file : document["files"]) {
    nlohmann::json record = file;
    const std::string path = record["path"];
    record.erase("path");
    EXPECT_TRUE(records.emplace(path, record).second) << "two records for " << path;
  }
  EXPECT_EQ(records, expected);
}

// The records are written by hand for speed: each must be byte for byte what the JSON library
// dumps, for names that need escaping, non-ASCII names and names that are not UTF-8 too.
TEST_F(CliTest, JsonRecordsAreWrittenAsTheJsonLibraryDumpsThem) {
  const std::string model = OgfBuilder::model("q\"b\\s", "\xcc\xee\xe4\xe5\xeb\xfc").str();
  for (const std::string name :
       {"quote\"d.ogf", "back\\slash.ogf", "tab\there.ogf", "\xd0\x9c\xd0\xb8\xd1\x80.ogf",
        "bad\xff\xfe.ogf", "ctl\x01.ogf", "del\x7f.ogf", "plain.ogf"})
    write(name, model);
  const CliRun run = runCli("scan --json '" + root_.string() + "'");
  ASSERT_EQ(run.status, 0);
  std::size_t records = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = run.out.substr(start, end - start);
    if (line.rfind("  {", 0) != 0) continue;
    if (line.back() == ',') line.pop_back();
    const std::string record = line.substr(2);
    EXPECT_EQ(nlohmann::ordered_json::parse(record).dump(), record);
    ++records;
  }
  EXPECT_EQ(records, 12u);  // the four files of the fixture and the eight above
}

TEST_F(CliTest, ExitStatusTellsUnreadInputAndUsageErrors) {
  const struct {
    std::string arguments;
    int status;
  } cases[] = {
      {"describe '" + (root_ / "a.ogf").string() + "'", 0},
      {"describe '" + (root_ / "a.ogf").string() + "' '" + (root_ / "none.ogf").string() + "'", 1},
      {"scan '" + (root_ / "missing").string() + "'", 1},
      {"dump '" + (root_ / "a.ogf").string() + "' --offset -1", 2},
      {"dump '" + (root_ / "a.ogf").string() + "' --offset 12x", 2},
      {"dump '" + (root_ / "a.ogf").string() + "' --offset 4294967296", 2},
      {"scan", 2},
      {"frobnicate", 2},
      {"--version", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(runCli(c.arguments).status, c.status) << c.arguments;
}

// A walk that fails (here: every listing throws) ends the scan at once, in every output form:
// what was written so far, the reason on standard error, and the status 1. Nothing waits for
// the failed walk, so the program ends well within the deadline that timeout gives it.
TEST_F(CliTest, AWalkThatFailsEndsTheScanWithItsReasonAndTheStatusOne) {
  for (const std::string form : {"", "--full-log ", "--json "}) {
    const CliRun run = runCommand("timeout 60 " + std::string(GRIMLODE_FAILING_LISTER_CLI_PATH) +
                                  " scan " + form + "'" + root_.string() + "' 2>&1");
    EXPECT_EQ(run.status, 1) << form;
    EXPECT_NE(run.out.find("grimlode-cli: the lister failed on " + root_.string() + "/\n"),
              std::string::npos)
        << form << run.out;
    for (const char* total : {"Всего", "\"total\""})
      EXPECT_EQ(run.out.find(total), std::string::npos) << form << "no total: " << run.out;
  }
}

// A FIFO named like an OGF file is listed, counted as undefined and reported, and nothing
// waits for a writer that never comes.
TEST_F(CliTest, AFifoIsAFileThatCannotBeReadAndNothingBlocksOnIt) {
  const fs::path fifo = root_ / "sub" / "pipe.ogf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const CliRun scan = runCli("scan --full-log '" + root_.string() + "'");
  EXPECT_EQ(scan.status, 1);
  EXPECT_NE(scan.out.find("Всего  найдено  5 файлов\n"), std::string::npos) << scan.out;
  EXPECT_NE(scan.out.find("[ " + fifo.string() + " ]  \nсодержит нет данных о типе\n"),
            std::string::npos)
      << scan.out;
  EXPECT_NE(scan.out.find("Неопределено 2 \n"), std::string::npos) << scan.out;
  const CliRun describe = runCli("describe '" + fifo.string() + "'");
  EXPECT_EQ(describe.status, 1);
  EXPECT_EQ(describe.out, "Файл \n[ " + fifo.string() + " ]  \nсодержит нет данных о типе\n\n");
}

TEST_F(CliTest, DumpPrintsTheWindowsHexAndCharacterLines) {
  const CliRun run = runCli("dump '" + (root_ / "a.ogf").string() + "' --offset 8");
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(run.out.substr(start, end - start));
  ASSERT_EQ(lines.size(), 33u + 1u + 35u);  // hex lines, a blank line, character lines
  EXPECT_EQ(lines[0], "00|00|00|00|02|00|00|00|00|00|00|00|6D|65|73|68");
  EXPECT_EQ(lines[33], "");
}

}  // namespace
}  // namespace grimlode
