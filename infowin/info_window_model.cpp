#include "infowin/info_window_model.h"

#include "core/cp1251.h"

namespace grimlode {

InfoWindowModel::InfoWindowModel(FileOpener& opener, FileNotices& notices,
                                 ProcessLauncher& launcher, MemoSink& descriptionMemo,
                                 MemoSink& hexMemo, MemoSink& charMemo)
    : launcher_(launcher),
      descriptionMemo_(descriptionMemo),
      hexMemo_(hexMemo),
      charMemo_(charMemo),
      ReaderBlock(opener, notices),
      InfoDescriptionBlock(opener, notices) {
  ReaderBlock.FileName = [this] { return OpenedPath; };
  ReaderBlock.Array = [this] { return ByteArray; };
  DumpBlock.Array = [this] { return ByteArray; };
  DumpBlock.onDelete = [this](const std::string& line) { hexMemo_.add(line); };
  // The character memo takes the line through Var3 while the event is handled; bytes with no
  // printable form are shown as the OEM font's glyphs so no line breaks or ends early.
  DumpBlock.onEvent = [this](std::int32_t) { charMemo_.add(oemGlyphs(DumpBlock.Var3())); };
  InfoDescriptionBlock.onEvent1 = [this](const std::string& text) { descriptionMemo_.add(text); };
}

bool InfoWindowModel::open(const std::string& path) {
  if (opening_) return false;
  opening_ = true;
  struct EndOfOpen {
    bool& opening;
    ~EndOfOpen() { opening = false; }
  } endOfOpen{opening_};
  OpenedPath = Value(path);
  ByteArray->clear();
  ReaderBlock.doEvent1();
  descriptionMemo_.clear();
  hexMemo_.clear();
  charMemo_.clear();
  DumpBlock.doOperation();
  InfoDescriptionBlock.doEvent1(path);
  return true;
}

std::string InfoWindowModel::hexEditorCommandLine() const {
  return grimlode::hexEditorCommandLine(OpenedPath.toText());
}

LaunchOutcome InfoWindowModel::startHexEditor() {
  return launcher_.start(hexEditorCommandLine(), 1);
}

}  // namespace grimlode
