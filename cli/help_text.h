// The help of grimlode-cli, made from the commands and options as the parser holds them, laid out
// as help2man reads it: the manual page of the Debian package is made from this text.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

namespace grimlode::cli {

// The whole help (every command and its options, then the footer) for the program, or the help
// of one command. The footer's lines ending in ':' are headings (sections of the manual page);
// a line that starts with blanks is a term, two blanks, and its description.
std::string helpText(const CLI::App& program, const CLI::App* command, std::string_view footer);

}  // namespace grimlode::cli
