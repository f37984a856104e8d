// The Image Options panel end to end: pde-host plays the sample script on
// the sample printer (resolution, halftone screen, mirror image, the
// highlight colour with its custom and maker colours, an image shift) and
// the ticket holds the panel's keys; the panel is the popup's third item;
// a picture of the panel and of every dialog the script opens is kept for
// review beside the test program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/run_host.h"
#include "host/temp_dir.h"
#include "platform/cf.h"
#include "support/cf_test_support.h"

namespace {

namespace fs = std::filesystem;

// Two scripts are played through the host: one sets the panel's options and is checked against the
// ticket and the pictures, the other only checks the panel's place in the popup. The lookups build
// on each other: entry() finds a key's dictionary, value() takes the setting from it, and member()
// reads one number from a setting that is itself a dictionary. Everything they return by pointer
// belongs to the ticket, so it must be read before the ticket is released.
class ImageOptionsHost : public hosttest::TempDirTest {
 protected:
  hosttest::Result run(const std::vector<std::string>& args) {
    // Existing values are overwritten, so settings in the person's own home folder are not the
    // ones named to the host.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PLATFORM_LOCAL_ROOT"}) setenv(name, dir_.c_str(), 1);
    return hosttest::runHost(PDE_HOST_BINARY, dir_, args);
  }
  static CFDictionaryRef entry(CFDictionaryRef ticket, const char* key) {
    auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(ticket, CFSTR("Items")));
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    // A ticket without Items gives null here, as a missing key does, and value() passes that null
    // on.
    auto found = items ? static_cast<CFDictionaryRef>(CFDictionaryGetValue(items, k)) : nullptr;
    CFRelease(k);
    return found;
  }
  static CFTypeRef value(CFDictionaryRef ticket, const char* key) {
    CFDictionaryRef e = entry(ticket, key);
    return e ? CFDictionaryGetValue(e, CFSTR("Value")) : nullptr;
  }
  static SInt32 member(CFTypeRef dict, const char* key) {
    // The type is checked before the cast, because a setting may be absent or a plain number. Both
    // cases give -12345, which no expectation uses.
    if (!dict || CFGetTypeID(dict) != CFDictionaryGetTypeID()) return -12345;
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFTypeRef v = CFDictionaryGetValue(static_cast<CFDictionaryRef>(dict), k);
    CFRelease(k);
    return testsupport::int32Of(v, -12345);
  }
};

TEST_F(ImageOptionsHost, TheSampleScriptStoresThePanelsKeys) {
  const fs::path pictures = fs::path(ORVEL_TEST_BINARY_DIR) / "pictures" / "image-options";
  // This folder is outside the fixture's directory and outlives the test. Pictures from an earlier
  // run would be counted below, so they are cleared first.
  fs::remove_all(pictures);
  fs::create_directories(pictures);
  hosttest::Result r = run({"--script", ORVEL_IMAGE_OPTIONS_SCRIPT, "--out", path("ticket.plist").string(),
                            "--snapshot", (pictures / "ImageOptionsPanel.png").string(), "--snapshot-dir",
                            pictures.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  CFDictionaryRef ticket = hosttest::parseTicket(hosttest::readFile(path("ticket.plist")));
  ASSERT_NE(ticket, nullptr);

  for (const char* key : {"com.orvel.print.Resolution", "com.orvel.print.HalftoneScreen",
                          "com.orvel.print.InvertImageOptions", "com.orvel.print.HighlightColorOptionsJob",
                          "com.orvel.print.ImageShiftOptionsJob"}) {
    // The loop needs the entry and not just its value, since Client is stored beside Value.
    CFDictionaryRef e = entry(ticket, key);
    ASSERT_NE(e, nullptr) << key;
    auto client = static_cast<CFStringRef>(CFDictionaryGetValue(e, CFSTR("Client")));
    EXPECT_TRUE(client && CFEqual(client, CFSTR("V"))) << key;
  }
  EXPECT_EQ(testsupport::int32Of(value(ticket, "com.orvel.print.Resolution"), -1), 1);
  EXPECT_EQ(testsupport::int32Of(value(ticket, "com.orvel.print.HalftoneScreen"), -1), 29);
  CFTypeRef invert = value(ticket, "com.orvel.print.InvertImageOptions");
  EXPECT_EQ(member(invert, "MirrorImage"), 1);
  // The untouched option must be present as 0; a missing member would read as -12345 and fail.
  EXPECT_EQ(member(invert, "NegativeImage"), 0);
  CFTypeRef colour = value(ticket, "com.orvel.print.HighlightColorOptionsJob");
  EXPECT_EQ(member(colour, "HighlightMappingAlgorithm"), 2);
  EXPECT_EQ(member(colour, "HighlightMappingColor"), 13);
  EXPECT_EQ(member(colour, "HighlightColorMappingRGB"), 0);
  EXPECT_EQ(member(colour, "HighlightColorMappingH"), 20000);
  EXPECT_EQ(member(colour, "HighlightColorMappingS"), 8000);
  EXPECT_EQ(member(colour, "HighlightColorMappingV"), 9000);
  // Dictionary keys match letter by letter, so this spelling has to stay the same as the one in
  // the ticket.
  EXPECT_EQ(member(colour, "HiglightPrintingColor"), 15);
  EXPECT_EQ(member(colour, "HighlightOrvelPrintingColor"), 120);
  EXPECT_EQ(member(colour, "HighlightMismatchAction"), 3);
  CFTypeRef shift = value(ticket, "com.orvel.print.ImageShiftOptionsJob");
  EXPECT_EQ(member(shift, "Option"), 1);
  // The stored number counts hundredths of a millimetre: 0.25 in is 6.35 mm, which gives 635.
  EXPECT_EQ(member(shift, "X1"), 635);  // 0.25 in
  CFRelease(ticket);

  // The panel's picture, and each dialog's when it opened and when it closed.
  size_t shown = 0;
  // Each comparison adds 1 or 0, so only names containing "-shown.png" count, and the panel's own
  // picture is left out.
  for (const auto& e : fs::directory_iterator(pictures))
    shown += e.path().filename().string().find("-shown.png") != std::string::npos;
  EXPECT_EQ(shown, 4u);
  EXPECT_TRUE(fs::exists(pictures / "ImageOptionsPanel.png"));
}

TEST_F(ImageOptionsHost, ThePanelIsThePopupsThirdItem) {
  // The item is chosen by position and then checked by title, so reordering the popup fails the
  // script. The exit status carries the whole result, and the ticket is not read.
  hosttest::writeFile(path("third.script"),
                      "window \"Print\"\n"
                      "choose Vshl:16 3\n"
                      "expect-selected Vshl:16 \"Image Options\"\n"
                      "expect-visible VPDE:1502\n");
  hosttest::Result r = run({"--script", path("third.script").string(), "--out", path("ticket.plist").string()});
  ASSERT_EQ(r.status, 0) << r.err;
}

}  // namespace
