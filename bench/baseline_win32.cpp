// The I/O limit of a scan on Win32: FindFirstFileW/FindNextFileW with the scan's rules, and
// CreateFileW, one 16-byte ReadFile, CloseHandle per match, counting the four categories.
//   bench_baseline_win32.exe ROOT
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::size_t counts[4] = {0, 0, 0, 0};  // models, containers, lighting, undefined

bool isOgfName(const wchar_t* name) {
  const std::size_t length = std::wcslen(name);
  // The length test comes first, so that the pointer to the last four characters can't fall before
  // the name's start.
  return length >= 4 && _wcsicmp(name + length - 4, L".ogf") == 0;
}

void classify(const std::wstring& path) {
  std::int32_t code = -1;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    std::uint8_t header[16] = {};
    DWORD got = 0;
    // Bytes 12 to 15 hold the code, lowest byte first: 05 00 00 00 gives 5, a container. A file
    // that can't be opened or has fewer than 16 bytes keeps -1 and counts as undefined.
    if (ReadFile(file, header, sizeof header, &got, nullptr) && got == 16)
      code = static_cast<std::int32_t>(header[12] | header[13] << 8 | header[14] << 16 |
                                       static_cast<std::uint32_t>(header[15]) << 24);
    CloseHandle(file);
  }
  const int category = code == 2 || code == 17 ? 0 : code == 5 ? 1 : code == 6 ? 2 : 3;
  ++counts[category];
}

void walk(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    // Also drops "." and "..", which would otherwise make the walk recurse without end.
    if (found.cFileName[0] == L'.') continue;
    const std::wstring path = folder + found.cFileName;
    const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Linked folders are not entered, so a junction to a parent can't cause a loop; a matching
      // file that is a reparse point is still classified.
      if (!link) walk(path + L'\\');
    } else if (isOgfName(found.cFileName)) {
      classify(path);
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_baseline_win32 ROOT\n");
    return 2;
  }
  std::wstring root = argv[1];
  // walk() appends "*" and entry names directly, so each folder it gets must end with a backslash.
  if (root.back() != L'\\') root += L'\\';
  walk(root);
  std::printf("%zu %zu %zu %zu\n", counts[0], counts[1], counts[2], counts[3]);
  return 0;
}
