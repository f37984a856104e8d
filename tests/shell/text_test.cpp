// Localized texts: lookups in a fixture bundle's string table used as
// formats, and numbers with decimals in English and German locales.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "TempFolders.h"
#include "platform/ui.h"
#include "platform/ui/ViewImpl.h"
#include "services/LocalizedText.h"

namespace {

using shelltest::Owned;
using shelltest::str;
using shelltest::utf8;

// Gives each test a window with a label and a button, all three reading "initial", so that a text
// that was set can be told from one left alone.
class LocalizedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table's values become format strings. The umlaut literal is split before the e because a
    // hex escape takes in every hex digit that follows, and e would be read as part of \x9F.
    bundle_ = shelltest::makeBundle(dir_ / "Texts.bundle", "",
                                    "\"copies\" = \"%d copies of %@\";\n"
                                    "\"plain\" = \"Paper Type\";\n"
                                    "\"umlaut\" = \"Gr\xC3\xBC\xC3\x9F" "e %s\";\n"
                                    "\"greedy\" = \"%@ and %d and %s\";\n");
    // A failed assertion in SetUp skips the test body but not TearDown, which is why TearDown has
    // to cope with a null window or bundle.
    ASSERT_NE(nullptr, bundle_);
    // A Rect is given as top, left, bottom, right, so this window is 400 wide and 300 high.
    Rect bounds = {100, 100, 400, 500};
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window_));
    Rect r = {10, 10, 30, 200};
    Owned<CFStringRef> initial(str("initial"));
    ASSERT_EQ(noErr, CreateStaticTextControl(window_, &r, initial, nullptr, &label_));
    ASSERT_EQ(noErr, CreatePushButtonControl(window_, &r, initial, &button_));
    ASSERT_EQ(noErr, SetWindowTitleWithCFString(window_, initial));
  }
  void TearDown() override {
    // The controls go with their window, so label_ and button_ are not disposed of separately.
    if (window_) DisposeWindow(window_);
    if (bundle_) CFRelease(bundle_);
  }

  // The text of a Copy result, which is released.
  static std::string adopt(CFStringRef s) {
    // The characters have to be copied out before the release, which may free the string.
    std::string out = utf8(s);
    if (s) CFRelease(s);
    return out;
  }
  std::string labelText() {
    CFStringRef text = nullptr;
    // The text comes back as a reference the caller owns, so it goes through adopt like the two
    // Copy results below.
    GetControlData(label_, kControlEntireControl, kControlStaticTextCFStringTag, sizeof text, &text, nullptr);
    return adopt(text);
  }
  std::string buttonTitle() {
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(button_, &title);
    return adopt(title);
  }
  std::string windowTitle() {
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(window_, &title);
    return adopt(title);
  }

  // Holds the bundle's files. TearDown releases the bundle before this member is destroyed.
  shelltest::TempDir dir_;
  CFBundleRef bundle_ = nullptr;
  WindowRef window_ = nullptr;
  // Belongs to window_, as button_ does, and is not valid after the window is disposed of.
  ControlRef label_ = nullptr;
  ControlRef button_ = nullptr;
};

TEST_F(LocalizedTextTest, LookedUpTextIsTheFormatOfTheArguments) {
  Owned<CFStringRef> tray(str("Top Tray"));
  // Taken before the change, so that the later comparison shows that setting the text also asked
  // for a redraw.
  const unsigned drawn = ui::asView(label_)->drawRequests;
  // The arguments fill the conversions in order, 3 for %d and the tray for %@. The raw reference
  // is passed with get() because a variadic call does no conversion from the Owned wrapper.
  SetLocalizedStaticText(bundle_, CFSTR("copies"), label_, 3, tray.get());
  EXPECT_EQ("3 copies of Top Tray", labelText());
  EXPECT_LT(drawn, ui::asView(label_)->drawRequests);

  // Here the argument is a plain C string for %s, while the format around it holds non-ASCII text.
  SetLocalizedControlTitle(bundle_, CFSTR("umlaut"), button_, "an alle");
  EXPECT_EQ("Gr\xC3\xBC\xC3\x9F" "e an alle", buttonTitle());

  SetLocalizedWindowTitle(bundle_, CFSTR("plain"), window_);
  EXPECT_EQ("Paper Type", windowTitle());
}

TEST_F(LocalizedTextTest, MissingKeyShowsStringNotFoundWhateverTheArguments) {
  // The arguments differ in number and type from call to call, yet the fallback text comes out
  // unchanged, so none of them is printed into it.
  SetLocalizedStaticText(bundle_, CFSTR("no such key"), label_, 12, "text", 2.5);
  EXPECT_EQ("STRING NOT FOUND", labelText());
  SetLocalizedControlTitle(bundle_, CFSTR("no such key"), button_);
  EXPECT_EQ("STRING NOT FOUND", buttonTitle());
  SetLocalizedWindowTitle(bundle_, CFSTR("no such key"), window_, "x");
  EXPECT_EQ("STRING NOT FOUND", windowTitle());
}

TEST_F(LocalizedTextTest, TextWithMoreConversionsThanArgumentsPrintsNothingForTheRest) {
  Owned<CFStringRef> name(str("Cover"));
  // The one argument goes to %@; %d and %s print nothing but the text around them stays, which
  // leaves two spaces between the two words "and" and one at the end. In C's printf missing
  // arguments would be undefined behaviour, so this result is a rule of its own.
  SetLocalizedStaticText(bundle_, CFSTR("greedy"), label_, name.get());
  EXPECT_EQ("Cover and  and ", labelText());
  SetLocalizedStaticText(bundle_, CFSTR("greedy"), label_);
  EXPECT_EQ(" and  and ", labelText());
}

TEST_F(LocalizedTextTest, NullBundleKeyOrTargetChangesNothing) {
  // Each call lacks exactly one of bundle, key and target. The text is checked once at the end,
  // since any call that went through would have replaced "initial".
  SetLocalizedStaticText(nullptr, CFSTR("plain"), label_);
  SetLocalizedStaticText(bundle_, nullptr, label_);
  SetLocalizedStaticText(bundle_, CFSTR("plain"), nullptr);
  SetLocalizedControlTitle(nullptr, CFSTR("plain"), button_);
  SetLocalizedControlTitle(bundle_, CFSTR("plain"), nullptr);
  SetLocalizedWindowTitle(bundle_, nullptr, window_);
  SetLocalizedWindowTitle(bundle_, CFSTR("plain"), nullptr);
  EXPECT_EQ("initial", labelText());
  EXPECT_EQ("initial", buttonTitle());
  EXPECT_EQ("initial", windowTitle());
  // Without a bundle there is no string at all, not the STRING NOT FOUND text that a missing key
  // gives.
  EXPECT_EQ(nullptr, CopyLocalizedFormattedString(nullptr, CFSTR("plain")));
}

// ---- Numbers with decimals ------------------------------------------------

struct NumberCase {
  const char* locale;
  // The number shown is value divided by ten to the power of decimals.
  long value;
  unsigned long decimals;
  const char* expected;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.locale << " " << c.value << "/10^" << c.decimals << " -> \"" << c.expected << "\"";
}

class NumberWithDecimalsTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberWithDecimalsTest, FormatsTheQuotientInTheCurrentLocale) {
  const NumberCase& c = GetParam();
  // The locale has to be set before the text is made and holds until the end of the test. Cases
  // that share a process switch between English and German, so a locale remembered from an earlier
  // call would give the wrong separators.
  shelltest::ScopedEnv locale("LC_ALL", c.locale);
  Owned<CFStringRef> text(CreateLocalizedCFStringFromNumberWithDecimals(c.value, c.decimals));
  ASSERT_TRUE(text);
  EXPECT_EQ(c.expected, utf8(text));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, NumberWithDecimalsTest,
    ::testing::Values(NumberCase{"en_US.UTF-8", 125, 1, "12.5"}, NumberCase{"de_DE.UTF-8", 125, 1, "12,5"},
                      NumberCase{"en_US.UTF-8", -15, 1, "-1.5"}, NumberCase{"de_DE.UTF-8", -15, 1, "-1,5"},
                      NumberCase{"en_US.UTF-8", 7, 0, "7"}, NumberCase{"en_US.UTF-8", 120, 1, "12.0"},
                      NumberCase{"en_US.UTF-8", 5, 2, "0.05"}, NumberCase{"de_DE.UTF-8", 123456, 2, "1.234,56"},
                      NumberCase{"en_US.UTF-8", 123456, 2, "1,234.56"},
                      NumberCase{"en_US.UTF-8", 1234567, 0, "1,234,567"},
                      NumberCase{"de_DE.UTF-8", 1234567, 0, "1.234.567"},
                      // Whole numbers are 32-bit: a wider value wraps as the original's did.
                      NumberCase{"en_US.UTF-8", 0x100000007L, 0, "7"}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
