// The watermark library in a temporary machine-wide folder: round trips of
// text and picture records, keying and replacement, unknown names, glyphs,
// removal, the defaults, corrupt, hostile and untrusted files, font data.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "panels/watermark/WatermarkLibrary.h"
#include "support/ProductFixture.h"

namespace {

using producttest::utf8;
using shelltest::Owned;
using shelltest::plist;
using shelltest::readFile;
using shelltest::str;
using shelltest::writeFile;

// Each test drives the library's public functions and then looks at the result from two sides:
// through the load calls, and in the raw bytes of the property list on disk. The file in the
// temporary folder is the only state they share, and a test begins without one. Damaged or odd
// files are written directly with put(), past the library's own checks, and a refusal is proved by
// finding the bytes unchanged. Records are compared by expectSameStoredFields, which leaves out
// the one field that is not stored.
class WatermarkLibrary : public producttest::ProductTest {
 protected:
  std::filesystem::path file() const { return dir_.path() / "local/Application Support/Orvel" / kFile; }
  // A missing file gives a text of its own, so a comparison with expected contents fails plainly
  // instead of throwing.
  std::string bytes() const { return readFile(file()).value_or("<missing>"); }
  void put(const std::string& text) { writeFile(file(), text); }
  // Written out separately from the kWatermarkLibraryFileName passed to the library; the helpers
  // work only while both lead to the same file.
  static constexpr const char* kFile = "com.orvel.printing.watermarks.plist";

  // A failed load or a null list gives one marker entry, which keeps it apart from a list that is
  // there but empty.
  static std::vector<std::string> names() {
    CFMutableArrayRef list = NULL;
    if (!loadWatermarkList(kWatermarkLibraryFileName, NULL, &list) || !list) return {"<no list>"};
    std::vector<std::string> out;
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i)
      out.push_back(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, i))));
    // The array's strings are borrowed, so the list is released only after they have been copied.
    CFRelease(list);
    return out;
  }
  // A fatal check ends only this helper, not the test that called it; the test then carries on
  // with the failure recorded.
  static void saveList(const std::vector<std::string>& names) {
    Owned<CFMutableArrayRef> list(CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks));
    for (const std::string& n : names) {
      // The array's callbacks retain each string, so this reference can be dropped at the end of
      // every pass.
      Owned<CFStringRef> s(str(n));
      CFArrayAppendValue(list, s.get());
    }
    ASSERT_TRUE(saveWatermarkList(kWatermarkLibraryFileName, list));
  }
  static bool load(const std::string& name, _WatermarkData* r) {
    Owned<CFStringRef> n(str(name));
    return loadWatermarkData(kWatermarkLibraryFileName, n, r);
  }
};

// A text record with a distinct, non-default value in nearly every stored field, so that a field
// lost or swapped on the way shows up.
_WatermarkData textRecord() {
  _WatermarkData r;
  r.kind = kWatermarkKindText;
  r.text = "Entwurf \xC3\xBC";  // with a non-ASCII letter
  r.fontName = "ArialMT";
  r.xOffset = 1.1f;   // not exact in binary: float precision must survive
  r.yOffset = -0.3f;
  r.xPos = 280.6274414062;
  r.yPos = 311.0499267578125;
  r.angle = 45;
  r.density = 25;
  r.scale = 100;
  r.units = kWatermarkUnitsMillimeters;
  r.fontSize = 72;
  const float font[4] = {0.75f, 0.7f, 1.0f, 0.9f}, well[4] = {0.1f, 0.2f, 1.0f, 1.0f};
  std::memcpy(r.fontColor, font, sizeof font);
  std::memcpy(r.wellColor, well, sizeof well);
  // Glyph 0x0102 has two different bytes. A library that wrote and read them in the wrong order
  // would still pass a round trip, so the first test also looks at the encoded text.
  r.glyphs = {0x0001, 0x0102, 0xFFFE, 36};
  return r;
}

// Text, font name and glyphs stay at their defaults, so the round trip covers empty fields as
// well.
_WatermarkData pictureRecord() {
  _WatermarkData r;
  r.kind = kWatermarkKindPicture;
  r.fileName = "logo.png";
  r.filePath = "/srv/pictures/logo.png";
  r.scale = 50;
  r.density = 80;
  return r;
}

// Compares exactly, floats included, since storing must not lose a bit. The kind is left out
// because it is not written to the file. No check is fatal, so one run reports every field that
// differs.
void expectSameStoredFields(const _WatermarkData& a, const _WatermarkData& b) {
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.fileName, b.fileName);
  EXPECT_EQ(a.filePath, b.filePath);
  EXPECT_EQ(a.fontName, b.fontName);
  EXPECT_EQ(a.xOffset, b.xOffset);
  EXPECT_EQ(a.yOffset, b.yOffset);
  EXPECT_EQ(a.xPos, b.xPos);
  EXPECT_EQ(a.yPos, b.yPos);
  EXPECT_EQ(a.angle, b.angle);
  EXPECT_EQ(a.density, b.density);
  EXPECT_EQ(a.scale, b.scale);
  EXPECT_EQ(a.units, b.units);
  EXPECT_EQ(a.fontSize, b.fontSize);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.fontColor[i], b.fontColor[i]) << i;
    EXPECT_EQ(a.wellColor[i], b.wellColor[i]) << i;
  }
  EXPECT_EQ(a.glyphs, b.glyphs);
}

TEST_F(WatermarkLibrary, TextAndPictureRecordsComeBackFieldForFieldUnderTheirNames) {
  for (const _WatermarkData& r : {textRecord(), pictureRecord()}) {
    SCOPED_TRACE(r.name());
    ASSERT_TRUE(saveWatermarkData(kWatermarkLibraryFileName, &r));
    _WatermarkData back;
    back.kind = 7;  // not stored: stays as it was
    ASSERT_TRUE(load(r.name(), &back));
    expectSameStoredFields(r, back);
    EXPECT_EQ(back.kind, 7);
  }
  // Keyed by text and by file name; the name list is not touched.
  const std::string text = bytes();
  EXPECT_NE(text.find("<key>Entwurf \xC3\xBC</key>"), std::string::npos);
  EXPECT_NE(text.find("<key>logo.png</key>"), std::string::npos);
  // Saving a record does not enter its name in the list; a caller has to save the list as well.
  EXPECT_EQ(text.find("WatermarkListEntries"), std::string::npos);
  // Every key (the writer sorts them); glyphs big-endian.
  const char* keys[] = {"textString", "filename", "filePath", "fontName", "xOffset", "yOffset", "xPos", "yPos",
                        "angle", "density", "scale", "units", "fontSize", "wellColorRed", "wellColorGreen",
                        "wellColorBlue", "wellColorAlpha", "fontColorRed", "fontColorGreen", "fontColorBlue",
                        "fontColorAlpha", "glyphCount", "glyphs"};
  for (const char* key : keys) EXPECT_NE(text.find(std::string("<key>") + key + "</key>"), std::string::npos) << key;
  EXPECT_NE(text.find("AAEBAv/+ACQ="), std::string::npos) << text;
  // The file is shared by the folder's group and read by everybody.
  struct stat st;
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // The mask removes the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

// A library read once is not read again while its file stays as it was; a
// change of the file, even one that keeps its size and inode, is read.
TEST_F(WatermarkLibrary, ASettledFileThatChangesIsReadAgain) {
  struct Case {
    const char* how;
    bool inPlace;  // else a new file is renamed over it
  } cases[] = {{"rewritten in place, same size", true}, {"replaced by a new file", false}};
  saveList({"Alpha"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The cases build on each other: the list holds Alpha in the first pass and Omega in the
    // second.
    const std::vector<std::string> before = names();
    ASSERT_EQ(before.size(), 1u);
    // Long enough for the file's times to settle on any file system, so
    // that the read keeps it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    // The first of these reads comes after the file's times have settled, so its result may be
    // kept; the second may then be answered without reading the file.
    EXPECT_EQ(names(), before);
    EXPECT_EQ(names(), before);
    std::string text = bytes();
    const size_t at = text.find(before[0]);
    ASSERT_NE(at, std::string::npos);
    // Both names have five letters, so the swap leaves the file's size as it was.
    const std::string next = before[0] == "Alpha" ? "Omega" : "Alpha";
    text.replace(at, next.size(), next);
    if (c.inPlace) {
      // This mode neither truncates nor replaces the file, so the inode stays the same and the new
      // text, being equally long, covers all of the old.
      std::FILE* f = std::fopen(file().c_str(), "r+b");
      ASSERT_NE(f, nullptr);
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    } else {
      const std::filesystem::path fresh = file().string() + ".new";
      writeFile(fresh, text);
      // The library refuses a file that every user may change, so the mode is set explicitly and
      // does not depend on the process's umask.
      std::filesystem::permissions(fresh, std::filesystem::perms(0664));
      std::filesystem::rename(fresh, file());
    }
    EXPECT_EQ(names(), std::vector<std::string>{next});
  }
  // A write of this process is read back at once.
  saveList({"Delta"});
  // There is no wait here: the process's own write must show at once, even before the file's times
  // have settled.
  EXPECT_EQ(names(), std::vector<std::string>{"Delta"});
}

TEST_F(WatermarkLibrary, SecondRecordOfOneNameReplacesTheFirst) {
  // Both records have the same text and therefore the same key.
  _WatermarkData first = textRecord(), second = textRecord();
  second.angle = -30;
  second.glyphs.clear();
  ASSERT_TRUE(saveWatermarkData(kWatermarkLibraryFileName, &first));
  ASSERT_TRUE(saveWatermarkData(kWatermarkLibraryFileName, &second));
  _WatermarkData back;
  back.glyphs = {9, 9};  // a record without stored glyphs keeps the record's own
  ASSERT_TRUE(load(first.text, &back));
  EXPECT_EQ(back.angle, -30);
  EXPECT_EQ(back.glyphs, (std::vector<UInt16>{9, 9}));
  // The new record replaces the old one instead of being merged into it, or the first record's
  // glyph count would still be there.
  EXPECT_EQ(bytes().find("glyphCount"), std::string::npos);
}

TEST_F(WatermarkLibrary, UnknownNamesAndMissingFilesResetTheWholeRecord) {
  _WatermarkData r = textRecord();
  EXPECT_FALSE(load("anything", &r));  // no file
  expectSameStoredFields(r, _WatermarkData{});
  // Saves a fresh record only to make the file exist, so that the next failures come from the name
  // and not from a missing file.
  ASSERT_TRUE(saveWatermarkData(kWatermarkLibraryFileName, &(r = textRecord())));
  for (const char* name : {"unknown", "WatermarkListEntries"}) {
    r = textRecord();
    // A failed load resets even the kind, whereas a successful one leaves it alone. The value set
    // here makes that reset visible.
    r.kind = 1;
    EXPECT_FALSE(load(name, &r)) << name;
    expectSameStoredFields(r, _WatermarkData{});
    EXPECT_EQ(r.kind, 0);
  }
  r = textRecord();
  EXPECT_FALSE(loadWatermarkData(kWatermarkLibraryFileName, NULL, &r));
  EXPECT_TRUE(r.text.empty());
  // A pointer that is never followed; it shows that a failing load sets the list to null itself.
  CFMutableArrayRef list = reinterpret_cast<CFMutableArrayRef>(1);
  EXPECT_FALSE(loadWatermarkList(kWatermarkLibraryFileName, NULL, &list));  // a file without a list
  EXPECT_EQ(list, nullptr);
}

TEST_F(WatermarkLibrary, RemovalTakesTheRecordAndTheFirstOccurrenceOnly) {
  _WatermarkData r = textRecord();
  r.text = "A";
  ASSERT_TRUE(saveWatermarkData(kWatermarkLibraryFileName, &r));
  // The list has the name twice and once in lower case. Only the entry at index 1 may go, which
  // also shows that names are compared with regard to case.
  saveList({"B", "A", "a", "A"});
  Owned<CFStringRef> a(str("A"));
  ASSERT_TRUE(removeWatermarkData(kWatermarkLibraryFileName, a));
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "a", "A"}));
  _WatermarkData back;
  // The record is gone although one entry of the same name is still in the list.
  EXPECT_FALSE(load("A", &back));
}

// Unlike saving a record or a list, these two calls do not start a library: they fail and leave no
// file behind.
TEST_F(WatermarkLibrary, WithoutAFileRemovalAndFontDataStoreNothing) {
  Owned<CFStringRef> name(str("VK-ArialMT-VK"));
  Owned<CFDataRef> data(CFDataCreate(NULL, reinterpret_cast<const UInt8*>("%!PS"), 4));
  EXPECT_FALSE(storeFontData(kWatermarkLibraryFileName, name, data));
  EXPECT_FALSE(removeWatermarkData(kWatermarkLibraryFileName, name));
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(WatermarkLibrary, DefaultsAreThreeTextWatermarksAndTheirList) {
  CreateDefaultWatermarks(bundle_);
  EXPECT_EQ(names(), (std::vector<std::string>{"DRAFT", "CONFIDENTIAL", "copy"}));
  struct Expected {
    const char* name;
    double x, y;
  };
  // The positions are compared exactly, so the defaults must come back as the same doubles that
  // are written here.
  for (const Expected& e : {Expected{"DRAFT", 280.627441, 311.049927}, Expected{"CONFIDENTIAL", 201.350601, 231.773102},
                            Expected{"copy", 276.36319, 306.785675}}) {
    SCOPED_TRACE(e.name);
    _WatermarkData r;
    ASSERT_TRUE(load(e.name, &r));
    EXPECT_EQ(r.text, e.name);
    EXPECT_EQ(r.fontName, "ArialMT");
    EXPECT_EQ(r.fontSize, 72);
    EXPECT_EQ(r.angle, 45);
    EXPECT_EQ(r.density, 25);
    EXPECT_EQ(r.scale, 100);
    EXPECT_EQ(r.units, 0);
    EXPECT_EQ(r.xPos, e.x);
    EXPECT_EQ(r.yPos, e.y);
    const float font[4] = {0.75f, 0.75f, 1.0f, 1.0f}, well[4] = {0, 0, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r.fontColor[i], font[i]);
      EXPECT_EQ(r.wellColor[i], well[i]);
    }
    // The defaults come without laid-out glyphs.
    EXPECT_TRUE(r.glyphs.empty());
    EXPECT_TRUE(r.fileName.empty());
  }
}

TEST_F(WatermarkLibrary, CorruptFileIsKeptAsideBeforeANewOneIsStarted) {
  // The text breaks off before its closing tags, so it cannot be parsed.
  const std::string corrupt = "<?xml version=\"1.0\"?><plist><dict><key>DRAFT</key>";
  put(corrupt);
  _WatermarkData r;
  EXPECT_FALSE(load("DRAFT", &r));
  EXPECT_EQ(bytes(), corrupt);  // reading moves nothing
  Owned<CFStringRef> name(str("VK-X-VK"));
  Owned<CFDataRef> data(CFDataCreate(NULL, reinterpret_cast<const UInt8*>("%!PS"), 4));
  EXPECT_FALSE(storeFontData(kWatermarkLibraryFileName, name, data));  // cannot be read: nothing stored
  EXPECT_EQ(bytes(), corrupt);
  // Of the calls tried here only a save starts a new library, and it first moves the unreadable
  // file to the same name with .corrupt added.
  r = textRecord();
  ASSERT_TRUE(saveWatermarkData(kWatermarkLibraryFileName, &r));
  EXPECT_EQ(readFile(file().string() + ".corrupt").value_or(""), corrupt);
  // load() turns the name into a CFString before the library writes to r, so one record can give
  // the name and take the result.
  EXPECT_TRUE(load(r.text, &r));
}

TEST_F(WatermarkLibrary, HostileValuesReadAsMissingAndReservedNamesAreRefused) {
  // Wrong types everywhere, a list with a number in it, a glyph count
  // larger than the data, and font data under a name a record might take.
  put(plist("<dict>"
            "<key>WatermarkListEntries</key><array><string>A</string><integer>5</integer><string>B</string></array>"
            "<key>A</key><dict><key>textString</key><integer>3</integer><key>angle</key><string>45</string>"
            "<key>fontSize</key><real>36</real><key>glyphCount</key><integer>100</integer>"
            "<key>glyphs</key><data>AAEAAg==</data></dict>"
            "<key>B</key><string>not a record</string>"
            "<key>C</key><dict><key>glyphCount</key><string>2</string><key>glyphs</key><data>AAEAAg==</data></dict>"
            "<key>D</key><dict><key>glyphCount</key><integer>-1</integer><key>glyphs</key><data></data></dict>"
            "<key>ArialMT</key><data>JSFQUy1UcnVlVHlwZUZvbnQ=</data>"
            "</dict>"));
  // The number is skipped, and the strings around it keep their order.
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
  _WatermarkData r;
  // Values set beforehand show what a wrongly typed entry does: the text and the angle stay as
  // they were, and the string "45" is not turned into a number, while the real 36 is accepted as
  // the font size.
  r.text = "kept";
  r.angle = 7;
  r.glyphs = {5};
  ASSERT_TRUE(load("A", &r));
  EXPECT_EQ(r.text, "kept");
  EXPECT_EQ(r.angle, 7);
  EXPECT_EQ(r.fontSize, 36);
  // Four bytes hold two glyphs, not 100. A count that does not fit clears the glyphs, unlike a
  // record with no glyph entries at all, which leaves the caller's own in place.
  EXPECT_TRUE(r.glyphs.empty());  // 100 glyphs claimed, 4 bytes there
  EXPECT_FALSE(load("B", &r));
  // C gives its count as a string, although it would match the data, and D gives a negative one.
  // Both records still load, but without glyphs.
  for (const char* name : {"C", "D"}) {
    r.glyphs = {5};
    ASSERT_TRUE(load(name, &r)) << name;
    EXPECT_TRUE(r.glyphs.empty()) << name;
  }
  EXPECT_FALSE(load("ArialMT", &r));  // font data is no record

  const std::string before = bytes();
  // Four reasons for a refusal: the key of the list, a key that already holds font data, a name in
  // the form used for subsets even though the file has none, and an empty name.
  for (const char* name : {"WatermarkListEntries", "ArialMT", "VK-ArialMT-VK", ""}) {
    SCOPED_TRACE(name);
    Owned<CFStringRef> n(str(name));
    EXPECT_TRUE(IsReservedWatermarkName(kWatermarkLibraryFileName, n));
    _WatermarkData t = textRecord();
    t.text = name;
    EXPECT_FALSE(saveWatermarkData(kWatermarkLibraryFileName, &t));
  }
  // Font data never replaces a record or the list.
  Owned<CFDataRef> data(CFDataCreate(NULL, reinterpret_cast<const UInt8*>("%!PS"), 4));
  for (const char* name : {"A", "WatermarkListEntries"}) {
    Owned<CFStringRef> n(str(name));
    EXPECT_FALSE(storeFontData(kWatermarkLibraryFileName, n, data)) << name;
  }
  // One comparison covers every refused save and store above: none may have rewritten the file.
  EXPECT_EQ(bytes(), before);
  Owned<CFStringRef> ok(str("DRAFT"));
  EXPECT_FALSE(IsReservedWatermarkName(kWatermarkLibraryFileName, ok));
}

TEST_F(WatermarkLibrary, FontDataIsStoredAndAppendedBack) {
  // Font data can only be stored in a library that exists, so one is made first.
  saveList({"DRAFT"});
  Owned<CFStringRef> name(str("VK-ArialMT-VK"));
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end. The 21 bytes are 17 printable characters, the three escaped ones and the literal's own
  // closing zero.
  const std::string program = std::string("%!PS-TrueTypeFont\0\x01\xFF", 21);
  Owned<CFDataRef> data(CFDataCreate(NULL, reinterpret_cast<const UInt8*>(program.data()), CFIndex(program.size())));
  ASSERT_TRUE(storeFontData(kWatermarkLibraryFileName, name, data));
  Owned<CFMutableDataRef> out(CFDataCreateMutable(NULL, 0));
  // The byte put in beforehand shows that loading appends to the data and does not replace it.
  CFDataAppendBytes(out, reinterpret_cast<const UInt8*>("<"), 1);
  ASSERT_TRUE(loadFontData(kWatermarkLibraryFileName, name, out));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(out)), size_t(CFDataGetLength(out))),
            "<" + program);
  EXPECT_EQ(names(), (std::vector<std::string>{"DRAFT"}));
}

TEST_F(WatermarkLibrary, LongStringsAreCutAtWholeCharacters) {
  // 510 bytes of ASCII and then a two-byte letter: the letter does not fit.
  const std::string text = std::string(510, 'a') + "\xC3\xBC";
  put(plist("<dict><key>K</key><dict><key>textString</key><string>" + text +
            "</string><key>filePath</key><string>/" + std::string(9000, 'p') + "</string></dict></dict>"));
  _WatermarkData r;
  ASSERT_TRUE(load("K", &r));
  // The text is 512 bytes long. A cut after 511 would leave the first half of the letter behind,
  // so the whole letter has to go.
  EXPECT_EQ(r.text, std::string(510, 'a'));
  // The path is plain ASCII, so each byte is a whole character and the cut falls exactly at the
  // limit.
  EXPECT_EQ(r.filePath.size(), kWatermarkPathBytes);
}

TEST_F(WatermarkLibrary, LibraryEveryUserMayChangeIsNeitherReadNorReplaced) {
  _WatermarkData r = textRecord();
  ASSERT_TRUE(saveWatermarkData(kWatermarkLibraryFileName, &r));
  const std::string before = bytes();
  const std::filesystem::path folder = file().parent_path();
  struct Case {
    const char* name;
    std::filesystem::path path;
    mode_t mode;
  };
  // One thing is wrong at a time: first a file that all may write, then a folder that all may
  // write with the file's mode restored.
  for (const Case& c : {Case{"file", file(), 0666}, Case{"folder", folder, 0777}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chmod(c.path.c_str(), c.mode), 0);
    _WatermarkData back;
    EXPECT_FALSE(load(r.text, &back));
    // Unlike a corrupt file, such a library is not moved aside to make room for a new one; the
    // save fails and the bytes stay.
    EXPECT_FALSE(saveWatermarkData(kWatermarkLibraryFileName, &r));
    EXPECT_EQ(bytes(), before);
    // Each mode is put back before the next case, so that case fails for its own reason alone.
    ASSERT_EQ(::chmod(c.path.c_str(), c.path == folder ? 0755 : 0664), 0);
  }
  // With both modes restored the same record loads again, which shows that the permissions alone
  // caused the refusals.
  EXPECT_TRUE(load(r.text, &r));
}

}  // namespace
