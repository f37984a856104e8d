// CreateFinishingDialog: the window a description dictionary gives, laid
// out over the nib window "Finishing"/"Template" (one choice; four with a
// long middle title; a Help button wider than the space left of Cancel),
// the outputs it adds to the dictionary, and a nib that is not there.
#include <fstream>
#include <sstream>

#include "paperoutput/finishing/FinishingDialog.h"
#include "paperoutput/finishing/FinishingFixture.h"
#include "shell/TempFolders.h"

namespace {

using fintest::FinishingTest;
namespace fs = std::filesystem;
using testsupport::utf8;

// Subtracting two SInt16 values gives an int, so the result is cast back.
SInt16 width(const Rect& r) { return static_cast<SInt16>(r.right - r.left); }
SInt16 height(const Rect& r) { return static_cast<SInt16>(r.bottom - r.top); }

Rect boundsOf(ControlRef c) {
  Rect r{};
  GetControlBounds(c, &r);
  return r;
}

struct LayoutCase {
  const char* name;
  // The number of titles is also the number of choices that build asks for.
  std::vector<const char*> titles;
  bool wideHelp;  // the template's Help button is 200 pixels wide
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// build fills the members below and the test reads the results through output and array; TearDown
// then frees them. They are members, not locals, so that they are freed even when an ASSERT leaves
// the test early.
class Layout : public FinishingTest, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  // Runs after a failed build too, so each member is tested for null first. The base class comes
  // last, since the window was built with its window_.
  void TearDown() override {
    if (window) DisposeWindow(window);
    if (description) {
      // The two arrays are outputs of CreateFinishingDialog that the test has to release itself.
      // They are looked up in the dictionary, so this must come before the dictionary goes.
      for (CFStringRef key : {kDynamicUserPanesKey, kDynamicRadioButtonsKey})
        if (const void* a = CFDictionaryGetValue(description, key)) CFRelease(a);
      CFRelease(description);
    }
    // Set just for the wide Help case; the product's own bundle is not the test's to release.
    if (testBundle) CFRelease(testBundle);
    FinishingTest::TearDown();
  }

  // The product's nib with the Help button of the template made wide.
  CFBundleRef wideHelpBundle() {
    CFURLRef url = CFBundleCopyResourcesDirectoryURL(potest::productBundle());
    char path[4096] = {};
    CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path);
    CFRelease(url);
    std::ifstream in(fs::path(path) / "English.lproj" / "Finishing.nib");
    std::stringstream nib;
    nib << in.rdbuf();
    std::string text = nib.str();
    // The bounds read top, left, bottom, right: 44 - 20 is a width of 24, and the replacement's
    // 220 - 20 is 200. The text must match the nib to the character.
    const std::string help = R"(id="3" command="Vhlp" bounds="120 20 140 44")";
    const size_t at = text.find(help);
    // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
    // returns one. If the text is not found, the replace below throws and the test ends there.
    EXPECT_NE(at, std::string::npos);
    text.replace(at, help.size(), R"(id="3" command="Vhlp" bounds="120 20 140 220")");
    shelltest::writeFile(dir_ / "Wide.bundle" / "English.lproj" / "Finishing.nib", text);
    return shelltest::makeBundle(dir_ / "Wide.bundle", "", "");
  }

  OSStatus build(const LayoutCase& c) {
    CFBundleRef bundle = potest::productBundle();
    // Stored in the member as well, so that TearDown releases it.
    if (c.wideHelp) bundle = testBundle = wideHelpBundle();
    description = CreateFinishingDescription();
    CFMutableArrayRef titles = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFMutableArrayRef images = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (size_t i = 0; i < c.titles.size(); ++i) {
      CFStringRef t = CFStringCreateWithCString(nullptr, c.titles[i], kCFStringEncodingUTF8);
      CFArrayAppendValue(titles, t);
      // The array has retained the string, so the reference from the create call is given up here.
      CFRelease(t);
      CFArrayAppendValue(images, i % 2 ? CFSTR("ProductionFinishing_2St_RB.gif") : CFSTR("ProductionFinishing_2St_LT.gif"));
      // The third choice gets id 2002, for example; the test reads these ids back from the radios.
      ids.push_back({'Vshl', static_cast<SInt32>(2000 + i)});
    }
    const void* buttonTitles[] = {CFSTR("Confirm"), CFSTR("Cancel")};
    CFArrayRef buttons = CFArrayCreate(nullptr, buttonTitles, 2, &kCFTypeArrayCallBacks);
    CFDictionarySetValue(description, kDynamicWindowTitleKey, CFSTR("Layout"));
    CFDictionarySetValue(description, kDynamicTitlesKey, titles);
    CFDictionarySetValue(description, kDynamicImageFileNamesKey, images);
    CFDictionarySetValue(description, kDynamicButtonTitlesKey, buttons);
    // The dictionary gets a bare pointer into the vector. It is set after the last push_back,
    // which could have moved the elements, and ids must stay untouched while the description is in
    // use.
    CFDictionarySetValue(description, kDynamicControlIDsKey, ids.data());
    // The references are not released here but handed to keep, which holds them for as long as the
    // fixture lives.
    keep.a = titles;
    keep.b = images;
    keep.c = buttons;
    return CreateFinishingDialog(static_cast<SInt32>(c.titles.size()), description, bundle, window_, &window);
  }

  // A borrowed reference, null when the key is missing. The const_cast is there because
  // CFDictionaryGetValue returns a const pointer.
  ControlRef output(CFStringRef key) const {
    return static_cast<ControlRef>(const_cast<void*>(CFDictionaryGetValue(description, key)));
  }
  CFArrayRef array(CFStringRef key) const { return static_cast<CFArrayRef>(CFDictionaryGetValue(description, key)); }
  static ControlRef at(CFArrayRef a, CFIndex i) {
    return static_cast<ControlRef>(const_cast<void*>(CFArrayGetValueAtIndex(a, i)));
  }

  WindowRef window = nullptr;
  CFMutableDictionaryRef description = nullptr;
  CFBundleRef testBundle = nullptr;
  std::vector<ControlID> ids;
  struct Kept {
    CFTypeRef a = nullptr, b = nullptr, c = nullptr;
    // Runs when the fixture is destroyed, which is after TearDown, so the arrays outlast the
    // window and the description. CFRelease must not be given null, hence the test.
    ~Kept() {
      for (CFTypeRef x : {a, b, c})
        if (x) CFRelease(x);
    }
  } keep;
};

TEST_P(Layout, ChoicesStackBelowEachOtherAndTheButtonsFitBelowThem) {
  const LayoutCase& c = GetParam();
  // An ASSERT, because everything below reads outputs that a failed build would not have added.
  ASSERT_EQ(build(c), noErr);
  ASSERT_NE(window, nullptr);
  CFStringRef title = nullptr;
  CopyWindowTitleAsCFString(window, &title);
  EXPECT_EQ(utf8(title), "Layout");
  if (title) CFRelease(title);

  CFArrayRef panes = array(kDynamicUserPanesKey), radios = array(kDynamicRadioButtonsKey);
  ASSERT_EQ(CFArrayGetCount(panes), CFIndex(c.titles.size()));
  ASSERT_EQ(CFArrayGetCount(radios), CFIndex(c.titles.size()));
  Rect content{};
  GetWindowBounds(window, kWindowContentRgn, &content);
  // Each choice after the first adds a pane of 80 and a gap of 20 to the template's height: 160
  // for one choice, 260 for two, 460 for four.
  const SInt16 W = width(content), H = height(content);

  // Template: pane 20..100, buttons 120..140 of a 160-high window.
  EXPECT_EQ(H, 160 + (c.titles.size() - 1) * (80 + 20));
  SInt16 widest = 0;
  for (CFIndex i = 0; i < CFArrayGetCount(panes); ++i) {
    const Rect p = boundsOf(at(panes, i)), r = boundsOf(at(radios, i));
    // The tops go 20, 120, 220, 320.
    EXPECT_EQ(p.top, 20 + i * 100) << i;
    EXPECT_EQ(height(p), 80) << i;
    // 40 is half the pane's height: a radio 18 high on the first pane would start at 20 + 40 - 9 =
    // 51.
    EXPECT_EQ(r.top, p.top + 40 - height(r) / 2) << i;  // centred on its pane
    ControlID id{};
    GetControlID(at(radios, i), &id);
    EXPECT_EQ(id.id, 2000 + i);
    CFStringRef shown = nullptr;
    CopyControlTitleAsCFString(at(radios, i), &shown);
    EXPECT_EQ(utf8(shown), c.titles[i]);
    if (shown) CFRelease(shown);
    EXPECT_NE(GetFinishingImageName(at(panes, i), nullptr), nullptr) << i;
    // Keeps the right edge furthest out, to compare with that of the last radio.
    widest = std::max<SInt16>(widest, r.right);
  }
  const Rect last = boundsOf(at(radios, CFArrayGetCount(radios) - 1));

  const Rect ok = boundsOf(output(kDynamicOKButtonKey)), cancel = boundsOf(output(kDynamicCancelButtonKey)),
             help = boundsOf(output(kDynamicHelpButtonKey));
  EXPECT_EQ(ok.bottom, H - 20);
  EXPECT_EQ(cancel.bottom, ok.bottom);
  // Help ends 2 pixels below the other two buttons: at a height of 160, at 142 against 140.
  EXPECT_EQ(help.bottom, H - 18);
  EXPECT_EQ(help.left, 20);
  EXPECT_EQ(width(help), c.wideHelp ? 200 : 24);
  // With the wide button, Help spans 20 to 220, so Cancel starts at 260 and OK follows it; the row
  // of buttons then sets the window's width. Otherwise the radios set it, and OK and Cancel are
  // placed back from the right edge.
  if (c.wideHelp) {
    EXPECT_EQ(cancel.left, help.right + 40);
    EXPECT_EQ(ok.left, cancel.right + 8);
    EXPECT_EQ(W, ok.right + 20);
  } else {
    EXPECT_EQ(ok.right, W - 20);
    EXPECT_EQ(cancel.right, ok.left - 8);
    // The last radio placed decides the width, even when a middle one is
    // wider.
    EXPECT_EQ(W, last.right + 20);
  }
  if (c.titles.size() == 4) {
    // Makes sure the case tests what it is meant to: the long title really does reach further
    // right than the last one.
    EXPECT_GT(widest, last.right);
  }
}

const LayoutCase kLayouts[] = {
    {"OneChoice", {"Portrait - Left or Landscape - Top"}, false},
    {"FourWithALongMiddleTitle",
     {"Left", "A much longer title than any of the others in this dialog, by far", "Bottom",
      "Portrait - Right or Landscape - Bottom"},
     false},
    {"HelpWiderThanTheSpaceLeftOfCancel", {"Left", "Right"}, true},
};

INSTANTIATE_TEST_SUITE_P(Descriptions, Layout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinishingTest, TheImageNameIsAReferenceThePaneHoldsUntilItGoes) {
  // Made at run time and not with CFSTR, since the retain count of a constant string does not
  // follow retains and releases.
  CFStringRef name = CFStringCreateWithCString(nullptr, "ProductionFinishing_Bnd_LT.gif", kCFStringEncodingUTF8);
  const CFIndex before = CFGetRetainCount(name);
  ControlRef pane = nullptr;
  Rect bounds{10, 10, 90, 74};
  ASSERT_EQ(CreateUserPaneControl(window_, &bounds, kControlSupportsEmbedding, &pane), noErr);
  ASSERT_EQ(SetFinishingImageName(pane, name), noErr);
  ByteCount size = 0;
  ASSERT_EQ(GetControlPropertySize(pane, 'FDRW', 'dTaG', &size), noErr);
  // The property is as large as a pointer, so it holds the reference and not the characters.
  EXPECT_EQ(size, sizeof(CFStringRef));
  EXPECT_EQ(CFGetRetainCount(name), before + 1);
  EXPECT_EQ(GetFinishingImageName(pane, nullptr), name);
  DisposeControl(pane);
  // Disposing of the pane has to give back its reference. The test's own one keeps the string
  // alive until this count has been read.
  EXPECT_EQ(CFGetRetainCount(name), before);
  CFRelease(name);
}

TEST_F(FinishingTest, ABundleWithoutTheNibGivesItsStatusAndAddsNothing) {
  CFBundleRef empty = shelltest::makeBundle(dir_ / "Empty.bundle", "", "");
  CFMutableDictionaryRef description = CreateFinishingDescription();
  // One entry, so that a count of 1 afterwards shows nothing was added.
  CFDictionarySetValue(description, kDynamicTitlesKey, CFSTR("unused"));
  // A marker that is neither null nor a window: finding it unchanged shows that the failing call
  // did not write its output. It must not be used as a window.
  WindowRef window = reinterpret_cast<WindowRef>(0x1);
  EXPECT_NE(CreateFinishingDialog(1, description, empty, window_, &window), noErr);
  EXPECT_EQ(window, reinterpret_cast<WindowRef>(0x1));
  EXPECT_EQ(CFDictionaryGetCount(description), 1);
  CFRelease(description);
  CFRelease(empty);
}

}  // namespace
