// PlatformCheckPPDFile: the PPD check pde-host makes before it builds a
// session, over real files in a temporary directory.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/print/HostSupport.h"
#include "host/temp_dir.h"
#include "support/cf_test_support.h"

namespace {

namespace fs = std::filesystem;

struct PPDCase {
  // Becomes the end of the test's name through the lambda at the instantiation below, so it must
  // be unique.
  const char* name;
  const char* contents;  // NULL: no file at all
  OSStatus status;
  const char* manufacturer;  // expected on success ("(null)" for none)
  const char* nickName;
  const char* error;  // expected in the error text on failure
};

void PrintTo(const PPDCase& c, std::ostream* os) { *os << c.name; }

class PPDCheck : public hosttest::TempDirTest, public ::testing::WithParamInterface<PPDCase> {};

TEST_P(PPDCheck, AnswersTheMakerOrSaysWhyNot) {
  const PPDCase& c = GetParam();
  fs::path file = dir_ / "printer.ppd";
  // Null contents leave the file unmade, while "" makes an empty one, and the two cases expect
  // different messages. Binary mode keeps the bytes as given. The text is written as a C string,
  // so it ends at the first zero byte: BinaryJunk puts seven bytes in the file.
  if (c.contents) std::ofstream(file, std::ios::binary) << c.contents;
  // Out-pointers start with garbage: a failure must clear them.
  CFStringRef manufacturer = CFSTR("stale"), nickName = CFSTR("stale"), error = CFSTR("stale");
  EXPECT_EQ(PlatformCheckPPDFile(file.c_str(), &manufacturer, &nickName, &error), c.status);
  if (c.status == kPMNoError) {
    EXPECT_EQ(testsupport::utf8(manufacturer), c.manufacturer);
    EXPECT_EQ(testsupport::utf8(nickName), c.nickName);
    // Success has to clear the error pointer as well, since it too started as "stale".
    EXPECT_EQ(error, nullptr);
  } else {
    EXPECT_EQ(manufacturer, nullptr);
    EXPECT_EQ(nickName, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(testsupport::utf8(error).find(file.string() + ": "), std::string::npos) << testsupport::utf8(error);
    EXPECT_NE(testsupport::utf8(error).find(c.error), std::string::npos) << testsupport::utf8(error);
  }
  // The caller owns the strings it gets back. The null test is needed because CFRelease does not
  // accept null.
  for (CFStringRef s : {manufacturer, nickName, error})
    if (s) CFRelease(s);
}

// In SaysUTF8ButIsNot the lone byte E9 is not valid UTF-8, and the expected C3 A9 is the same
// letter read as Latin-1. In BinaryJunk the literal is split after "\x7F" because a hex escape
// takes in all hex digits that follow, and E is one.
const PPDCase kCases[] = {
    {"Minimal", "*PPD-Adobe: \"4.3\"\n*Manufacturer: \"Orvel\"\n*NickName: \"Orvel 1\"\n", kPMNoError, "Orvel",
     "Orvel 1", ""},
    {"NoNickName", "*PPD-Adobe: \"4.3\"\n*Manufacturer: \"Orvel\"\n", kPMNoError, "Orvel", "(null)", ""},
    {"UTF8Texts", "*PPD-Adobe: \"4.3\"\n*LanguageEncoding: UTF-8\n*Manufacturer: \"Orv\xC3\xA9l\"\n", kPMNoError,
     "Orv\xC3\xA9l", "(null)", ""},
    {"Latin1Texts", "*PPD-Adobe: \"4.3\"\n*LanguageEncoding: ISOLatin1\n*Manufacturer: \"Orv\xE9l\"\n", kPMNoError,
     "Orv\xC3\xA9l", "(null)", ""},
    {"SaysUTF8ButIsNot", "*PPD-Adobe: \"4.3\"\n*LanguageEncoding: UTF-8\n*Manufacturer: \"Orv\xE9l\"\n", kPMNoError,
     "Orv\xC3\xA9l", "(null)", ""},
    {"MissingFile", nullptr, kPMReadFailed, "", "", "No such file"},
    {"EmptyFile", "", kPMReadFailed, "", "", "line"},
    {"NotAPPD", "hello\nworld\n", kPMReadFailed, "", "", "line 1: "},
    {"BinaryJunk", "\x7F" "ELF\x02\x01\x01\x00\x00\x00", kPMReadFailed, "", "", "line"},
};

INSTANTIATE_TEST_SUITE_P(Files, PPDCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PPDCase>& info) { return info.param.name; });

TEST(PPDCheckArguments, NullPathIsAParameterErrorAndNullOutPointersAreAllowed) {
  // Error is the one out-pointer given here, so it must be filled in even though there is no file
  // name to report.
  CFStringRef error = nullptr;
  EXPECT_EQ(PlatformCheckPPDFile(nullptr, nullptr, nullptr, &error), kPMInvalidParameter);
  ASSERT_NE(error, nullptr);
  CFRelease(error);
  // The status must be right without any out-pointer, on failure here and on success in the next
  // line.
  EXPECT_EQ(PlatformCheckPPDFile("/nonexistent/x.ppd", nullptr, nullptr, nullptr), kPMReadFailed);
  EXPECT_EQ(PlatformCheckPPDFile(ORVEL_SAMPLE_PPD, nullptr, nullptr, nullptr), kPMNoError);
}

}  // namespace
