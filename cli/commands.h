// The three commands of grimlode-cli. Each returns the exit status: 0 when everything could be
// read, 1 when some file or folder could not (the output is complete all the same). What a
// command throws (a listing or a read that failed outright) ends it with its reason on standard
// error and the status 1 as well, its output cut short.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace grimlode::cli {

struct ScanRequest {
  std::string folder;
  bool fullLog = false;
  bool json = false;
  // At most this many threads list folders ahead, and as many read files ahead. A first scan
  // meets a cold disk, where what counts is how many listings and reads are in flight. On Linux
  // the pools start with one reading thread and no listing one and grow only while their
  // listings or reads wait for the disk, so a warm cache does not pay for them, and the limit
  // can be as high as a cold disk rewards: sixteen came within 3 % of an eight-thread raw walk,
  // eight within 13 %, and thirty-two gave no more. Under Wine every file call is a round trip
  // to one server and threads do not pay, so the Windows build keeps two.
#ifdef _WIN32
  unsigned threads = 2;
#else
  unsigned threads = 16;
#endif
};

int runScan(const ScanRequest& request);
int runDescribe(const std::vector<std::string>& paths);
int runDump(const std::string& path, std::int32_t offset);

}  // namespace grimlode::cli
