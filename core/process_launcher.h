// Starts another program; the Windows build starts it with CreateProcessW.
#pragma once

#include <string>

namespace grimlode {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // commandLine is UTF-8; the program named first is looked up as the system looks up a program
  // named without a folder. showCode is the window show code (1: normal). Failures are silent.
  virtual void start(const std::string& commandLine, int showCode) = 0;
};

// One command-line argument quoted so that it reaches the program as exactly one argument,
// whatever blanks or quotes it holds (the rules the C runtime uses to split a command line).
std::string quoteArgument(const std::string& argument);

}  // namespace grimlode
