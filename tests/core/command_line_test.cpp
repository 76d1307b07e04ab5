/*
 * Checks how commandLineParameter picks one parameter out of a raw command line. A parameterised
 * test asks for parameter 1 of each line in a table, and a plain test varies the index instead.
 * Both compare the exact text, quotes included.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <ostream>

namespace grimlode {
namespace {

struct ParameterCase {
  // GoogleTest builds the test's name from it, so it may hold only letters, digits and underscores
  // and must be unique in the table.
  const char* name;  // the case's part of the test's name
  const char* commandLine;
  const char* first;
};

// How GoogleTest shows a case: by its name, not its bytes.
void PrintTo(const ParameterCase& testCase, std::ostream* out) { *out << testCase.name; }

class FirstParameter : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(FirstParameter, IsTakenByTheSeparatorAndQuoteRules) {
  EXPECT_EQ(commandLineParameter(GetParam().commandLine, 1), GetParam().first);
}

// Quotes around a whole parameter are dropped, while quotes inside one stay and still hold blanks
// together: a"b c"d is a single parameter. An adjacent pair counts as no parameter, and a quote
// that is not closed stays in the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstParameter,
    ::testing::Values(ParameterCase{"ProgramOnly", "grimlode.exe", ""},
                      ParameterCase{"TrailingBlanks", "grimlode.exe   ", ""},
                      ParameterCase{"Plain", "grimlode.exe /ih", "/ih"},
                      ParameterCase{"Quoted", "grimlode.exe \"/ih\"", "/ih"},
                      ParameterCase{"AfterAQuotedProgramPath", "\"C:\\Program Files\\g.exe\" /ih x",
                                    "/ih"},
                      ParameterCase{"EmptyPairSkipped", "g.exe \"\" /ih", "/ih"},
                      ParameterCase{"TwoEmptyPairsSkipped", "g.exe \"\"\"\" /ih", "/ih"},
                      ParameterCase{"TabSeparates", "g.exe\t/ih", "/ih"},
                      ParameterCase{"AnyCode1To32Separates", "g.exe\x01/ih\x1f", "/ih"},
                      ParameterCase{"UpperCase", "g.exe /IH", "/IH"},
                      ParameterCase{"FurtherCharacters", "g.exe /ihx", "/ihx"},
                      ParameterCase{"BlankInsideQuotes", "g.exe \"a b\" c", "a b"},
                      ParameterCase{"InnerQuotesStay", "g.exe a\"b c\"d e", "a\"b c\"d"},
                      ParameterCase{"UnclosedQuote", "g.exe \" x", "\" x"},
                      ParameterCase{"LoneQuote", "g.exe \"", "\""},
                      ParameterCase{"OnlyAnEmptyPair", "g.exe \"\"", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Index 0 is the program path without its quotes; an index past the last parameter gives empty
// text.
TEST(CommandLineParameter, CountsFromTheProgramPath) {
  EXPECT_EQ(commandLineParameter("\"C:\\a b\\g.exe\" x /ih", 0), "C:\\a b\\g.exe");
  EXPECT_EQ(commandLineParameter("g.exe x /ih", 2), "/ih");
  EXPECT_EQ(commandLineParameter("g.exe x /ih", 3), "");
}

}  // namespace
}  // namespace grimlode
