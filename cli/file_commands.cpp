// describe and dump: one file at a time, as the information window shows it.
#include <memory>

#include "analysis/description_block.h"
#include "analysis/hex_dump_formatter.h"
#include "analysis/leading_bytes_reader.h"
#include "cli/cli_output.h"
#include "cli/commands.h"
#include "core/cp1251.h"
#include "platform/file_services.h"

namespace grimlode::cli {

int runDescribe(const std::vector<std::string>& paths) {
  Notices notices;
  const std::unique_ptr<FileOpener> system = makeSystemFileOpener();
  ReportingOpener reporting(*system, notices);
  TClassMultiElementEx_8B5C560 description(reporting, notices);
  ResultOutput out;
  // The description memo adds the text and one more line end.
  for (const std::string& path : paths) out.addLine(description.describe(path));
  out.flush();
  return notices.anyUnread() ? 1 : 0;
}

int runDump(const std::string& path, std::int32_t offset) {
  Notices notices;
  const std::unique_ptr<FileOpener> system = makeSystemFileOpener();
  ReportingOpener reporting(*system, notices);
  auto bytes = std::make_shared<IntegerArray>();

  TClassMultiElementEx_8B47C50 reader(reporting, notices);
  reader.FileName = [&] { return Value(path); };
  reader.Array = [&] { return bytes; };
  reader.doClear(Value(offset));

  // The hex column first, then the character column with the window's visible stand-ins.
  std::vector<std::string> hexLines, charLines;
  TClassMultiElementEx_8B3ED2C dump;
  dump.Array = [&] { return bytes; };
  dump.onDelete = [&](const std::string& line) { hexLines.push_back(line); };
  dump.onEvent = [&](std::int32_t) { charLines.push_back(oemGlyphs(dump.Var3())); };
  dump.doOperation();

  ResultOutput out;
  for (const auto& line : hexLines) out.addLine(line);
  out.addLine("");
  for (const auto& line : charLines) out.addLine(line);
  out.flush();
  return notices.anyUnread() ? 1 : 0;
}

}  // namespace grimlode::cli
