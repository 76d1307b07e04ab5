// Files and folders made and removed by their exact names, also where Windows would read a name
// otherwise: there through the long form ("\\?\"), so that "nul.ogf" is a file and not the NUL
// device, "trail .ogf" keeps its blank and a path may pass 260 characters. On other systems such
// names are ordinary.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace grimlode::testing {

#ifdef _WIN32
// The long form of an absolute path.
inline std::wstring literalPath(const std::filesystem::path& path) {
  std::wstring text = path.wstring();
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
  }
  if (text.starts_with(L"\\\\?\\")) return text;
  if (text.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + text.substr(2);
  return L"\\\\?\\" + text;
}

// Removes a file, or a folder with everything in it, by its long form.
inline void removeLiterally(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    ::SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW entry{};
  const HANDLE listing = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (listing != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") removeLiterally(path + L"\\" + name);
    } while (::FindNextFileW(listing, &entry));
    ::FindClose(listing);
  }
  ::RemoveDirectoryW(path.c_str());
}
#endif

// Makes `folder` and the folders on its way.
inline void makeFoldersLiterally(const std::filesystem::path& folder) {
#ifdef _WIN32
  std::filesystem::path made = folder.root_path();
  for (const std::filesystem::path& element : folder.relative_path()) {
    made /= element;
    if (!::CreateDirectoryW(literalPath(made).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      throw std::runtime_error("cannot make a folder");
    }
  }
#else
  std::filesystem::create_directories(folder);
#endif
}

// Writes `bytes` to the file `file`, with the folders on its way.
inline void writeFileLiterally(const std::filesystem::path& file, std::string_view bytes) {
  makeFoldersLiterally(file.parent_path());
#ifdef _WIN32
  const HANDLE handle = ::CreateFileW(literalPath(file).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const bool ok =
      handle != INVALID_HANDLE_VALUE &&
      ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
#else
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const bool ok = out.good();
#endif
  if (!ok) throw std::runtime_error("cannot write a file");
}

// Removes `path` with everything in it.
inline void removeTreeLiterally(const std::filesystem::path& path) {
#ifdef _WIN32
  removeLiterally(literalPath(path));
#else
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
#endif
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class LiteralTree {
 public:
  LiteralTree() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    root_ = std::filesystem::temp_directory_path() /
            ("grimlode-names-" + std::to_string(stamp) + "-" + std::to_string(++counter));
    makeFoldersLiterally(root_);
  }
  LiteralTree(const LiteralTree&) = delete;
  LiteralTree& operator=(const LiteralTree&) = delete;
  ~LiteralTree() { removeTreeLiterally(root_); }

  const std::filesystem::path& path() const { return root_; }

  // Writes the file `relative` (UTF-8, "/" between folders), with the folders on its way.
  std::filesystem::path write(std::string_view relative, std::string_view bytes) const {
    const std::filesystem::path file = root_ / std::u8string(relative.begin(), relative.end());
    writeFileLiterally(file, bytes);
    return file;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace grimlode::testing
