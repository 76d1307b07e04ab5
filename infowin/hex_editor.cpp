/*
 * Builds the command line that opens a file in the external editor, and words the Russian notice
 * for a launch that failed from its outcome.
 */
#include "infowin/hex_editor.h"

namespace grimlode {

std::string hexEditorCommandLine(const std::string& path) {
  return std::string(kHexEditorProgram) + " " + quoteArgument(path);
}

// `notFound` picks the opening sentence and adds the closing advice; `systemError` is shown only
// when the editor was found but did not start.
std::string hexEditorNotStartedText(const LaunchOutcome& outcome) {
  const std::string program(kHexEditorProgram);
  std::string text = outcome.notFound
                         ? "Не найден редактор " + program + "."
                         : "Не удалось запустить редактор " + program + " (код ошибки " +
                               std::to_string(outcome.systemError) + ").";
  // The order in which it is looked for (not in the current folder).
  text += "\r\n\r\nРедактор ищется по порядку:\r\n";
  text += "- в каталоге программы: " + outcome.programFolder + "\r\n";
  text += "- в системных каталогах Windows\r\n";
  text += "- в каталогах из переменной PATH";
  if (outcome.notFound) text += "\r\n\r\nПоложите " + program + " в каталог программы.";
  return text;
}

}  // namespace grimlode
