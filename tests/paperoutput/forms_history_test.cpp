// The Paper/Output panel's form-name histories: read once for the pane and
// carried through every record a Sync makes, so that the switches and Syncs
// of a pane write nothing, and a history a dialog changed reaches its file
// when the pane terminates.
#include <sys/stat.h>

#include <string>
#include <tuple>

#include "panels/BackgroundFormsOptions.h"
#include "paperoutput/PanelFixture.h"
#include "shell/TempFolders.h"

namespace {

using potest::PanelTest;

std::tuple<ino_t, long, long> stampOf(const std::filesystem::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return {st.st_ino, static_cast<long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}

TEST_F(PanelTest, AFormHistoryChangedInADialogReachesItsFileAtTerminate) {
  const std::filesystem::path file = std::filesystem::path(dir_) / "Preferences/com.orvel.print.backgroundforms";
  shelltest::writeFile(file, shelltest::plist("<dict><key>ExistingFormsArray</key><array><string>Letterhead</string>"
                                              "</array><key>Other</key><string>kept</string></dict>"));
  const auto before = stampOf(file);
  openPanel();
  PMPDEContext pde = reinterpret_cast<PMPDEContext>(context_);

  // What the background-form setup does on OK: the name the user chose
  // goes first in the pane's history.
  CFArrayRef existing = nullptr;
  ASSERT_EQ(context_->backgroundForms->existingFormsArray(&existing), noErr);
  CFMutableArrayRef changed = CFArrayCreateMutableCopy(nullptr, 0, existing);
  CFArrayInsertValueAtIndex(changed, 0, CFSTR("Logo"));
  context_->backgroundForms->setExistingFormsArray(changed);
  CFRelease(changed);

  // Switches and Syncs: a ticket without the background-forms dictionary
  // gives the panel a new record each time; the change stays with the pane
  // and nothing is written yet.
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(PaperOutputSync(pde, session_, false), noErr);
    ASSERT_EQ(PaperOutputSync(pde, session_, true), noErr);
  }
  EXPECT_EQ(stampOf(file), before);
  ASSERT_EQ(context_->backgroundForms->existingFormsArray(&existing), noErr);
  ASSERT_EQ(CFArrayGetCount(existing), 2);
  EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(existing, 0), CFSTR("Logo")));

  PaperOutputTerminate(pde, noErr);
  context_ = nullptr;
  std::optional<std::string> text = shelltest::readFile(file);
  ASSERT_TRUE(text);
  const size_t logo = text->find("<string>Logo</string>"), letterhead = text->find("<string>Letterhead</string>");
  ASSERT_NE(logo, std::string::npos) << *text;
  EXPECT_LT(logo, letterhead) << *text;
  EXPECT_NE(text->find("<key>Other</key>"), std::string::npos) << *text;
}

}  // namespace
