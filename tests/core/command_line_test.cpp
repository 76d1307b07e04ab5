#include "core/command_line.h"

#include <gtest/gtest.h>

namespace grimlode {
namespace {

struct ParameterCase {
  const char* commandLine;
  const char* first;
};

class FirstParameter : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(FirstParameter, IsTakenByTheSeparatorAndQuoteRules) {
  EXPECT_EQ(commandLineParameter(GetParam().commandLine, 1), GetParam().first);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstParameter,
    ::testing::Values(ParameterCase{"grimlode.exe", ""},             //
                      ParameterCase{"grimlode.exe   ", ""},          //
                      ParameterCase{"grimlode.exe /ih", "/ih"},      //
                      ParameterCase{"grimlode.exe \"/ih\"", "/ih"},  //
                      ParameterCase{"\"C:\\Program Files\\g.exe\" /ih x", "/ih"},
                      ParameterCase{"g.exe \"\" /ih", "/ih"},           // empty pair skipped
                      ParameterCase{"g.exe \"\"\"\" /ih", "/ih"},       // two empty pairs
                      ParameterCase{"g.exe\t/ih", "/ih"},               // tab separates
                      ParameterCase{"g.exe\x01/ih\x1f", "/ih"},         // any code 1..32
                      ParameterCase{"g.exe /IH", "/IH"},                //
                      ParameterCase{"g.exe /ihx", "/ihx"},              //
                      ParameterCase{"g.exe \"a b\" c", "a b"},          // blank inside quotes
                      ParameterCase{"g.exe a\"b c\"d e", "a\"b c\"d"},  // inner quotes stay
                      ParameterCase{"g.exe \" x", "\" x"},              // unclosed quote
                      ParameterCase{"g.exe \"", "\""},                  // one character
                      ParameterCase{"g.exe \"\"", ""}));

TEST(CommandLineParameter, CountsFromTheProgramPath) {
  EXPECT_EQ(commandLineParameter("\"C:\\a b\\g.exe\" x /ih", 0), "C:\\a b\\g.exe");
  EXPECT_EQ(commandLineParameter("g.exe x /ih", 2), "/ih");
  EXPECT_EQ(commandLineParameter("g.exe x /ih", 3), "");
}

}  // namespace
}  // namespace grimlode
