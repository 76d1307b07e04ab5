// What --json reports of one file: its type code, its category and the strings of its category,
// read by the same rules as the file description.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/ogf_type.h"
#include "core/ogf_stream.h"

namespace grimlode::cli {

struct OgfRecord {
  std::optional<std::int32_t> typeCode;  // none when the file could not be opened
  OgfCategory category = OgfCategory::Undefined;
  std::vector<std::string> strings;  // UTF-8
};

// Opens the file once through stream (a missing file raises its notice) and reads its record.
OgfRecord readOgfRecord(OgfStream& stream, const std::string& path);

std::string_view categoryKey(OgfCategory category);  // "model", "container", ...

}  // namespace grimlode::cli
