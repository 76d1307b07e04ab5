// The three commands of grimlode-cli. Each returns the exit status: 0 when everything could be
// read, 1 when some file or folder could not (the output is complete all the same).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace grimlode::cli {

struct ScanRequest {
  std::string folder;
  bool fullLog = false;
  bool json = false;
  unsigned threads = 2;  // threads that list folders ahead, and as many that read files ahead
};

int runScan(const ScanRequest& request);
int runDescribe(const std::vector<std::string>& paths);
int runDump(const std::string& path, std::int32_t offset);

}  // namespace grimlode::cli
