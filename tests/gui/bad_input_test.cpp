// Input the program must survive: a folder it cannot list, and a 20 MB model whose strings run
// to the end of the file.
#include <aclapi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "information_window_fixture.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

// Gives `folder` a DACL with no entries, which denies every access to everyone; the owner may
// still give access back. False when the system refuses.
bool denyAllAccess(const std::filesystem::path& folder) {
  ACL empty{};
  if (!InitializeAcl(&empty, sizeof(empty), ACL_REVISION)) return false;
  std::wstring name = folder.wstring();
  return SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                               nullptr, nullptr, &empty, nullptr) == ERROR_SUCCESS;
}

void allowAllAccess(const std::filesystem::path& folder) {
  std::wstring name = folder.wstring();
  // A null DACL grants everything.
  SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        nullptr, nullptr);
}

bool canList(const std::filesystem::path& folder) {
  WIN32_FIND_DATAW entry{};
  HANDLE listing = FindFirstFileW((folder / L"*.*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return false;
  FindClose(listing);
  return true;
}

using BadInputTest = InformationWindowFixture;

TEST_F(BadInputTest, FolderThatCannotBeListedIsPassedOver) {
  folder.makeFolder(L"tree\\locked");
  folder.makeFolder(L"tree\\open");
  folder.writeFile(L"tree\\locked\\hidden away.ogf", OgfBuilder::model("a", "b").str());
  folder.writeFile(L"tree\\open\\seen.ogf", OgfBuilder::model("a", "b").str());
  const auto locked = folder / L"tree\\locked";
  const bool denied = denyAllAccess(locked);
  if (!denied || canList(locked)) {
    allowAllAccess(locked);
    GTEST_SKIP() << "the folder stays listable after its access was denied (Wine keeps ACLs "
                    "but does not enforce them, and Unix permissions do not bind root)";
  }
  startMainWindow();
  scan(pathOf(L"tree"));
  const std::string log = logText();
  allowAllAccess(locked);
  EXPECT_EQ(listBoxRows(controls.fileListBox), std::vector<std::string>{"seen"});
  EXPECT_EQ(log, totalLine(1) + reportLines(1, 0, 0, 0));
  EXPECT_EQ(closeProgram(), 0u);
}

// A model whose first string runs from offset 20 to the end of a 20 MB file: no zero byte.
constexpr size_t kHugeSize = 20u << 20;

TEST_F(BadInputTest, HugeFileWithoutZeroByteIsLoggedAndOpenedWithoutTrouble) {
  folder.makeFolder(L"tree");
  {
    std::string head = OgfBuilder().typeCode(2).str();
    head.resize(20, 'A');
    std::ofstream file(folder / L"tree\\huge.ogf", std::ios::binary | std::ios::trunc);
    file.write(head.data(), static_cast<std::streamsize>(head.size()));
    const std::string block(1u << 20, 'A');
    for (size_t written = head.size(); written < kHugeSize; written += block.size()) {
      const size_t size = std::min(block.size(), kHugeSize - written);
      file.write(block.data(), static_cast<std::streamsize>(size));
    }
    ASSERT_TRUE(file.good());
  }
  startMainWindow();
  setFullLog(true);
  scan(pathOf(L"tree"));
  const std::string path = pathOf(L"tree\\huge.ogf");
  const std::string description = "Файл \r\n[ " + path + " ]  \r\nсодержит МОДЕЛЬ\r\n<" +
                                  std::string(kHugeSize - 20, 'A') + ">\r\n<>\r\n";
  const std::string log = logText();
  const std::string expected = totalLine(1) + description + "\r\n" + reportLines(1, 0, 0, 0);
  EXPECT_EQ(log.size(), expected.size());
  // Not EXPECT_EQ: a failure would print 20 MB.
  EXPECT_TRUE(log == expected) << "the log starts with: " << log.substr(0, 200);

  const HWND window = openRow("huge");
  const InformationWindowControls info = findInformationWindowControls(window);
  const std::string hex = windowText(info.hexMemo);
  EXPECT_EQ(hex.substr(0, 12), "4F|47|46|2D|");
  EXPECT_EQ(hex.substr(hex.size() - 4), "41\r\n") << "the byte at 512";
  EXPECT_TRUE(windowText(info.descriptionMemo) == description + "\r\n");
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
