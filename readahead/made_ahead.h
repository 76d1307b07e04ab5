// What the reading threads make of a file ahead of the reader's turn, and the maker they are
// given.
#pragma once

#include <functional>
#include <string>

#include "core/file_access.h"

namespace grimlode {

// What a reading thread makes of a file it has read, ahead of the reader's turn: a text, and a
// number of the maker's own.
struct MadeAhead {
  std::string text;
  int kind = 0;
};
// Makes `made` of the file at path, whose bytes `file` gives (the head read ahead, the rest from
// the file). It runs on the reading threads, several at once, for the files that opened, and
// must make what the reader would make of the file; what it throws is dropped, and the reader
// makes that file itself.
using MakeAhead = std::function<void(const std::string& path, ByteSource& file, MadeAhead& made)>;

}  // namespace grimlode
