// What the information window does with a file apart from its window: reads its 513 leading
// bytes, renders the hex and character columns, describes it and starts the hex editor on it.
#pragma once

#include <memory>
#include <string>

#include "analysis/description_block.h"
#include "analysis/hex_dump_formatter.h"
#include "analysis/integer_array.h"
#include "analysis/leading_bytes_reader.h"
#include "core/file_access.h"
#include "core/process_launcher.h"
#include "core/value.h"
#include "infowin/hex_editor.h"

namespace grimlode {

// The add and clear inputs of a memo: add appends the text followed by CR LF.
class MemoSink {
 public:
  virtual ~MemoSink() = default;
  virtual void add(const std::string& utf8) = 0;
  virtual void clear() = 0;
};

class InfoWindowModel {
 public:
  InfoWindowModel(FileOpener& opener, FileNotices& notices, ProcessLauncher& launcher,
                  MemoSink& descriptionMemo, MemoSink& hexMemo, MemoSink& charMemo);

  // Everything "doOpen" does before the window is shown: the array emptied and filled, the
  // three memos cleared, the dump rendered, then the description added. An open asked while
  // another is under way (from under the notice box of its read) does nothing and returns
  // false: the window shows one file, and its 513 bytes only.
  bool open(const std::string& path);
  // "hexed.exe" and the path of the last open, quoted so that it stays one argument.
  LaunchOutcome startHexEditor();
  std::string hexEditorCommandLine() const;

  const Value& openedPath() const { return OpenedPath; }
  const IntegerArray& bytes() const { return *ByteArray; }

 private:
  ProcessLauncher& launcher_;
  MemoSink& descriptionMemo_;
  MemoSink& hexMemo_;
  MemoSink& charMemo_;

  bool opening_ = false;
  Value OpenedPath;
  std::shared_ptr<IntegerArray> ByteArray = std::make_shared<IntegerArray>();
  TClassMultiElementEx_8B47C50 ReaderBlock;
  TClassMultiElementEx_8B3ED2C DumpBlock;
  TClassMultiElementEx_8B5C560 InfoDescriptionBlock;
};

}  // namespace grimlode
