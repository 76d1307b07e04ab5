// grimlode-cli scan read as one stream (2>&1): the notices of folders that cannot be listed and
// of files that cannot be read stand where the walk meets them, among the results, at any
// thread count; and a walk that fails keeps what it found before the failure. POSIX only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/file_services.h"
#include "tests/support/ogf_builder.h"

namespace grimlode {
namespace {

namespace fs = std::filesystem;
using testing::OgfBuilder;

// The standard output and standard error of a shell command, as one stream, and its status.
struct StreamRun {
  std::string out;
  int status = -1;
};
StreamRun run(const std::string& command) {
  StreamRun result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.out.append(buffer, got);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// What a stream says, line by line, in the order it says it: "total", "file PATH" for a log
// entry or a JSON record, "notice PATH: TEXT", "report" for a report line.
std::vector<std::string> sayings(const std::string& stream) {
  std::vector<std::string> said;
  std::size_t start = 0;
  for (std::size_t end; (end = stream.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = stream.substr(start, end - start);
    // A failure's reason follows the output cut short on its line.
    if (const std::size_t reason = line.find("grimlode-cli: ");
        reason != 0 && reason != line.npos) {
      line.resize(reason);
      end = start + reason - 1;
    }
    if (line.ends_with(',')) line.pop_back();  // a JSON record's, when another follows
    if (line.starts_with("grimlode-cli: ")) {
      said.push_back("notice " + line.substr(14));
    } else if (line.starts_with("Всего  найдено")) {
      said.push_back("total");
    } else if (line.starts_with("[ ") && line.ends_with(" ]  ")) {
      said.push_back("file " + line.substr(2, line.size() - 6));
    } else if (const std::size_t record = line.find("{\"path\":"); record != std::string::npos) {
      said.push_back("file " +
                     nlohmann::json::parse(line.substr(record))["path"].get<std::string>());
    } else if (line.starts_with("Обнаруженно") || line.starts_with("Неопределено")) {
      said.push_back("report");
    }
  }
  return said;
}

class WalkOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/grimlode-cli-order-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override {
    std::error_code ignored;
    for (const fs::path& folder : locked_) fs::permissions(folder, fs::perms::owner_all, ignored);
    fs::remove_all(root_, ignored);
  }
  void file(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << OgfBuilder().typeCode(2).str();
  }
  // A folder that the scan, run as a user without privileges, cannot list; it holds one file,
  // which shows where the walk of a user who can list it meets it.
  void lockedFolder(const fs::path& folder) {
    file(folder / "inside.ogf");
    fs::permissions(folder, fs::perms::none);
    locked_.push_back(folder);
  }
  // The scan as the user nobody when the tests run as root, who may list anything.
  std::string scan() const {
    const std::string as =
        ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    return as + GRIMLODE_CLI_PATH + " scan '" + root_.string() + "'";
  }
  // Each step of the walk as the scan's stream says it: the notice of a locked folder where
  // the walk meets it, a file that cannot be read as its notice and then its entry.
  std::vector<std::string> walkSteps() const {
    std::vector<std::string> steps;
    ScanCallbacks callbacks;
    callbacks.found = [&](const std::string& path) {
      const fs::path found(path);
      for (const fs::path& folder : locked_) {
        if (found.parent_path() == folder) {
          steps.push_back("notice " + folder.string() + "/: folder cannot be listed");
          return;
        }
      }
      if (fs::is_fifo(found)) steps.push_back("notice " + path + ": cannot be read");
      steps.push_back("file " + path);
    };
    scanFolder(*makeSystemFolderLister(), root_.string(), callbacks);  // as root, lists all
    return steps;
  }

  fs::path root_;
  std::vector<fs::path> locked_;
};

// A long folder first, with files that cannot be read among its files and a folder that cannot
// be listed among them, then another folder that cannot be listed: the walk meets the second
// folder long before the reader comes to the long folder's last files.
TEST_F(WalkOrderTest, NoticesStandAmongTheResultsWhereTheWalkMeetsThem) {
  for (int i = 0; i < 3000; ++i) file(root_ / "long" / ("f" + std::to_string(i) + ".ogf"));
  for (const char* name : {"f10.ogf", "f1500.ogf", "f2999.ogf"}) {
    fs::remove(root_ / "long" / name);
    ASSERT_EQ(::mkfifo((root_ / "long" / name).c_str(), 0644), 0);
  }
  lockedFolder(root_ / "long" / "shut");
  file(root_ / "then" / "a.ogf");
  lockedFolder(root_ / "then" / "closed");
  file(root_ / "then" / "z.ogf");
  const std::vector<std::string> steps = walkSteps();
  ASSERT_EQ(steps.size(), 3000u + 3 + 2 + 2);

  std::vector<std::string> log = {"total"};
  log.insert(log.end(), steps.begin(), steps.end());
  log.insert(log.end(), 4, "report");
  std::vector<std::string> plainLog = {"total"};
  for (const std::string& step : steps)
    if (step.starts_with("notice ")) plainLog.push_back(step);
  plainLog.insert(plainLog.end(), 4, "report");

  for (const std::string threads : {"1", "4", "16"}) {
    const std::string options = " --threads " + threads;
    const StreamRun full = run(scan() + " --full-log" + options);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(sayings(full.out), log) << "--full-log" << options;
    const StreamRun json = run(scan() + " --json" + options);
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(sayings(json.out), steps) << "--json" << options;
    const StreamRun plain = run(scan() + options);
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(sayings(plain.out), plainLog) << options;
  }
}

// The lister of this program lists the folders under a folder named "lists" in name order and
// throws on a folder named "throws" there: the walk fails after 70 files, more than one
// hand-over of paths from the walk to the reader.
TEST_F(WalkOrderTest, AWalkThatFailsKeepsTheFilesItFoundBeforeTheFailure) {
  std::vector<std::string> found;
  for (int i = 0; i < 70; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.ogf", i);
    file(root_ / "lists" / name);
    found.push_back("file " + (root_ / "lists" / name).string());
  }
  file(root_ / "lists" / "throws" / "after.ogf");
  const std::string scan =
      std::string(GRIMLODE_FAILING_LISTER_CLI_PATH) + " scan '" + (root_ / "lists").string() + "'";
  std::vector<std::string> said = found;
  said.push_back("notice the lister failed on " + (root_ / "lists" / "throws").string() + "/");
  for (const std::string form : {" --full-log", " --json"}) {
    const StreamRun failed = run("timeout 60 " + scan + form);
    EXPECT_EQ(failed.status, 1) << form;
    EXPECT_EQ(sayings(failed.out), said) << form << failed.out.substr(0, 2000);
  }
  const StreamRun plain = run("timeout 60 " + scan);
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(sayings(plain.out), std::vector<std::string>{said.back()}) << plain.out;
}

}  // namespace
}  // namespace grimlode
