// The current printer's PPD: opened through the current print session's
// printer once and kept until closed, NULL (and tried again next time) when
// any step fails, a path too long for the buffer refused rather than cut,
// the custom page-size limits read, and printers of other makers told apart.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "host/temp_dir.h"
#include "shell/PDEShell.h"
#include "services/PPDAccess.h"
#include "shell/ppd_test_support.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

namespace fs = std::filesystem;
using ppdtest::fixture;

// A print session for one printer, made the shell's current session for the
// test; the PPD is closed and the session released afterwards.
class CurrentPPD : public hosttest::TempDirTest {
 protected:
  void TearDown() override {
    PPDCloseCurrent();
    gCurrentPrintSession = nullptr;
    for (PMPrintSession session : sessions_) PMRelease(session);
    hosttest::TempDirTest::TearDown();
  }

  // A session whose printer has the PPD at path (nullptr: no PPD) and makes
  // it current.
  PMPrintSession useSession(const char* ppdPath) {
    PMPrintSession session = nullptr;
    EXPECT_EQ(PlatformSessionCreateForPrinter(CFSTR("Orvel Test"), ppdPath, "lpd://127.0.0.1/orvel", &session),
              kPMNoError);
    sessions_.push_back(session);
    gCurrentPrintSession = session;
    return session;
  }

  std::vector<PMPrintSession> sessions_;
};

TEST_F(CurrentPPD, OpensTheSessionPrintersPPDOnceAndKeepsIt) {
  useSession(fixture("Orvel-StdFinisher.ppd").c_str());
  ppd_file_t* ppd = PPDGetCurrent();
  ASSERT_NE(ppd, nullptr);
  EXPECT_STREQ(ppd->modelname, "Orvel Production 280 Standard");
  EXPECT_EQ(PPDGetCurrent(), ppd);

  PPDCloseCurrent();
  PPDCloseCurrent();  // closing again does nothing
  ppd = PPDGetCurrent();
  ASSERT_NE(ppd, nullptr);
  EXPECT_STREQ(ppd->modelname, "Orvel Production 280 Standard");
}

// Two panes in one process: each print session has its own printer's PPD,
// opened and closed on its own.
TEST_F(CurrentPPD, EachSessionHasItsOwnPrintersPPD) {
  PMPrintSession standard = useSession(fixture("Orvel-StdFinisher.ppd").c_str());
  ppd_file_t* first = PPDGetCurrent();
  ASSERT_NE(first, nullptr);
  PMPrintSession knq = useSession(fixture("Orvel-KNQ.ppd").c_str());
  ppd_file_t* second = PPDGetCurrent();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_STREQ(second->modelname, "Orvel Production 280 KNQ");

  gCurrentPrintSession = standard;
  EXPECT_EQ(PPDGetCurrent(), first);
  PPDReleasePrintSession(knq);
  EXPECT_EQ(PPDGetCurrent(), first);  // the other session's PPD stays open
  EXPECT_STREQ(first->modelname, "Orvel Production 280 Standard");
}

TEST_F(CurrentPPD, NoSessionNoPrinterOrNoPPDGiveNothing) {
  EXPECT_EQ(PPDGetCurrent(), nullptr);

  PMPrintSession bare = nullptr;
  ASSERT_EQ(PMCreateSession(&bare), kPMNoError);
  sessions_.push_back(bare);
  gCurrentPrintSession = bare;
  EXPECT_EQ(PPDGetCurrent(), nullptr);

  useSession(nullptr);
  EXPECT_EQ(PPDGetCurrent(), nullptr);
}

TEST_F(CurrentPPD, AFailedOpenIsTriedAgainOnTheNextCall) {
  fs::path later = path("later.ppd");
  useSession(later.c_str());
  EXPECT_EQ(PPDGetCurrent(), nullptr);

  std::ofstream(later) << "this is not a PPD file\n";
  EXPECT_EQ(PPDGetCurrent(), nullptr);  // libcups refuses a malformed file

  fs::copy_file(fixture("Orvel-KNQ.ppd"), later, fs::copy_options::overwrite_existing);
  ppd_file_t* ppd = PPDGetCurrent();
  ASSERT_NE(ppd, nullptr);
  EXPECT_STREQ(ppd->manufacturer, "Orvel");
}

// The path of the PPD is read into a buffer of 1024 bytes. A longer path is
// no PPD at all: opening its first 1023 bytes could open another file.
TEST_F(CurrentPPD, APathTooLongForTheBufferIsNotCut) {
  fs::path deep = dir_;
  while (deep.string().size() < 900) deep /= std::string(100, 'd');
  fs::create_directories(deep);
  std::string full = (deep / std::string(200, 'p')).string() + ".ppd";
  ASSERT_GT(full.size(), 1023u);
  std::string cut = full.substr(0, 1023);
  ASSERT_EQ(fs::path(cut).parent_path(), deep);  // the cut ends inside the file name
  fs::copy_file(fixture("Orvel-StdFinisher.ppd"), full);
  fs::copy_file(fixture("Orvel-KNQ.ppd"), cut);

  useSession(full.c_str());
  EXPECT_EQ(PPDGetCurrent(), nullptr);

  // A path that fits is opened.
  fs::path fits = deep / "short.ppd";
  fs::copy_file(fixture("Orvel-StdFinisher.ppd"), fits);
  useSession(fits.c_str());
  ASSERT_NE(PPDGetCurrent(), nullptr);
  EXPECT_STREQ(PPDGetCurrent()->modelname, "Orvel Production 280 Standard");
}

TEST_F(CurrentPPD, CarriesTheCustomPageSizeLimits) {
  useSession(fixture("Orvel-StdFinisher.ppd").c_str());
  ppd_file_t* ppd = PPDGetCurrent();
  ASSERT_NE(ppd, nullptr);
  EXPECT_TRUE(ppd->variable_sizes);
  EXPECT_FLOAT_EQ(ppd->custom_min[0], 252);
  EXPECT_FLOAT_EQ(ppd->custom_min[1], 360);
  EXPECT_FLOAT_EQ(ppd->custom_max[0], 936);
  EXPECT_FLOAT_EQ(ppd->custom_max[1], 1368);
}

// What the shell compares to tell the maker's printers from others: a real
// PPD of another maker, and one that names no manufacturer at all.
TEST_F(CurrentPPD, OtherMakersPPDsOpenWithTheirOwnManufacturer) {
  const char* foreign = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
  if (access(foreign, R_OK) != 0) GTEST_SKIP() << foreign << " is missing (scripts/install-deps installs it)";
  useSession(foreign);
  ppd_file_t* ppd = PPDGetCurrent();
  ASSERT_NE(ppd, nullptr);
  ASSERT_NE(ppd->manufacturer, nullptr);
  EXPECT_STRNE(ppd->manufacturer, "Orvel");
  PPDCloseCurrent();

  useSession(fixture("NoManufacturer.ppd").c_str());
  ppd = PPDGetCurrent();
  ASSERT_NE(ppd, nullptr);
  EXPECT_EQ(ppd->manufacturer, nullptr);
}

// The shell's Initialize on those printers: refused with -9530 before
// anything is set up (the installed options stay unloaded).
class InitializeRefuses : public CurrentPPD, public ::testing::WithParamInterface<const char*> {};

TEST_P(InitializeRefuses, APrinterOfAnotherMaker) {
  std::string ppdPath = GetParam()[0] == '/' ? GetParam() : fixture(GetParam());
  if (access(ppdPath.c_str(), R_OK) != 0) GTEST_SKIP() << ppdPath << " is missing (scripts/install-deps installs it)";
  PMPrintSession session = useSession(ppdPath.c_str());
  PDEShellContext context{};
  EXPECT_EQ(Initialize(reinterpret_cast<PMPDEContext>(&context), nullptr, nullptr, nullptr, session), -9530);
  EXPECT_EQ(context.printSession, nullptr);
  EXPECT_EQ(context.shellHandlerUPP, nullptr);

  ppdtest::OpenedPPD knq("Orvel-KNQ.ppd");
  EXPECT_TRUE(LoadInstallableOptions(knq.get(), InstalledFeatures));  // nothing was loaded before
  UnloadInstallableOptions();
}

INSTANTIATE_TEST_SUITE_P(PPDs, InitializeRefuses,
                         ::testing::Values("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", "NoManufacturer.ppd"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "DebianCupsPdf" : "NoManufacturer");
                         });

}  // namespace
