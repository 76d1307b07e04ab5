// The built grimlode.exe carries the point lists of its blocks as resources of type 100 (one
// point name a line, CR LF between lines) and its icon "ICON0": read back from the program file
// itself, as the system loads resources.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <set>
#include <string>

#include "driver/test_paths.h"
#include "driver/wide_text.h"

namespace grimlode::gui_test {
namespace {

constexpr WORD kPointListType = 100;

struct PointList {
  const wchar_t* name;
  const char* text;
};

const PointList kPointLists[] = {
    {L"Str1", "doEvent1"},
    {L"Str2", "onEvent1"},
    {L"Str3", "doEvent1\r\ndoEvent11\r\ndoEvent12"},
    {L"Str4", "onEvent1"},
    {L"Str5", "doEvent1\r\ndoClear"},
    {L"Str6", "onEvent2"},
    {L"Str7", "FileName\r\nArray"},
    {L"Str8", "doOperation"},
    {L"Str9", "onDelete\r\nonEvent"},
    {L"Str10", "Var3"},
    {L"Str11", "Array"},
    {L"Str12", "doOpen"},
    {L"Str13", "IntAr"},
};

// A group icon directory entry as stored in a resource (GRPICONDIRENTRY).
#pragma pack(push, 2)
struct IconDirectoryEntry {
  BYTE width;
  BYTE height;
  BYTE colourCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

std::wstring upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

BOOL CALLBACK collectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  reinterpret_cast<std::set<std::wstring>*>(names)->insert(
      IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(name))
                           : upper(name));
  return TRUE;
}

class ProgramResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(programPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << "cannot load " << toUtf8(programPath()) << " as data, error "
                                << GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // The resource's bytes, or nothing when the program has no such resource.
  std::optional<std::string> resource(LPCWSTR name, LPCWSTR type) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return std::nullopt;
    HGLOBAL loaded = LoadResource(module_, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return std::nullopt;
    return std::string(static_cast<const char*>(bytes), SizeofResource(module_, found));
  }
  // The names of every resource of the type, upper-cased as the system compares them.
  std::set<std::wstring> names(LPCWSTR type) const {
    std::set<std::wstring> found;
    EnumResourceNamesW(module_, type, collectName, reinterpret_cast<LONG_PTR>(&found));
    return found;
  }

  HMODULE module_ = nullptr;
};

TEST_F(ProgramResourcesTest, PointListsOfTheBlocksAreResourcesOfType100) {
  std::set<std::wstring> expectedNames;
  for (const PointList& list : kPointLists) {
    expectedNames.insert(upper(list.name));
    EXPECT_EQ(resource(list.name, MAKEINTRESOURCEW(kPointListType)), list.text)
        << toUtf8(list.name);
  }
  EXPECT_EQ(names(MAKEINTRESOURCEW(kPointListType)), expectedNames) << "no other lists";
}

// The only icon: one image of 16 by 16 pixels at 24 bits per pixel.
TEST_F(ProgramResourcesTest, IconZeroIsTheOnlyIconWithOneImageOf16By16PixelsAt24Bits) {
  EXPECT_EQ(names(RT_GROUP_ICON), std::set<std::wstring>{L"ICON0"});
  const std::optional<std::string> group = resource(L"ICON0", RT_GROUP_ICON);
  ASSERT_TRUE(group.has_value()) << "no group icon ICON0";
  ASSERT_GE(group->size(), 6 + sizeof(IconDirectoryEntry));
  const auto word = [&](size_t at) {
    return static_cast<WORD>(static_cast<unsigned char>((*group)[at]) |
                             static_cast<unsigned char>((*group)[at + 1]) << 8);
  };
  EXPECT_EQ(word(2), 1) << "an icon, not a cursor";
  ASSERT_EQ(word(4), 1) << "images in the icon";
  IconDirectoryEntry image{};
  std::copy_n(group->data() + 6, sizeof(image), reinterpret_cast<char*>(&image));
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 16);
  EXPECT_EQ(image.bitCount, 24);
  const std::optional<std::string> bits = resource(MAKEINTRESOURCEW(image.id), RT_ICON);
  ASSERT_TRUE(bits.has_value()) << "the image of the group is missing";
  EXPECT_EQ(bits->size(), image.bytes);
}

}  // namespace
}  // namespace grimlode::gui_test
