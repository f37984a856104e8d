// File dialogs: the descriptor calls of their replies, running get-file,
// choose-file and put-file dialogs against a responder, the callback order,
// the checks on an answer, and what happens without a responder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cf.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using uitest::Str;

namespace {

// ---- Descriptors --------------------------------------------------------------

TEST(Descriptors, ListsHoldCopiesReadByIndexAndType) {
  AEDescList list;
  // The false asks for a plain list, not a record with keys.
  ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
  FSRef a{}, b{};
  std::snprintf(a.path, sizeof a.path, "/tmp/a");
  std::snprintf(b.path, sizeof b.path, "/tmp/b");
  // Index 0 appends. So does an index one past the end, which is how the second item gets in at
  // index 2.
  ASSERT_EQ(AEPutPtr(&list, 0, typeFSRef, &a, sizeof a), noErr);
  ASSERT_EQ(AEPutPtr(&list, 2, typeFSRef, &b, sizeof b), noErr);
  std::snprintf(a.path, sizeof a.path, "/changed");  // the list kept its own copy
  long count = 0;
  ASSERT_EQ(AECountItems(&list, &count), noErr);
  EXPECT_EQ(count, 2);

  FSRef out{};
  AEKeyword keyword = 0;
  DescType type = 0;
  Size size = 0;
  // Reading counts from 1, unlike the 0 used for appending.
  ASSERT_EQ(AEGetNthPtr(&list, 1, typeFSRef, &keyword, &type, &out, sizeof out, &size), noErr);
  EXPECT_STREQ(out.path, "/tmp/a");
  EXPECT_EQ(type, static_cast<DescType>(typeFSRef));
  // Items of a plain list have no keyword of their own and answer with the direct object's.
  EXPECT_EQ(keyword, static_cast<AEKeyword>(keyDirectObject));
  EXPECT_EQ(size, static_cast<Size>(sizeof(FSRef)));
  // The wildcard accepts an item in the type it has, and results the caller doesn't need may be
  // null.
  ASSERT_EQ(AEGetNthPtr(&list, 2, typeWildCard, nullptr, nullptr, &out, sizeof out, nullptr), noErr);
  EXPECT_STREQ(out.path, "/tmp/b");

  // A short buffer gets what fits; the size says what there was.
  char small[4] = {};
  ASSERT_EQ(AEGetNthPtr(&list, 1, typeFSRef, nullptr, nullptr, small, sizeof small, &size), noErr);
  EXPECT_EQ(std::string(small, 4), "/tmp");
  EXPECT_EQ(size, static_cast<Size>(sizeof(FSRef)));

  EXPECT_EQ(AEGetNthPtr(&list, 0, typeFSRef, nullptr, nullptr, &out, sizeof out, nullptr), errAEIllegalIndex);
  EXPECT_EQ(AEGetNthPtr(&list, 3, typeFSRef, nullptr, nullptr, &out, sizeof out, nullptr), errAEIllegalIndex);
  // The index is valid here, so the error tells a wrong type apart from a wrong index.
  EXPECT_EQ(AEGetNthPtr(&list, 1, typeFileURL, nullptr, nullptr, &out, sizeof out, nullptr), errAECoercionFail);

  // A one-item list coerces to its item; two items do not.
  AEDesc coerced;
  EXPECT_EQ(AECoerceDesc(&list, typeFSRef, &coerced), errAECoercionFail);
  // A failed coercion still sets its result, to the null type, so the same variable can be used
  // again below.
  EXPECT_EQ(coerced.descriptorType, static_cast<DescType>(typeNull));
  AEDescList one;
  AECreateList(nullptr, 0, false, &one);
  AEPutPtr(&one, 0, typeFSRef, &b, sizeof b);
  ASSERT_EQ(AECoerceDesc(&one, typeFSRef, &coerced), noErr);
  EXPECT_EQ(AEGetDescDataSize(&coerced), static_cast<Size>(sizeof(FSRef)));
  ASSERT_EQ(AEGetDescData(&coerced, &out, sizeof out), noErr);
  EXPECT_STREQ(out.path, "/tmp/b");
  // A list has no flat data of its own, even with a single item; it has to be coerced or read by
  // index.
  EXPECT_EQ(AEGetDescData(&one, &out, sizeof out), errAEWrongDataType);

  // The coerced descriptor has storage of its own and is disposed of separately from the list it
  // came from.
  AEDisposeDesc(&coerced);
  AEDisposeDesc(&one);
  ASSERT_EQ(AEDisposeDesc(&list), noErr);
  EXPECT_EQ(list.descriptorType, static_cast<DescType>(typeNull));
  EXPECT_EQ(AECountItems(&list, &count), errAENotAEDesc);
}

TEST(Descriptors, StaleAndWrongDescriptorsAreRefused) {
  AEDesc plain;
  ASSERT_EQ(AECreateDesc('TEXT', "abc", 3, &plain), noErr);
  // The 7 shows that a failed count writes 0 instead of leaving the variable alone.
  long count = 7;
  EXPECT_EQ(AECountItems(&plain, &count), errAEWrongDataType);
  EXPECT_EQ(count, 0);
  AEDesc copy = plain;  // the same storage, not a duplicate
  AEDisposeDesc(&plain);
  char buf[3];
  // The copy still names storage that was released through the other variable, and the calls must
  // notice that instead of reading it.
  EXPECT_EQ(AEGetDescData(&copy, buf, sizeof buf), errAENotAEDesc);
  EXPECT_EQ(AEGetDescDataSize(&copy), 0);
  AEDescList keyed;
  EXPECT_EQ(AECreateList(nullptr, 0, true, &keyed), paramErr);
}

// ---- Dialogs ------------------------------------------------------------------

// Answers with fixed paths (or cancels) and remembers what it was asked.
struct Responder {
  bool answer = true;
  std::vector<std::string> paths;
  std::vector<PlatformNavRequest> asked;
  std::vector<std::string> titles;

  // False means cancelled, and outPaths is then left alone. With true the array is handed over to
  // the dialog code and not released here. The request is copied, but its strings are only
  // pointers, so the title is also kept as text; a null title becomes an empty one.
  static Boolean respond(const PlatformNavRequest* request, CFArrayRef* outPaths, void* refcon) {
    auto* r = static_cast<Responder*>(refcon);
    r->asked.push_back(*request);
    r->titles.push_back(request->windowTitle ? cf::stringToUTF8(request->windowTitle) : "");
    if (!r->answer) return false;
    // These callbacks make the array retain its strings, so they outlive the Str that each pass of
    // the loop destroys.
    CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const std::string& p : r->paths) {
      Str s(p.c_str());
      CFArrayAppendValue(a, static_cast<CFStringRef>(s));
    }
    *outPaths = a;
    return true;
  }
};

// What the event callback heard.
struct Heard {
  std::vector<NavEventCallbackMessage> messages;
  std::vector<NavUserAction> actions;
  bool disposeOnTerminate = false;

  // The user action is read only for the message that carries it. The message is recorded before
  // the possible disposal, which happens while NavDialogRun is still under way, so the dialog code
  // must cope with losing the dialog inside its own callback.
  static void proc(NavEventCallbackMessage message, NavCBRecPtr parms, void* ud) {
    auto* h = static_cast<Heard*>(ud);
    h->messages.push_back(message);
    if (message == kNavCBUserAction) h->actions.push_back(parms->userAction);
    if (message == kNavCBTerminate && h->disposeOnTerminate) NavDialogDispose(parms->context);
  }
};

class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders.
    dir = fs::temp_directory_path() / ("navigation_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Jobs");
    // Each file holds just an "x", the picture too, so a type filter that lets it through must go
    // by the name and not the content.
    for (const char* name : {"one.xml", "two.xml", "picture.png", "notes.txt"}) std::ofstream(dir / name) << "x";
    // The responder is shared by the whole process. The one found here is put back in TearDown,
    // even after a test has replaced or removed it.
    PlatformGetNavResponder(&previous, &previousRefcon);
    PlatformSetNavResponder(&Responder::respond, &responder);
    NavGetDefaultDialogCreationOptions(&options);
  }
  void TearDown() override {
    PlatformSetNavResponder(previous, previousRefcon);
    std::error_code ec;
    // The error code overload doesn't throw, so a failed cleanup can't fail the test.
    fs::remove_all(dir, ec);
  }
  std::string path(const char* name) const { return (dir / name).string(); }

  // The paths of a reply's selection, read as the callers read them.
  static std::vector<std::string> selectionPaths(const NavReplyRecord& reply) {
    std::vector<std::string> out;
    long count = 0;
    AECountItems(&reply.selection, &count);
    // List indexes start at 1 and include the count. An item that can't be read or has no path is
    // left out, so a comparison with the expected paths shows the gap.
    for (long i = 1; i <= count; ++i) {
      FSRef ref{};
      AEKeyword keyword;
      DescType type;
      Size size;
      if (AEGetNthPtr(&reply.selection, i, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) != noErr) continue;
      // The buffer is zeroed and one byte longer than the length passed on, so the path is
      // terminated in any case.
      UInt8 buf[1025] = {};
      if (FSRefMakePath(&ref, buf, 1024) == noErr) out.push_back(reinterpret_cast<char*>(buf));
    }
    return out;
  }

  Responder responder;
  NavDialogCreationOptions options{};
  fs::path dir;
  PlatformNavResponder previous = nullptr;
  void* previousRefcon = nullptr;
};

TEST_F(NavigationTest, DefaultOptions) {
  NavDialogCreationOptions o;
  // The pattern makes a field the call forgot to set stand out, since it would be neither null nor
  // a valid constant.
  std::memset(&o, 0x5A, sizeof o);
  ASSERT_EQ(NavGetDefaultDialogCreationOptions(&o), noErr);
  EXPECT_EQ(o.version, kNavDialogCreationOptionsVersion);
  EXPECT_EQ(o.optionFlags, static_cast<NavDialogOptionFlags>(kNavDefaultNavDlogOptions));
  // Several files are allowed by default, which is why tests that want a single file clear this
  // flag first.
  EXPECT_TRUE(o.optionFlags & kNavAllowMultipleFiles);
  EXPECT_EQ(o.modality, static_cast<WindowModality>(kWindowModalityAppModal));
  EXPECT_EQ(o.windowTitle, nullptr);
  EXPECT_EQ(o.saveFileName, nullptr);
  EXPECT_EQ(NavGetDefaultDialogCreationOptions(nullptr), paramErr);
}

// The import's pattern: the callback fetches the reply on the user action
// and disposes of the dialog on terminate.
TEST_F(NavigationTest, ChooseFileCallbackReadsTheSelectionAndDisposesOnTerminate) {
  responder.paths = {path("one.xml")};
  Heard heard;
  heard.disposeOnTerminate = true;
  std::vector<std::string> chosen;
  // The callback receives one pointer of user data, so the two things it writes to travel
  // together.
  struct Both {
    Heard* heard;
    std::vector<std::string>* chosen;
  } both{&heard, &chosen};
  // The lambda captures nothing, as only then does it convert to a plain function pointer.
  NavEventUPP upp = NewNavEventUPP([](NavEventCallbackMessage m, NavCBRecPtr parms, void* ud) {
    auto* b = static_cast<Both*>(ud);
    // On terminate this call has already disposed of the dialog. The next line returns for that
    // message, so the context isn't touched afterwards.
    Heard::proc(m, parms, b->heard);
    if (m != kNavCBUserAction) return;
    // The reply is available during the user action message, before NavDialogRun returns. It has
    // to be fetched here, since the dialog is gone after terminate.
    NavReplyRecord reply;
    if (NavDialogGetReply(parms->context, &reply) != noErr) return;
    if (parms->userAction == kNavUserActionChoose) *b->chosen = selectionPaths(reply);
    NavDisposeReply(&reply);
  });
  NavDialogRef dialog = nullptr;
  ASSERT_EQ(NavCreateChooseFileDialog(&options, nullptr, upp, nullptr, nullptr, &both, &dialog), noErr);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  DisposeNavEventUPP(upp);
  EXPECT_THAT(heard.messages, ElementsAre(kNavCBStart, kNavCBUserAction, kNavCBTerminate));
  EXPECT_THAT(heard.actions, ElementsAre(kNavUserActionChoose));
  EXPECT_THAT(chosen, ElementsAre(path("one.xml")));
  // The callback disposed of it: the reference is now refused.
  EXPECT_EQ(NavDialogRun(dialog), paramErr);
  ASSERT_EQ(responder.asked.size(), 1u);
  EXPECT_EQ(responder.asked[0].kind, static_cast<OSType>(kPlatformNavChooseFile));
  // The default options allow several files, yet a choose-file dialog asks for one all the same.
  EXPECT_FALSE(responder.asked[0].allowsMultiple);
}

TEST_F(NavigationTest, GetFileTakesSeveralFilesOnlyWhenAllowed) {
  responder.paths = {path("one.xml"), path("two.xml")};
  NavDialogRef dialog = nullptr;
  ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  // A get-file dialog reports open, where a choose-file dialog reports choose.
  EXPECT_EQ(NavDialogGetUserAction(dialog), static_cast<NavUserAction>(kNavUserActionOpen));
  NavReplyRecord reply;
  ASSERT_EQ(NavDialogGetReply(dialog, &reply), noErr);
  EXPECT_TRUE(reply.validRecord);
  EXPECT_THAT(selectionPaths(reply), ElementsAre(path("one.xml"), path("two.xml")));
  EXPECT_EQ(reply.saveFileName, nullptr);
  NavDisposeReply(&reply);
  EXPECT_EQ(NavDialogRun(dialog), kNavWrongDialogStateErr);  // it has run
  NavDialogDispose(dialog);

  options.optionFlags &= ~kNavAllowMultipleFiles;
  ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
  ::testing::internal::CaptureStderr();
  NavDialogRun(dialog);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("the dialog takes one file"));
  // Two paths for a single-file dialog are not cut down to the first one: the whole answer is
  // refused and counts as a cancel.
  EXPECT_EQ(NavDialogGetUserAction(dialog), static_cast<NavUserAction>(kNavUserActionCancel));
  EXPECT_EQ(NavDialogGetReply(dialog, &reply), kNavWrongDialogStateErr);
  // The failed call still fills in the record and marks it as not valid, so nothing from the first
  // reply remains in it.
  EXPECT_FALSE(reply.validRecord);
  NavDialogDispose(dialog);
}

// The export's pattern: the folder from the coerced selection, the name
// from saveFileName.
TEST_F(NavigationTest, PutFileGivesTheFolderAndTheName) {
  // The folder exists but the file doesn't, so the answer is accepted and replacing stays false.
  responder.paths = {path("Jobs") + "/ticket.jotic"};
  Str title("Export");
  options.windowTitle = title;
  // The options only point to the string, so it lives in a local variable that lasts until the
  // dialogs have been made and run.
  Str proposed("Untitled.jotic");
  options.saveFileName = proposed;
  NavDialogRef dialog = nullptr;
  ASSERT_EQ(NavCreatePutFileDialog(&options, 'utf8', 'VKV ', nullptr, nullptr, &dialog), noErr);
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  EXPECT_EQ(NavDialogGetUserAction(dialog), static_cast<NavUserAction>(kNavUserActionSaveAs));
  ASSERT_EQ(responder.asked.size(), 1u);
  EXPECT_EQ(responder.titles[0], "Export");
  // The proposed name is what the responder gets to see; the name in the reply below comes from
  // the answer.
  EXPECT_EQ(cf::stringToUTF8(responder.asked[0].saveFileName), "Untitled.jotic");

  NavReplyRecord reply;
  ASSERT_EQ(NavDialogGetReply(dialog, &reply), noErr);
  EXPECT_FALSE(reply.replacing);
  AEDesc folderDesc;
  // The selection holds one item, the folder, so the list coerces directly to a file reference.
  // The file itself can't be in it, as it doesn't exist yet.
  ASSERT_EQ(AECoerceDesc(&reply.selection, typeFSRef, &folderDesc), noErr);
  FSRef folder{};
  ASSERT_EQ(AEGetDescData(&folderDesc, &folder, sizeof folder), noErr);
  FSCatalogInfo info;
  EXPECT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
  UInt8 buf[1025] = {};
  ASSERT_EQ(FSRefMakePath(&folder, buf, 1024), noErr);
  EXPECT_EQ(reinterpret_cast<char*>(buf), path("Jobs"));
  ASSERT_NE(reply.saveFileName, nullptr);
  EXPECT_EQ(cf::stringToUTF8(reply.saveFileName), "ticket.jotic");
  AEDisposeDesc(&folderDesc);
  NavDisposeReply(&reply);
  // Disposing of the reply releases the name and clears the field, so it must be read before that.
  EXPECT_EQ(reply.saveFileName, nullptr);
  NavDialogDispose(dialog);

  // Saving over an existing file says so.
  responder.paths = {path("one.xml")};
  ASSERT_EQ(NavCreatePutFileDialog(&options, 'utf8', 'VKV ', nullptr, nullptr, &dialog), noErr);
  NavDialogRun(dialog);
  // SetUp created one.xml, so this time the answer names a file that is already there.
  ASSERT_EQ(NavDialogGetReply(dialog, &reply), noErr);
  EXPECT_TRUE(reply.replacing);
  NavDisposeReply(&reply);
  NavDialogDispose(dialog);
}

struct RefusalCase {
  const char* name;
  OSType kind;
  std::vector<std::string> names;  // relative to the test folder; "/" starts an absolute path
  const char* filter;              // a type identifier, or nullptr
  const char* reason;              // "" when the answer is taken
};
// Without this the test framework would print the raw bytes of a case in its messages.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// It takes the folder, the files and the responder from the fixture, so a case only has to name
// its answer.
class NavigationRefusalTest : public NavigationTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NavigationRefusalTest, AnswersAPersonCouldNotGiveAreRefused) {
  const RefusalCase& c = GetParam();
  // The names are completed here because the folder is known only once SetUp has run.
  for (const std::string& n : c.names) responder.paths.push_back(n[0] == '/' ? n : path(n.c_str()));
  NavDialogRef dialog = nullptr;
  if (c.kind == kPlatformNavPutFile) {
    ASSERT_EQ(NavCreatePutFileDialog(&options, 0, 0, nullptr, nullptr, &dialog), noErr);
  } else {
    // The put-file branch leaves the flag set, so its "saves one file" refusal doesn't depend on
    // it.
    options.optionFlags &= ~kNavAllowMultipleFiles;
    ASSERT_EQ(NavCreateChooseFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
  }
  if (c.filter) {
    Str type(c.filter);
    const void* values[] = {static_cast<CFStringRef>(type)};
    CFArrayRef types = CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks);
    ASSERT_EQ(NavDialogSetFilterTypeIdentifiers(dialog, types), noErr);
    // The array is released before the dialog runs, so the dialog has to hold the types itself
    // until then.
    CFRelease(types);
  }
  ::testing::internal::CaptureStderr();
  // A refused answer is no error of the run: it still returns noErr, and the refusal shows only in
  // the printed line and the cancel action.
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  std::string printed = ::testing::internal::GetCapturedStderr();
  if (*c.reason) {
    EXPECT_THAT(printed, HasSubstr(c.reason));
    EXPECT_EQ(NavDialogGetUserAction(dialog), static_cast<NavUserAction>(kNavUserActionCancel));
  } else {
    // An accepted answer must also stay silent, so a stray line fails the case.
    EXPECT_EQ(printed, "");
    EXPECT_NE(NavDialogGetUserAction(dialog), static_cast<NavUserAction>(kNavUserActionCancel));
  }
  NavDialogDispose(dialog);
}

// The put-file cases differ in what follows the last slash: "Jobs/" leaves an empty name,
// "Jobs/.." leaves a name that can't be a file, and plain "Jobs" names something that exists as a
// folder. An unknown type identifier hides nothing, where a known one hides what doesn't match.
// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, NavigationRefusalTest,
    ::testing::Values(
        RefusalCase{"MissingFile", kPlatformNavChooseFile, {"absent.xml"}, nullptr, "there is no file"},
        RefusalCase{"AFolderIsNoFile", kPlatformNavChooseFile, {"Jobs"}, nullptr, "is a folder"},
        RefusalCase{"TwoFilesForOne", kPlatformNavChooseFile, {"one.xml", "two.xml"}, nullptr, "takes one file"},
        RefusalCase{"NoFileAtAll", kPlatformNavChooseFile, {}, nullptr, "no file given"},
        RefusalCase{"ImageFilterShowsAPicture", kPlatformNavChooseFile, {"picture.png"}, "public.image", ""},
        RefusalCase{"ImageFilterHidesText", kPlatformNavChooseFile, {"notes.txt"}, "public.image",
                    "does not show"},
        RefusalCase{"PngFilterHidesXml", kPlatformNavChooseFile, {"one.xml"}, "public.png", "does not show"},
        RefusalCase{"UnknownTypeFiltersNothing", kPlatformNavChooseFile, {"notes.txt"}, "com.example.unknown", ""},
        RefusalCase{"SaveIntoAMissingFolder", kPlatformNavPutFile, {"Nowhere/ticket.jotic"}, nullptr,
                    "there is no folder"},
        RefusalCase{"SaveWithoutAName", kPlatformNavPutFile, {"Jobs/"}, nullptr, "names no file"},
        RefusalCase{"SaveAsDotDot", kPlatformNavPutFile, {"Jobs/.."}, nullptr, "names no file"},
        RefusalCase{"SaveOverAFolder", kPlatformNavPutFile, {"Jobs"}, nullptr, "is a folder"},
        RefusalCase{"SaveTwoFiles", kPlatformNavPutFile, {"Jobs/a", "Jobs/b"}, nullptr, "saves one file"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, WithoutAResponderTheDialogIsCancelledWithALine) {
  // TearDown puts the earlier responder back, so removing it here affects this test alone.
  PlatformSetNavResponder(nullptr, nullptr);
  Str message("Choose a watermark picture");
  options.message = message;
  Heard heard;
  NavDialogRef dialog = nullptr;
  ASSERT_EQ(NavCreateChooseFileDialog(&options, nullptr, &Heard::proc, nullptr, nullptr, &heard, &dialog), noErr);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  // The line gives the kind of dialog, the message from the options and the outcome, so a reader
  // of the log can tell which dialog went unanswered.
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("choose-file dialog: Choose a watermark picture: nothing answers it; cancelled"));
  // The callback hears of the cancel just as if the responder had refused.
  EXPECT_THAT(heard.actions, ElementsAre(kNavUserActionCancel));
  // The record starts uninitialised. The failed call must empty it, or disposing of it below would
  // work on random pointers.
  NavReplyRecord reply;
  EXPECT_EQ(NavDialogGetReply(dialog, &reply), kNavWrongDialogStateErr);
  EXPECT_EQ(NavDisposeReply(&reply), noErr);  // an empty reply disposes cleanly
  NavDialogDispose(dialog);
}

TEST_F(NavigationTest, CancelGivesNoReply) {
  // The responder is asked but returns false, which must end like a refused answer: a cancel and
  // no reply.
  responder.answer = false;
  NavDialogRef dialog = nullptr;
  ASSERT_EQ(NavCreatePutFileDialog(&options, 0, 0, nullptr, nullptr, &dialog), noErr);
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  EXPECT_EQ(NavDialogGetUserAction(dialog), static_cast<NavUserAction>(kNavUserActionCancel));
  NavReplyRecord reply;
  EXPECT_EQ(NavDialogGetReply(dialog, &reply), kNavWrongDialogStateErr);
  EXPECT_FALSE(reply.validRecord);
  // Type filters belong to dialogs that open files. A put-file dialog refuses the call because of
  // its class.
  EXPECT_EQ(NavDialogSetFilterTypeIdentifiers(dialog, nullptr), kNavWrongDialogClassErr);
  NavDialogDispose(dialog);
}

}  // namespace
