// The PPD-localisation plug-in: "PimCups.plugin" in the Resources folder of
// the bundle that carries the product's identifier is loaded when the PPD
// opens, on 10.5 and later, and its InvokeLocalizedPPD is called once with
// the open PPD; its change of a choice text shows. Without the plug-in or
// its entry point the PPD's own texts are used.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "host/temp_dir.h"
#include "platform/system.h"
#include "shell/PDEShell.h"
#include "services/PPDAccess.h"
#include "shell/ppd_test_support.h"

namespace {

using ppdtest::createBundle;
using ppdtest::fixture;
using ppdtest::take;

class PimCups : public hosttest::TempDirTest {
 protected:
  void SetUp() override {
    hosttest::TempDirTest::SetUp();
    ASSERT_EQ(PlatformSessionCreateForPrinter(CFSTR("Orvel Test"), fixture("Orvel-StdFinisher.ppd").c_str(),
                                              "lpd://127.0.0.1/orvel", &session_),
              kPMNoError);
    gCurrentPrintSession = session_;
  }
  void TearDown() override {
    PPDCloseCurrent();
    gCurrentPrintSession = nullptr;
    if (session_) PMRelease(session_);
    if (host_) CFRelease(host_);  // the next test's host takes the identifier
    PlatformSetSystemVersion(10, 6, 8);
    hosttest::TempDirTest::TearDown();
  }

  // Makes the bundle at folder the one that carries the product's identifier.
  void useHost(const std::string& folder) {
    host_ = createBundle(folder);
    ASSERT_NE(host_, nullptr) << folder;
    ASSERT_EQ(CFBundleGetBundleWithIdentifier(CFSTR(kOrvelPDEBundleIdentifier)), host_);
  }

  // How often the fixture plug-in of PimCupsHost.plugin has been called in
  // this process.
  static int callCount() {
    CFBundleRef plugin = createBundle(std::string(ORVEL_PIMCUPS_HOST) + "/Contents/Resources/PimCups.plugin");
    if (!plugin) return -1;
    auto count =
        reinterpret_cast<int (*)()>(CFBundleGetFunctionPointerForName(plugin, CFSTR("PimCupsFixtureCallCount")));
    int answer = count ? count() : -1;
    CFRelease(plugin);
    return answer;
  }

  static std::string duplexOffText() {
    return take(PPDCopyChoiceText(PPDGetCurrent(), CFSTR("Duplex"), CFSTR("None")));
  }

  PMPrintSession session_ = nullptr;
  CFBundleRef host_ = nullptr;
};

TEST_F(PimCups, IsCalledOnceWhenThePPDOpensAndItsChangeShows) {
  useHost(ORVEL_PIMCUPS_HOST);
  int before = callCount();
  ASSERT_GE(before, 0);

  ASSERT_NE(PPDGetCurrent(), nullptr);
  EXPECT_EQ(callCount(), before + 1);
  EXPECT_EQ(duplexOffText(), "Localized Off");
  EXPECT_EQ(take(PPDCopyChoiceText(PPDGetCurrent(), CFSTR("Duplex"), CFSTR("DuplexTumble"))), "Short-Edge Binding");

  PPDGetCurrent();  // the open PPD is kept: no second call
  EXPECT_EQ(callCount(), before + 1);

  PPDCloseCurrent();
  ASSERT_NE(PPDGetCurrent(), nullptr);  // a newly opened PPD is localised again
  EXPECT_EQ(callCount(), before + 2);
}

struct VersionCase {
  SInt32 major, minor, bugFix;
  bool called;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.major << "." << c.minor << "." << c.bugFix; }

class PimCupsOnSystem : public PimCups, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(PimCupsOnSystem, IsCalledFrom10_5On) {
  useHost(ORVEL_PIMCUPS_HOST);
  PlatformSetSystemVersion(GetParam().major, GetParam().minor, GetParam().bugFix);
  int before = callCount();
  ASSERT_NE(PPDGetCurrent(), nullptr);
  EXPECT_EQ(callCount(), before + (GetParam().called ? 1 : 0));
  EXPECT_EQ(duplexOffText(), GetParam().called ? "Localized Off" : "Off");
}

INSTANTIATE_TEST_SUITE_P(Versions, PimCupsOnSystem,
                         ::testing::Values(VersionCase{10, 3, 9, false}, VersionCase{10, 4, 11, false},
                                           VersionCase{10, 5, 0, true}, VersionCase{10, 6, 8, true}));

TEST_F(PimCups, APlugInWithoutTheEntryPointChangesNothing) {
  useHost(ORVEL_PIMCUPS_SILENT_HOST);
  ASSERT_NE(PPDGetCurrent(), nullptr);
  EXPECT_EQ(duplexOffText(), "Off");
}

TEST_F(PimCups, ABundleWithoutThePlugInUsesThePPDsOwnTexts) {
  std::filesystem::create_directories(path("Bare.plugin/Contents/Resources"));
  std::ofstream(path("Bare.plugin/Contents/Info.plist"))
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleIdentifier</key><string>" kOrvelPDEBundleIdentifier "</string></dict></plist>\n";
  useHost(path("Bare.plugin").string());
  int before = callCount();
  ASSERT_NE(PPDGetCurrent(), nullptr);
  EXPECT_EQ(duplexOffText(), "Off");
  EXPECT_EQ(callCount(), before);
}

TEST_F(PimCups, NoBundleWithTheIdentifierUsesThePPDsOwnTexts) {
  ASSERT_EQ(CFBundleGetBundleWithIdentifier(CFSTR(kOrvelPDEBundleIdentifier)), nullptr);
  ASSERT_NE(PPDGetCurrent(), nullptr);
  EXPECT_EQ(duplexOffText(), "Off");
}

}  // namespace
