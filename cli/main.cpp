// grimlode-cli: the program's folder scan, file description and leading-bytes dump for scripts.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/ogf_stream.h"

#ifdef _WIN32
#include "platform/win32/utf16.h"
#endif

namespace grimlode::cli {
namespace {

// Kept apart from the 0 and 1 that the commands return, so a script can tell a wrong call from an
// unreadable file.
constexpr int kUsageError = 2;
// A command that failed outright (a listing or a read threw): its output is cut short.
constexpr int kFailed = 1;

int failed(const char* why) {
  std::fflush(stdout);  // what was written so far, then why it ends there
  std::fprintf(stderr, "grimlode-cli: %s\n", why);
  return kFailed;
}

// Declares the options, parses, then runs the chosen command and returns the exit status. The
// options are bound to the local variables by reference, so these must live until parsing is done
// and hold their defaults beforehand.
int run(std::vector<std::string> args) {
  CLI::App app{"Lists, counts and describes OGF files (\"*.ogf\") as grimlode does.",
               "grimlode-cli"};
  app.set_version_flag("--version", GRIMLODE_VERSION);
  // Exactly one command must be given; the dispatch below relies on it and takes dump when it is
  // neither of the others.
  app.require_subcommand(1, 1);
  app.footer("A string read from a file is shown up to its first " +
             std::to_string(kLongestKeptString) +
             " bytes; a longer one is cut there and followed by \"…\".");

  ScanRequest scan;
  CLI::App* scanCommand = app.add_subcommand(
      "scan",
      "Walk FOLDER and print the log: the total, the descriptions with --full-log, "
      "the four counts");
  scanCommand->add_option("FOLDER", scan.folder, "The folder to walk")->required();
  scanCommand->add_flag("--full-log", scan.fullLog, "Describe every file found");
  scanCommand->add_flag("--json", scan.json, "One JSON document with every file and the counts");
  // The default shown in the help is the value already in scan.threads, so it follows the
  // platform's setting in ScanRequest.
  scanCommand
      ->add_option("--threads", scan.threads,
                   "At most this many threads list folders ahead, and as many read files ahead")
      ->check(CLI::Range(1u, 64u))
      ->capture_default_str();

  std::vector<std::string> describePaths;
  CLI::App* describeCommand = app.add_subcommand("describe", "Print the description of each FILE");
  describeCommand->add_option("FILE", describePaths, "OGF files")->required();

  std::string dumpPath;
  std::int32_t dumpOffset = 0;
  CLI::App* dumpCommand = app.add_subcommand(
      "dump", "Print the hex and character lines of the 513 bytes of FILE from the offset");
  dumpCommand->add_option("FILE", dumpPath, "The file")->required();
  // The upper bound is the largest std::int32_t, 2147483647; a negative offset ends as a usage
  // error.
  dumpCommand->add_option("--offset", dumpOffset, "Start offset in bytes")
      ->check(CLI::Number)
      ->check(CLI::Range(0, std::numeric_limits<std::int32_t>::max()))
      ->capture_default_str();

  try {
    // "scan logs --json" is handed over as "--json", "logs", "scan".
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
    app.parse(args);
    // An argument given as "" satisfies required(), so it needs its own check. Thrown inside this
    // block, it is reported like any other usage error.
    if (scanCommand->parsed() && scan.folder.empty())
      throw CLI::ValidationError("FOLDER", "the folder must not be empty");
  } catch (const CLI::ParseError& error) {
    // Prints the help, the version or the error message. CLI11's various error codes all become 2.
    const int status = app.exit(error);
    return status == 0 ? 0 : kUsageError;  // --help and --version succeed
  }
  // A separate block from the parsing, so that an exception from a command gives status 1 and not
  // 2.
  try {
    if (scanCommand->parsed()) return runScan(scan);
    if (describeCommand->parsed()) return runDescribe(describePaths);
    return runDump(dumpPath, dumpOffset);
  } catch (const std::exception& error) {
    return failed(error.what());
  } catch (...) {
    return failed("failed");
  }
}

}  // namespace
}  // namespace grimlode::cli

#ifdef _WIN32
// Arguments arrive as UTF-16 and are used as UTF-8 inside.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  // Starts at 1 because argv[0] is the program's name, which the parser does not expect.
  for (int i = 1; i < argc; ++i) args.push_back(grimlode::toUtf8(argv[i]));
  return grimlode::cli::run(std::move(args));
}
#else
int main(int argc, char** argv) {
  return grimlode::cli::run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
