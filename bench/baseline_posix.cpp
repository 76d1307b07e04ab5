// The I/O limit of a scan on POSIX: the raw walk with the scan's rules (dot names skipped, links
// not followed, "*.ogf" in any letter case) and open, one 16-byte read, close per match,
// counting the four categories. One thread.
//   bench_baseline ROOT
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::size_t counts[4] = {0, 0, 0, 0};  // models, containers, lighting, undefined

bool isOgfName(const char* name) {
  const std::size_t length = std::strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".ogf") == 0;
}

void classify(const std::string& path) {
  std::uint8_t header[16] = {};
  std::int32_t code = -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (::pread(fd, header, sizeof header, 0) >= 16)
      code = static_cast<std::int32_t>(header[12] | header[13] << 8 | header[14] << 16 |
                                       static_cast<std::uint32_t>(header[15]) << 24);
    ::close(fd);
  }
  const int category = code == 2 || code == 17 ? 0 : code == 5 ? 1 : code == 6 ? 2 : 3;
  ++counts[category];
}

void walk(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::string path = folder + entry->d_name;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0) continue;
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR)
      walk(path + '/');
    else if (type != DT_LNK && isOgfName(entry->d_name))
      classify(path);
  }
  ::closedir(dir);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_baseline ROOT\n");
    return 2;
  }
  std::string root = argv[1];
  if (root.back() != '/') root += '/';
  walk(root);
  std::printf("%zu %zu %zu %zu\n", counts[0], counts[1], counts[2], counts[3]);
  return 0;
}
