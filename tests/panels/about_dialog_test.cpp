// The About dialog on the sample printer's session: the model shown from
// the printer-info ticket's make and model, the version from the bundle,
// the brand picture, the 'CLOS' command, the dialog's picture; and the
// mimic file name chosen by the installed finishers of real PPD fixtures.
#include <gtest/gtest.h>

#include <string>

#include "About/AboutDialog.h"
#include "About/DeviceMimic.h"
#include "shell/PDEShell.h"
#include "services/PPDAccess.h"
#include "services/TicketAccess.h"
#include "shell/ppd_test_support.h"
#include "support/ProductFixture.h"

namespace {

// A macro, because the folder is itself a string literal macro and the compiler joins the two
// adjacent literals.
#define kSamplePPD ORVEL_SHARED_FIXTURES "/../../host/samples/Orvel-Sample.ppd"

using producttest::utf8;
const robot::Target kModel{'Vshl', kAboutModelTextID};
const robot::Target kVersion{'Vshl', kAboutVersionTextID};
const robot::Target kNotice{'Vshl', kAboutNoticeTextID};

class AboutTest : public producttest::ProductTest {
 protected:
  // The base comes first, then the session, then the ticket that is got from it. A failed ASSERT
  // here skips the test body but not TearDown, which is why TearDown checks session_ before
  // releasing it. info_ is got from the session and not released on its own.
  void SetUp() override {
    ProductTest::SetUp();
    ASSERT_EQ(PlatformSessionCreateForPrinter(CFSTR("Sample"), kSamplePPD, "lpd://127.0.0.1/orvel", &session_), noErr);
    ASSERT_EQ(GetTicketFromSession(session_, kPDE_PMPrinterInfoRef, &info_), noErr);
    ASSERT_NE(info_, nullptr);
    gCurrentPrintSession = session_;
  }
  void TearDown() override {
    // Cleared before the release, so that the global doesn't point at a session that is gone.
    gCurrentPrintSession = nullptr;
    if (session_) PMRelease(session_);
    ProductTest::TearDown();
  }
  // Runs the dialog with the steps (which must end it); its status.
  OSStatus run(robot::Steps steps) {
    // The steps are queued first because RunModalAboutDialog returns only when one of them has
    // ended the dialog.
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue("About", std::move(steps));
    OSStatus status = RunModalAboutDialog(bundle_);
    EXPECT_FALSE(bot.failed());
    return status;
  }

  PMPrintSession session_ = nullptr;
  PMTicketRef info_ = nullptr;
};

// Fixes the starting point of the model cases: the ticket's name still has the maker's name in
// front, so it is the dialog that takes it off.
TEST_F(AboutTest, TheSessionsPrinterInfoTicketHoldsThePPDsNickName) {
  CFStringRef name = nullptr;
  ASSERT_EQ(PMTicketGetCFString(info_, kPMTopLevel, kPMTopLevel, kPMMakeAndModelNameKey, &name), noErr);
  EXPECT_EQ(utf8(name), "Orvel Production 280 PS");
}

struct ModelCase {
  const char* name;
  const char* makeAndModel;  // nullptr: the ticket has no such item
  const char* shown;
};
// Lets GoogleTest print a case by its name instead of as raw bytes. It is found through the
// struct's namespace, so it has to stay in the same one.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; AboutTest already brings in testing::Test, which
// TestWithParam would add a second time.
class AboutModel : public AboutTest, public ::testing::WithParamInterface<ModelCase> {};

// What is taken off is the name together with the space after it, repeatedly at the start and also
// at the end. So "Production 280 Orvel " keeps the space before the name, "Orvel-280" isn't
// touched, and a name in the middle stays.
TEST_P(AboutModel, ShowsTheModelWithoutTheMakersNameAtItsEnds) {
  const ModelCase& c = GetParam();
  if (c.makeAndModel) {
    shelltest::Owned<CFStringRef> value(shelltest::str(c.makeAndModel));
    ASSERT_EQ(PMTicketSetCFString(info_, CFSTR("test"), kPMMakeAndModelNameKey, value, false), noErr);
  } else {
    ASSERT_EQ(PMTicketReleaseItem(info_, kPMMakeAndModelNameKey), noErr);
  }
  // Capturing starts after the ticket is changed, so the text holds only what is printed during
  // the dialog's run. The message has to appear exactly when the item is missing, and the dialog
  // still has to open then, with a generic model.
  testing::internal::CaptureStderr();
  ASSERT_EQ(run(robot::Steps().expectText(kModel, c.shown).command(kAboutCloseCommand)), noErr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("ERROR: Could not find kPMMakeAndModelNameKey in PMTicket") != std::string::npos,
            c.makeAndModel == nullptr)
      << err;
}

INSTANTIATE_TEST_SUITE_P(
    Names, AboutModel,
    ::testing::Values(ModelCase{"Leading", "Orvel Production 280 PS", "Production 280 PS"},
                      ModelCase{"Repeated", "Orvel Orvel Production 280", "Production 280"},
                      ModelCase{"Trailing", "Production 280 Orvel ", "Production 280 "},
                      ModelCase{"Inside", "Production Orvel 280", "Production Orvel 280"},
                      ModelCase{"WithoutTheSpace", "Orvel-280", "Orvel-280"},
                      ModelCase{"None", "Production 280", "Production 280"},
                      ModelCase{"KeyMissing", nullptr, "Production Printer"}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

TEST_F(AboutTest, ShowsTheBundlesVersionTheNoticeAndTheBrandPicture) {
  ASSERT_EQ(run(robot::Steps()
                    .expectText(kVersion, "Version 6.0 (6.0.0)")
                    .expectText(kNotice, "Orvel and the Orvel logo are trademarks of Orvel.")
                    .call("the brand picture fills the window",
                          [](WindowRef window) {
                            // A failed ASSERT in here leaves only this step, not the test, but
                            // still counts as a failure.
                            HIViewRef view = nullptr;
                            ASSERT_EQ(HIViewFindByID(HIViewGetRoot(window), HIViewID{kAboutSignature, kAboutImageViewID},
                                                     &view),
                                      noErr);
                            CGImageRef image = HIImageViewGetImage(view);
                            ASSERT_NE(image, nullptr);
                            EXPECT_EQ(CGImageGetWidth(image), 400u);
                            EXPECT_EQ(CGImageGetHeight(image), 300u);
                          })
                    .snapshot(producttest::picturePath("about.png"))
                    .command(kAboutCloseCommand)),
            noErr);
  EXPECT_EQ(LoadImage(bundle_, CFSTR("No Such Picture.png")), nullptr);
}

TEST_F(AboutTest, OnlyCLOSEndsTheDialog) {
  // Another command leaves it open: the steps after it still run in it.
  ASSERT_EQ(run(robot::Steps().command('abcd').command(kHICommandOK).expectText(kModel, "Production 280 PS").click(
                "Close")),
            noErr);
}

// SetUp has already set the session, so it is taken away here; TearDown still releases it through
// session_. The model shown is the same as with the key missing, but here no message may be
// printed.
TEST_F(AboutTest, WithoutAPrintSessionTheModelStaysAsTheNibHasIt) {
  gCurrentPrintSession = nullptr;
  testing::internal::CaptureStderr();
  ASSERT_EQ(run(robot::Steps().expectText(kModel, "Production Printer").command(kAboutCloseCommand)), noErr);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("kPMMakeAndModelNameKey"), std::string::npos);
}

// ---- The mimic file name --------------------------------------------------------------------

struct MimicCase {
  const char* fixture;  // nullptr: no installed options loaded
  const char* expected;
};
void PrintTo(const MimicCase& c, std::ostream* os) { *os << (c.fixture ? c.fixture : "none"); }

class DeviceMimic : public ::testing::TestWithParam<MimicCase> {
 protected:
  // The loaded options outlive a single case, so they are dropped after each; the case without a
  // fixture relies on finding none.
  void TearDown() override { UnloadInstallableOptions(); }
};

TEST_P(DeviceMimic, FollowsTheInstalledFinishers) {
  std::unique_ptr<ppdtest::OpenedPPD> ppd;
  if (GetParam().fixture) {
    ppd = std::make_unique<ppdtest::OpenedPPD>(GetParam().fixture);
    ASSERT_NE(ppd->get(), nullptr);
    ASSERT_TRUE(LoadInstallableOptions(ppd->get(), InstalledFeatures));
  }
  CFStringRef name = CopyDeviceMimicFilename();
  EXPECT_EQ(utf8(name), GetParam().expected);
  CFRelease(name);  // allowed, does nothing
  // Asking again after the release shows that the name is still intact.
  EXPECT_EQ(utf8(CopyDeviceMimicFilename()), GetParam().expected);
}

// The names have to match to the character: with a finisher suffix an underscore stands before HC,
// without one a space. The standard finisher and no loaded options give the same name. The cases
// go by number, since the fixture names hold characters that test names can't; PrintTo shows the
// fixture.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, DeviceMimic,
    ::testing::Values(
        // A finishing-architecture finisher wins over the booklet maker.
        MimicCase{"Orvel-KNQ.ppd", "Mimic_TQ_Lumora_4255_4280_HC Standard+KNQ.gif"},
        MimicCase{"Orvel-NoFinisherOption.ppd", "Mimic_TQ_Lumora_4255_4280_HC Standard+WBL.gif"},
        MimicCase{"Orvel-StdFinisher.ppd", "Mimic_TQ_Lumora_4255_4280 HC Standard.gif"},
        MimicCase{nullptr, "Mimic_TQ_Lumora_4255_4280 HC Standard.gif"}));

}  // namespace
