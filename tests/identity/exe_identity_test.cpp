// What Windows reads from the built exes before running them: the version resource (Explorer's
// properties page), the application manifest and the imported DLLs (the loader), taken back out
// of the files.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Exe {
  const char* testName;
  const char* path;
  const wchar_t* originalFileName;
};

const Exe kExes[] = {
    {"grimlode", GRIMLODE_EXE_PATH, L"grimlode.exe"},
    {"grimlode_cli", GRIMLODE_CLI_EXE_PATH, L"grimlode-cli.exe"},
};

std::wstring toWide(const std::string& text) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Wine shows the Unix root as drive Z:.
std::wstring windowsPath(const char* path) {
  std::wstring wide = toWide(path);
  if (!wide.empty() && wide.front() == L'/') wide = L"Z:" + wide;
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

// Short names in test lists and messages.
void PrintTo(const Exe& exe, std::ostream* out) { *out << exe.testName; }
std::string exeTestName(const testing::TestParamInfo<Exe>& exe) { return exe.param.testName; }

// "0.3" as the four numbers of a version resource, missing parts 0: {0, 3, 0, 0}.
std::vector<WORD> versionNumbers(const std::string& text) {
  std::vector<WORD> numbers;
  std::istringstream parts(text);
  for (std::string part; std::getline(parts, part, '.');)
    numbers.push_back(static_cast<WORD>(std::stoi(part)));
  numbers.resize(4, 0);
  return numbers;
}

class VersionResourceTest : public testing::TestWithParam<Exe> {
 protected:
  void SetUp() override {
    const std::wstring path = windowsPath(GetParam().path);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_NE(size, 0u) << "no version resource in " << GetParam().path << " (error "
                        << GetLastError() << ")";
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data_.data()));
  }

  // A value of the string table named by the resource's first translation; empty when absent.
  std::wstring stringValue(const std::wstring& name) {
    struct Translation {
      WORD language;
      WORD codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof(Translation))
      return {};
    wchar_t block[64];
    swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translations[0].language,
             translations[0].codePage);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(data_.data(), (block + name).c_str(), reinterpret_cast<void**>(&value),
                        &length) ||
        length == 0)
      return {};
    return std::wstring(value, wcsnlen(value, length));
  }

  std::vector<unsigned char> data_;
};

TEST_P(VersionResourceTest, NumbersAreTheProjectVersion) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data_.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const std::vector<WORD> expected = versionNumbers(GRIMLODE_PROJECT_VERSION);
  const std::vector<WORD> fileVersion = {
      HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
      HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
  const std::vector<WORD> productVersion = {
      HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
      HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS)};
  EXPECT_EQ(fileVersion, expected);
  EXPECT_EQ(productVersion, expected);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_P(VersionResourceTest, StringsNameTheProductTheFileAndTheVersion) {
  const std::wstring version = toWide(GRIMLODE_PROJECT_VERSION);
  EXPECT_EQ(stringValue(L"ProductName"), L"Grimlode");
  EXPECT_EQ(stringValue(L"ProductVersion"), version);
  EXPECT_EQ(stringValue(L"FileVersion"), version);
  EXPECT_EQ(stringValue(L"OriginalFilename"), GetParam().originalFileName);
  EXPECT_NE(stringValue(L"FileDescription"), L"");
  EXPECT_NE(stringValue(L"LegalCopyright").find(L"2026"), std::wstring::npos);
}

INSTANTIATE_TEST_SUITE_P(Exes, VersionResourceTest, testing::ValuesIn(kExes), exeTestName);

class ManifestTest : public testing::TestWithParam<Exe> {
 protected:
  void SetUp() override {
    const std::wstring path = windowsPath(GetParam().path);
    module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << GetParam().path << " (error " << GetLastError() << ")";
    // The loader reads a program's manifest from resource 1 of type RT_MANIFEST.
    HRSRC resource = FindResourceW(module_, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(resource, nullptr) << "no manifest in " << GetParam().path;
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module_, resource)));
    ASSERT_NE(bytes, nullptr);
    manifest_.assign(bytes, SizeofResource(module_, resource));
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  bool declares(const std::string& text) const { return manifest_.find(text) != std::string::npos; }

  HMODULE module_ = nullptr;
  std::string manifest_;
};

TEST_P(ManifestTest, RunsAsInvokerOnWindows7To11WithLongPaths) {
  EXPECT_TRUE(declares(R"(<requestedExecutionLevel level="asInvoker")")) << manifest_;
  const char* supportedOs[] = {
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
  };
  for (const char* id : supportedOs)
    EXPECT_TRUE(declares(std::string(R"(<supportedOS Id=")") + id + R"("/>)")) << id;
  EXPECT_TRUE(declares(">true</longPathAware>")) << manifest_;
}

TEST_P(ManifestTest, KeepsTheClassicControls) {
  // Version 6 of the common controls would change the program's look.
  EXPECT_FALSE(declares("Microsoft.Windows.Common-Controls")) << manifest_;
}

INSTANTIATE_TEST_SUITE_P(Exes, ManifestTest, testing::ValuesIn(kExes), exeTestName);

// The DLLs a PE file imports, by the names its import directory gives, in lower case.
class ImportedDlls {
 public:
  explicit ImportedDlls(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    image_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  bool read(std::vector<std::string>& names, std::string& problem) {
    IMAGE_DOS_HEADER dos{};
    if (!copy(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return fail(problem, "no DOS header");
    IMAGE_NT_HEADERS64 nt{};
    const auto ntOffset = static_cast<std::size_t>(dos.e_lfanew);
    if (!copy(ntOffset, nt) || nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
      return fail(problem, "no 64-bit PE header");
    const std::size_t sections = ntOffset + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                 nt.FileHeader.SizeOfOptionalHeader;
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
      IMAGE_SECTION_HEADER section{};
      if (!copy(sections + i * sizeof(section), section)) return fail(problem, "cut short");
      sections_.push_back(section);
    }
    for (const int directory : {IMAGE_DIRECTORY_ENTRY_IMPORT, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT}) {
      const DWORD table = nt.OptionalHeader.DataDirectory[directory].VirtualAddress;
      if (table == 0) continue;
      // Both kinds of descriptor name their DLL by an RVA: the import one at offset 12, the
      // delay-load one at offset 4; a descriptor of zeros ends the table.
      const std::size_t size = directory == IMAGE_DIRECTORY_ENTRY_IMPORT ? 20 : 32;
      const std::size_t nameAt = directory == IMAGE_DIRECTORY_ENTRY_IMPORT ? 12 : 4;
      for (DWORD entry = table;; entry += static_cast<DWORD>(size)) {
        DWORD nameRva = 0;
        const std::size_t offset = fileOffset(entry);
        if (offset == 0 || !copy(offset + nameAt, nameRva)) return fail(problem, "bad imports");
        if (nameRva == 0) break;
        names.push_back(lowerCase(text(fileOffset(nameRva))));
      }
    }
    return true;
  }

 private:
  static bool fail(std::string& problem, const char* what) {
    problem = what;
    return false;
  }
  static std::string lowerCase(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  }
  template <typename Value>
  bool copy(std::size_t offset, Value& value) const {
    if (offset > image_.size() || image_.size() - offset < sizeof(Value)) return false;
    std::memcpy(&value, image_.data() + offset, sizeof(Value));
    return true;
  }
  std::size_t fileOffset(DWORD rva) const {
    for (const IMAGE_SECTION_HEADER& section : sections_) {
      if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData)
        return rva - section.VirtualAddress + section.PointerToRawData;
    }
    return 0;
  }
  std::string text(std::size_t offset) const {
    std::string name;
    while (offset != 0 && offset < image_.size() && image_[offset] != '\0')
      name += image_[offset++];
    return name;
  }

  std::vector<char> image_;
  std::vector<IMAGE_SECTION_HEADER> sections_;
};

// Windows 10 and 11 load these from the system folder whatever the search order says (the
// KnownDLLs list of the session manager, and ntdll, which every process has).
const std::set<std::string> kKnownDlls = {
    "advapi32.dll", "clbcatq.dll",  "combase.dll",  "comdlg32.dll", "coml2.dll",    "difxapi.dll",
    "gdi32.dll",    "gdiplus.dll",  "imagehlp.dll", "imm32.dll",    "kernel32.dll", "msctf.dll",
    "msvcrt.dll",   "normaliz.dll", "nsi.dll",      "ntdll.dll",    "ole32.dll",    "oleaut32.dll",
    "psapi.dll",    "rpcrt4.dll",   "sechost.dll",  "setupapi.dll", "shcore.dll",   "shell32.dll",
    "shlwapi.dll",  "user32.dll",   "wldap32.dll",  "ws2_32.dll",
};

class ImportTest : public testing::TestWithParam<Exe> {};

// Any other DLL (comctl32, version, uxtheme, ...) would be looked for in the exe's own folder
// first, before any code of the program runs: a download folder could slip one in. Such DLLs
// are loaded at run time from the system folder instead.
TEST_P(ImportTest, ImportsOnlyTheSystemsKnownDlls) {
  std::vector<std::string> names;
  std::string problem;
  ASSERT_TRUE(ImportedDlls(windowsPath(GetParam().path)).read(names, problem))
      << GetParam().path << ": " << problem;
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names) EXPECT_TRUE(kKnownDlls.contains(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Exes, ImportTest, testing::ValuesIn(kExes), exeTestName);

}  // namespace
