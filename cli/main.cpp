// grimlode-cli: the program's folder scan, file description and leading-bytes dump for scripts.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_output.h"
#include "cli/commands.h"
#include "cli/help_text.h"
#include "cli/number_argument.h"
#include "core/ogf_stream.h"
#include "platform/file_services.h"
#include "platform/standard_stream.h"

#ifdef _WIN32
#include "platform/win32/utf16.h"
#endif

namespace grimlode::cli {
namespace {

// The exit statuses, as the README's table and the manual page give them.
constexpr int kUsageError = 2;
// A command that failed outright (a listing or a read threw, or its output could not be
// written): its output is cut short.
constexpr int kFailed = 1;

constexpr std::array<std::string_view, 3> kCommands = {"scan", "describe", "dump"};

// The help's closing part, which the manual page takes over too: headings, and under them
// paragraphs or terms (indented) with their descriptions.
std::string helpFooter() {
  return "Numbers:\n"
         "The offset of dump is a decimal number, or a hexadecimal one after 0x or 0X (0x10 is "
         "16); leading zeros are decimal (010 is 10). The threads of scan are a decimal number. A "
         "sign, a "
         "blank or an exponent is a usage error.\n"
         "Output:\n"
         "Results go to standard output as UTF-8 with the system's line ends (LF on Linux, CR LF "
         "on Windows); on Windows a console gets them as its own text, whatever its code page. "
         "Notices go to standard error, each naming its path. A string read from a file is shown "
         "up to its first " +
         std::to_string(kLongestKeptString) +
         " bytes; a longer one is cut there and followed by an ellipsis (U+2026).\n"
         "JSON:\n"
         "scan --json prints {\"folder\", \"files\": [{\"path\", \"typeCode\", \"category\", "
         "\"strings\"}], \"total\", \"counts\"}. A path that is not valid UTF-8 shows U+FFFD "
         "in \"path\", and its bytes follow in base64 as \"pathBytes\" (\"folderBytes\" for the "
         "folder).\n"
         "Exit status:\n"
         "  0  Everything could be read.\n"
         "  1  A file or folder could not be read (the output is complete all the same); or the "
         "command failed outright, its output cut short: a listing or a read failed, or standard "
         "output or standard error could not be written (a reader that closed the pipe ends the "
         "program quietly).\n"
         "  2  A usage error: an unknown command or option, a missing argument, an empty FOLDER "
         "or one that is a file, a number that is not one or out of its range.\n"
         "Examples:\n"
         "  grimlode-cli scan --full-log models  The log of every OGF file under models, each "
         "described.\n"
         "  grimlode-cli scan --json models > models.json  The same as one JSON document.\n"
         "  grimlode-cli dump --offset 0x200 models/barrel.ogf  The 513 bytes from offset 512 "
         "in hex and as characters.\n";
}

// Text with LF line ends, as the parser makes it, in the system's line ends.
std::string withLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n')
      out += kLineEnd;
    else
      out += c;
  }
  return out;
}

int failed(std::string_view why) {
  sayOnStandardError(why);  // after what was written so far
  return kFailed;
}

// A number option read by readNumber; the parser keeps its text.
void readNumberOption(const CLI::App& command, const char* name, const std::string& text,
                      const NumberRule& rule, std::int64_t& value) {
  if (command.count(name) == 0) return;
  std::string reason;
  const auto number = readNumber(text, rule, reason);
  if (!number) throw CLI::ValidationError(name, reason);
  value = *number;
}

// A FOLDER that names something other than a folder (a file, a FIFO) is a usage error. What
// does not exist is told by the walk, as a folder that cannot be listed.
bool namesAFile(const std::string& folder) {
  return makeSystemFileOpener()->open(folder).outcome != OpenOutcome::NotFound;
}

int runCommand(std::vector<std::string> args) {
  CLI::App app{"Lists, counts and describes OGF files (\"*.ogf\") as grimlode does.",
               "grimlode-cli"};
  const std::string footer = helpFooter();
  app.formatter_fn([&](const CLI::App* shown, std::string, CLI::AppFormatMode) {
    return helpText(app, shown == &app ? nullptr : shown, footer);
  });
  app.set_help_flag("-h,--help", "Print this help and exit; after a command, its own help");
  app.set_version_flag("--version", GRIMLODE_VERSION, "Print the version and exit");
  // On Windows the parser would take "/name" as the option --name; there it is a path from the
  // root of the current drive.
  app.allow_windows_style_options(false);
  app.set_help_all_flag("--help-all", "Print the help of every command and exit");
  app.require_subcommand(1, 1);
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return std::string(error.what()) + "\nRun grimlode-cli --help for more information.\n";
  });

  ScanRequest scan;
  CLI::App* scanCommand = app.add_subcommand(
      "scan",
      "Walk FOLDER and print the log: the total, the descriptions with --full-log, "
      "the four counts");
  scanCommand->add_option("FOLDER", scan.folder, "The folder to walk")->required();
  scanCommand->add_flag("--full-log", scan.fullLog, "Describe every file found");
  scanCommand->add_flag("--json", scan.json, "One JSON document with every file and the counts");
  std::string threadsText = std::to_string(scan.threads);
  scanCommand
      ->add_option("--threads", threadsText,
                   "At most this many threads list folders ahead, and as many read files "
                   "ahead; 1 to 64")
      ->type_name("N")
      ->capture_default_str();

  std::vector<std::string> describePaths;
  CLI::App* describeCommand = app.add_subcommand("describe", "Print the description of each FILE");
  describeCommand->add_option("FILE", describePaths, "OGF files")->required();

  std::string dumpPath;
  std::string offsetText = "0";
  CLI::App* dumpCommand = app.add_subcommand(
      "dump", "Print the hex and character lines of the 513 bytes of FILE from the offset");
  dumpCommand->add_option("FILE", dumpPath, "The file")->required();
  dumpCommand
      ->add_option("--offset", offsetText,
                   "Start offset in bytes, 0 to 2147483647; decimal, or hexadecimal after 0x")
      ->type_name("N")
      ->capture_default_str();

  std::int64_t threads = scan.threads;
  std::int64_t offset = 0;
  try {
    // At the top there are only options, so the first other word must name a command.
    if (args.empty()) throw CLI::RequiredError("A command (scan, describe or dump)");
    if (!args.front().starts_with('-') &&
        std::find(kCommands.begin(), kCommands.end(), args.front()) == kCommands.end())
      throw CLI::ValidationError("\"" + args.front() +
                                 "\" is not a command: the commands are "
                                 "scan, describe and dump");
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
    app.parse(args);
    readNumberOption(*scanCommand, "--threads", threadsText, {.least = 1, .most = 64}, threads);
    readNumberOption(
        *dumpCommand, "--offset", offsetText,
        {.least = 0, .most = std::numeric_limits<std::int32_t>::max(), .hexadecimal = true},
        offset);
    if (scanCommand->parsed() && scan.folder.empty())
      throw CLI::ValidationError("FOLDER", "the folder must not be empty");
    if (scanCommand->parsed() && namesAFile(scan.folder))
      throw CLI::ValidationError("FOLDER", "\"" + scan.folder + "\" is a file, not a folder");
  } catch (const CLI::ParseError& error) {
    // Help and version go to standard output, usage errors to standard error.
    std::ostringstream out, err;
    const int status = app.exit(error, out, err);
    ResultOutput().write(withLineEnds(out.str()));
    if (!err.str().empty()) {
      standardOutput().flush();
      standardError().write("grimlode-cli: " + withLineEnds(err.str()));
    }
    return status == 0 ? 0 : kUsageError;  // --help and --version succeed
  }
  scan.threads = static_cast<unsigned>(threads);
  if (scanCommand->parsed()) return runScan(scan);
  if (describeCommand->parsed()) return runDescribe(describePaths);
  return runDump(dumpPath, static_cast<std::int32_t>(offset));
}

// The command's status, made 1 when its output or its notices could not be written all. A reader
// that closed the pipe ends the program quietly (with the status 1); any other failure is told on
// standard error as "grimlode-cli: standard output: <reason>".
int run(std::vector<std::string> args) {
  int status;
  try {
    status = runCommand(std::move(args));
  } catch (const OutputFailed&) {
    status = kFailed;
  } catch (const std::exception& error) {
    status = failed(error.what());
  } catch (...) {
    status = failed("failed");
  }
  standardOutput().flush();
  for (StandardStream* stream : {&standardOutput(), &standardError()}) {
    if (stream->state() == StandardStream::State::Good) continue;
    if (stream->state() == StandardStream::State::Failed)
      sayOnStandardError(std::string(stream->name()) + ": " + stream->reason());
    status = std::max(status, kFailed);
  }
  return status;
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
