/*
 * Builds the help as a single string from what CLI11 holds about the program, its commands and
 * their options, so the text follows the parser's definitions. helpText either stops after one
 * command's usage, description and options, or goes on through every command, the program's
 * options, each command's options and the footer. Rows of a term and its description pass through
 * termLine, which sets the column and leaves the wrapping to filled.
 */
#include "cli/help_text.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace grimlode::cli {
namespace {

constexpr std::size_t kWidth = 79;
constexpr std::size_t kTermColumn = 22;  // where the description of an option or command starts

// Words of text filled into lines of at most kWidth characters, each line after the first
// indented by indent.
std::string filled(std::string_view text, std::size_t firstColumn, std::size_t indent) {
  std::string out;
  std::size_t column = firstColumn;
  std::istringstream words{std::string(text)};
  bool first = true;
  for (std::string word; words >> word; first = false) {
    // The 1 is the blank before the word: at column 70 a word of 8 still fits (79), one of 9
    // starts a new line. A word is never split, so a very long one can pass kWidth.
    if (!first && column + 1 + word.size() > kWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
  }
  return out;
}

// "  -h, --help", "      --json", "      --threads N": short names in the first columns, as
// help2man reads option lines.
std::string optionTerm(const CLI::Option& option) {
  // Without a short name, four blanks take the place of "-h, ", which keeps the long names in one
  // column.
  std::string term =
      option.get_snames().empty() ? "    " : "-" + option.get_snames().front() + ", ";
  for (const std::string& name : option.get_lnames()) term += "--" + name;
  // A flag takes no value, so its maximum is 0 and no type name follows it.
  if (option.get_expected_max() > 0) term += " " + option.get_type_name();
  return "  " + term;
}

std::string termLine(const std::string& term, const std::string& description,
                     std::size_t column = kTermColumn) {
  std::string line = term;
  // At least two blanks must part term and description. With column 22, a term of 20 characters
  // stays on the line and one of 21 gets a line to itself.
  if (line.size() + 2 > column) {
    line += '\n';
    line.append(column, ' ');
  } else {
    line.append(column - line.size(), ' ');
  }
  return line + filled(description, column, column) + "\n";
}

std::string optionDescription(const CLI::Option& option) {
  std::string description = option.get_description();
  const std::string byDefault = option.get_default_str();
  if (option.get_expected_max() > 0 && !byDefault.empty())
    description += " (default: " + byDefault + ")";
  return description;
}

bool isHelp(const CLI::Option& option) {
  // front() needs a long name to exist, so each option that is not positional must be defined with
  // one; usage relies on this too.
  const std::string& name = option.get_lnames().front();
  return name == "help" || name == "help-all";
}

std::vector<const CLI::Option*> namedOptions(const CLI::App& command) {
  return command.get_options([](const CLI::Option* option) { return !option->get_positional(); });
}

// "FOLDER", "FILE...": the command's operands as the usage line names them.
std::string operands(const CLI::App& command) {
  std::string text;
  for (const CLI::Option* option :
       command.get_options([](const CLI::Option* o) { return o->get_positional(); })) {
    text += " " + option->get_name();
    if (option->get_expected_max() > 1) text += "...";
  }
  return text;
}

std::string usage(const CLI::App& program, const CLI::App& command) {
  std::string line = program.get_name() + " " + command.get_name();
  for (const CLI::Option* option : namedOptions(command)) {
    if (isHelp(*option)) continue;
    line += " [--" + option->get_lnames().front();
    if (option->get_expected_max() > 0) line += " " + option->get_type_name();
    line += "]";
  }
  return line + operands(command);
}

std::string commandOptions(const CLI::App& command) {
  std::string text;
  for (const CLI::Option* option : namedOptions(command)) {
    if (isHelp(*option)) continue;
    text += termLine(optionTerm(*option), optionDescription(*option));
  }
  return text;
}

}  // namespace

std::string helpText(const CLI::App& program, const CLI::App* command, std::string_view footer) {
  std::string text;
  // The filter that accepts everything matters: without an argument, CLI11 returns just the
  // subcommands parsed from the command line.
  const auto commands = program.get_subcommands([](const CLI::App*) { return true; });
  if (command) {
    text += "Usage: " + usage(program, *command) + "\n";
    text += filled(command->get_description(), 0, 0) + "\n";
    const std::string options = commandOptions(*command);
    if (!options.empty()) text += "\nOptions:\n" + options;
    return text;
  }
  const char* lead = "Usage: ";
  for (const CLI::App* each : commands) {
    text += lead + usage(program, *each) + "\n";
    // As wide as "Usage: ", so that the program names line up.
    lead = "  or:  ";
  }
  text += lead + program.get_name() + " --help | --help-all | --version\n";
  text += filled(program.get_description(), 0, 0) + "\n\nCommands:\n";
  for (const CLI::App* each : commands)
    text += termLine("  " + each->get_name() + operands(*each), each->get_description());
  text += "\nOptions:\n";
  for (const CLI::Option* option : namedOptions(program))
    text += termLine(optionTerm(*option), option->get_description());
  for (const CLI::App* each : commands) {
    const std::string options = commandOptions(*each);
    if (!options.empty()) text += "\nOptions of " + each->get_name() + ":\n" + options;
  }
  // The footer's paragraphs: a heading line ending in ':', and its text.
  std::string paragraph;
  std::istringstream lines{std::string(footer)};
  // Each footer line is laid out by itself, and blank ones are dropped. The colon is tested first,
  // so an indented line ending in ':' becomes a heading too.
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    if (line.back() == ':') {
      text += "\n" + line + "\n";
    } else if (line.size() > 2 && line[0] == ' ') {
      // "  0  text": a term and its description, as the exit statuses are given.
      const std::size_t gap = line.find("  ", 2);
      // For "  0  text" the search starts past the indent and gives gap 3: the term is "  0", the
      // description starts at 5 and is set at column 6. Without a gap the whole line is the term
      // and the description is empty.
      text += termLine(line.substr(0, gap),
                       line.substr(gap == std::string::npos ? line.size() : gap + 2), 6);
    } else {
      text += filled(line, 0, 0) + "\n";
    }
  }
  return text;
}

}  // namespace grimlode::cli
