// The I/O limit of a scan on POSIX with many requests in flight: the raw walk with the scan's
// rules (dot names skipped, links not followed, "*.ogf" in any letter case), and openat, one
// 16-byte pread, close per match, on THREADS threads (8 by default) that share one stack of
// folders. Files are classified in no particular order: it marks what a cold disk can give.
// With --own-files each thread has a table of open files of its own (unshare(CLONE_FILES)), as
// the scan's threads have: on a warm cache, threads sharing one table spend most of their time
// on its lock. THREADS 0 is one thread per usable processor. `--own-files ROOT 0` is the limit
// walk of the benchmarks.
//   bench_baseline_parallel [--own-files] ROOT [THREADS]
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Counts {
  std::size_t of[4] = {0, 0, 0, 0};  // models, containers, lighting, undefined
};

bool isOgfName(const char* name) {
  const std::size_t length = std::strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".ogf") == 0;
}

void classify(int folder, const char* name, Counts& counts) {
  std::uint8_t header[16] = {};
  std::int32_t code = -1;
  const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (::pread(fd, header, sizeof header, 0) >= 16)
      code = static_cast<std::int32_t>(header[12] | header[13] << 8 | header[14] << 16 |
                                       static_cast<std::uint32_t>(header[15]) << 24);
    ::close(fd);
  }
  ++counts.of[code == 2 || code == 17 ? 0 : code == 5 ? 1 : code == 6 ? 2 : 3];
}

// Folders waiting to be walked; the walk ends when none waits and no thread walks one.
class FolderStack {
 public:
  void push(std::string folder) {
    std::lock_guard lock(mutex_);
    folders_.push_back(std::move(folder));
    wakes_.notify_one();
  }
  // The next folder, or false once the whole tree is walked.
  bool pop(std::string& folder) {
    std::unique_lock lock(mutex_);
    --busy_;
    if (busy_ == 0 && folders_.empty()) wakes_.notify_all();
    wakes_.wait(lock, [&] { return !folders_.empty() || busy_ == 0; });
    if (folders_.empty()) return false;
    folder = std::move(folders_.back());
    folders_.pop_back();
    ++busy_;
    return true;
  }
  void setBusy(std::size_t threads) { busy_ = threads; }

 private:
  std::mutex mutex_;
  std::condition_variable wakes_;
  std::vector<std::string> folders_;
  std::size_t busy_ = 0;
};

void walkOne(const std::string& folder, FolderStack& stack, Counts& counts) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR)
      stack.push(folder + entry->d_name + '/');
    else if (type != DT_LNK && isOgfName(entry->d_name))
      classify(::dirfd(dir), entry->d_name, counts);
  }
  ::closedir(dir);
}

unsigned usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  const unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? online : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool ownFiles = argc > 1 && std::strcmp(argv[1], "--own-files") == 0;
  if (ownFiles) {
    --argc;
    ++argv;
  }
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: bench_baseline_parallel [--own-files] ROOT [THREADS]\n");
    return 2;
  }
  std::string root = argv[1];
  if (root.back() != '/') root += '/';
  unsigned threadCount = argc == 3 ? static_cast<unsigned>(std::atoi(argv[2])) : 8;
  if (threadCount == 0) threadCount = usableProcessors();
  FolderStack stack;
  stack.setBusy(threadCount);
  stack.push(root);
  std::vector<Counts> counts(threadCount);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < threadCount; ++i)
    threads.emplace_back([&, i] {
      if (ownFiles && ::unshare(CLONE_FILES) != 0) std::perror("unshare(CLONE_FILES)");
      for (std::string folder; stack.pop(folder);) walkOne(folder, stack, counts[i]);
    });
  for (std::thread& thread : threads) thread.join();
  Counts total;
  for (const Counts& each : counts)
    for (int c = 0; c < 4; ++c) total.of[c] += each.of[c];
  std::printf("%zu %zu %zu %zu\n", total.of[0], total.of[1], total.of[2], total.of[3]);
  return 0;
}
