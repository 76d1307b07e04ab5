// The fields of one OGF file that the description shows: the type code and the strings its
// category carries (the text pair at 20 or 48, or the entry strings from 24).
#pragma once

#include <string>
#include <vector>

#include "analysis/ogf_type.h"
#include "core/ogf_stream.h"
#include "core/value.h"

namespace grimlode {

struct OgfFields {
  Value typeCode;  // the null value when the file could not be opened
  OgfCategory category = OgfCategory::Undefined;
  std::vector<std::string> strings;  // raw bytes, Windows-1251
};

// Opens path through stream (a path naming no file raises its notice), reads the type code,
// then the strings of its category in file order, and closes the file again.
OgfFields readOgfFields(OgfStream& stream, const std::string& path);

}  // namespace grimlode
