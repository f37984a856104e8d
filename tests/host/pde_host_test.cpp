// pde-host end to end: the real program run as a child process in a
// temporary directory, with the sample extension the build makes.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cf.h"
#include "platform/graphics/GraphicsImpl.h"
#include "platform/print.h"
#include "host/run_host.h"
#include "host/temp_dir.h"
#include "support/cf_test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using hosttest::parseTicket;
using hosttest::readFile;
using hosttest::Result;
using hosttest::writeFile;

// Items[key]["Value"] of a ticket's XML, or NULL.
CFTypeRef ticketValue(CFDictionaryRef ticket, const char* key) {
  // Each level is checked before the next lookup, so a ticket of the wrong shape ends in null and
  // a failed expectation, not in a crash of the test program.
  if (!ticket) return nullptr;
  auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(ticket, CFSTR("Items")));
  // static_cast verifies nothing on Core Foundation pointers, so the type has to be asked for at
  // run time.
  if (!items || CFGetTypeID(items) != CFDictionaryGetTypeID()) return nullptr;
  CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  auto item = static_cast<CFDictionaryRef>(CFDictionaryGetValue(items, k));
  // Only the lookup needs the key string. The item belongs to the ticket, as does the value
  // returned below, so callers must not release it.
  CFRelease(k);
  if (!item || CFGetTypeID(item) != CFDictionaryGetTypeID()) return nullptr;
  return CFDictionaryGetValue(item, CFSTR("Value"));
}

// Copies the value into a std::string that outlives the ticket. A missing key and a value that is
// not a string both give "(none)", which reads well in a failure message but does not tell the two
// apart.
std::string stringValue(CFDictionaryRef ticket, const char* key) {
  CFTypeRef v = ticketValue(ticket, key);
  if (!v || CFGetTypeID(v) != CFStringGetTypeID()) return "(none)";
  return testsupport::utf8(static_cast<CFStringRef>(v));
}

// The lines of text that start with prefix, in order, without the prefix.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
  // With the prefix "SamplePDE: " the line "SamplePDE: Open" gives "Open". rfind with position 0
  // matches at the line's start alone, so a line that has the prefix further in is left out.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  return lines;
}

// Runs the host with the sample extension by default. Tests read the order of lifecycle calls from
// the extension's lines on standard error and the pane's values from the ticket.
class PdeHost : public hosttest::TempDirTest {
 protected:
  // Runs pde-host with the sample extension (unless the arguments name a
  // bundle) in the temporary directory.
  Result run(std::vector<std::string> args) {
    // The default goes in front so that the caller's last argument stays last. The
    // OptionWithoutValue case needs this: {"--ppd"} must still end the command line, whereas an
    // appended "--bundle" would follow it as if it were its value.
    if (std::find(args.begin(), args.end(), "--bundle") == args.end())
      args.insert(args.begin(), {"--bundle", ORVEL_SAMPLE_BUNDLE});
    return hosttest::runHost(PDE_HOST_BINARY, dir_, args);
  }
};

// ---- A whole session ---------------------------------------------------------------

TEST_F(PdeHost, DrivesTheSampleInThePrintDialogsOrderAndWritesTheTicket) {
  // With no script, ticket or output path, this is the default session: status 0, the whole
  // lifecycle in order, and the ticket on standard output.
  Result r = run({});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(linesStartingWith(r.err, "SamplePDE: "),
            (std::vector<std::string>{"Prologue", "Initialize", "Sync(1)", "Open", "Sync(0)", "GetSummaryText",
                                      "Close", "Terminate"}));
  EXPECT_NE(r.err.find("pane \"Orvel Sample\""), std::string::npos) << r.err;

  // Standard output holds the ticket and nothing else.
  CFDictionaryRef ticket = parseTicket(r.out);
  // Parsing the whole of standard output is itself the check that nothing else was printed there.
  // Messages and the lifecycle lines go to standard error.
  ASSERT_NE(ticket, nullptr) << r.out;
  // The ticket's list stops at Sync(0), while standard error goes on with GetSummaryText, Close
  // and Terminate: those come after the pane has written its values.
  EXPECT_EQ(stringValue(ticket, "com.orvel.print.Fixture.Calls"), "Prologue,Initialize,Sync(1),Open,Sync(0)");
  EXPECT_EQ(stringValue(ticket, "com.orvel.print.Fixture.Paper"), "Plain");
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(ticket, CFSTR("Type")), kPMPrintSettingsTicket));
  // The sample printer: named by its PPD, at the sample device URI.
  EXPECT_EQ(stringValue(ticket, "com.orvel.print.Fixture.Printer"), "Orvel Production 280 PS");
  EXPECT_EQ(stringValue(ticket, "com.orvel.print.Fixture.Device"), "lpd://127.0.0.1/orvel");
  CFRelease(ticket);
}

TEST_F(PdeHost, ThePrinterIsTheOneTheCommandLineNames) {
  // A copy under another path shows that the file named by --ppd is opened, wherever it lies.
  fs::copy_file(ORVEL_SAMPLE_PPD, path("copy.ppd"));
  // The copied PPD still carries the sample's own name, so "Front Desk" in the ticket proves that
  // --printer-name wins over the name in the PPD.
  Result r = run({"--ppd", path("copy.ppd"), "--printer-name", "Front Desk", "--device-uri",
                  "socket://127.0.0.1:9100"});
  ASSERT_EQ(r.status, 0) << r.err;
  CFDictionaryRef ticket = parseTicket(r.out);
  ASSERT_NE(ticket, nullptr);
  EXPECT_EQ(stringValue(ticket, "com.orvel.print.Fixture.Printer"), "Front Desk");
  EXPECT_EQ(stringValue(ticket, "com.orvel.print.Fixture.Device"), "socket://127.0.0.1:9100");
  CFRelease(ticket);
}

TEST_F(PdeHost, ScriptChoosesTypesAndClicksAndTheTicketHoldsThePanesValues) {
  // The quotes pass through two levels of escaping: the C++ literal puts Rush \"job\" into the
  // script file, and the script's reader turns that into Rush "job", the text expected in the
  // ticket. The expect-value step checks the box right after the click, before the dialog is left.
  writeFile(path("user.script"),
            "# a person sets up the sample pane\n"
            "window \"Print\"\n"
            "choose Fixt:1 \"Card Stock\"\n"
            "type Fixt:2 \"Rush \\\"job\\\"\"\n"
            "click Fixt:3\n"
            "expect-value Fixt:3 1\n"
            "click \"Print\"\n");
  Result r = run({"--script", path("user.script"), "--out", path("ticket.plist"), "--dump"});
  ASSERT_EQ(r.status, 0) << r.err;
  // With --out the ticket goes to the file, and standard output must stay empty.
  EXPECT_EQ(r.out, "");

  CFDictionaryRef ticket = parseTicket(readFile(path("ticket.plist")));
  ASSERT_NE(ticket, nullptr);
  EXPECT_EQ(stringValue(ticket, "com.orvel.print.Fixture.Paper"), "Card Stock");
  EXPECT_EQ(stringValue(ticket, "com.orvel.print.Fixture.Text"), "Rush \"job\"");
  // The one shared true object is compared by pointer, so a missing key, which gives null, fails
  // as well.
  EXPECT_EQ(ticketValue(ticket, "com.orvel.print.Fixture.Staple"), kCFBooleanTrue);
  CFRelease(ticket);

  // The dump, taken after the script, shows the pane as the person left it
  // inside the dialog's window with its two buttons.
  for (const char* line : {"window \"Print\"", "  upan Host:1 (20,20,560,511)",
                           "popb Fixt:1 (40,40,300,60) title \"Paper:\" value 3 [1..3] visible enabled active selected "
                           "\"Card Stock\"",
                           "eutx Fixt:2 (104,74,404,94) text \"Rush \\\"job\\\"\"", "cbox Fixt:3", "value 1 [0..2]",
                           "push Host:2 cmd 'ok  '", "title \"Print\"", "push Host:3 cmd 'not!'", "title \"Cancel\""})
    EXPECT_NE(r.err.find(line), std::string::npos) << "missing: " << line << "\n" << r.err;
}

TEST_F(PdeHost, StartsFromASavedTicketAndKeepsWhatThePaneDoesNotWrite) {
  // Builds the saved ticket in the test process: three values the sample pane knows and one,
  // com.orvel.print.Other, that it does not. The pane's default paper is "Plain", so "Recycled"
  // can only come from this file.
  PMTicketRef start = nullptr;
  ASSERT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicket, CFSTR("test"), &start), kPMNoError);
  PMTicketSetCFString(start, CFSTR("test"), CFSTR("com.orvel.print.Fixture.Paper"), CFSTR("Recycled"), false);
  PMTicketSetCFString(start, CFSTR("test"), CFSTR("com.orvel.print.Fixture.Text"), CFSTR("From file"), false);
  PMTicketSetBoolean(start, CFSTR("test"), CFSTR("com.orvel.print.Fixture.Staple"), true, false);
  PMTicketSetCFString(start, CFSTR("test"), CFSTR("com.orvel.print.Other"), CFSTR("kept"), false);
  ASSERT_EQ(PMTicketWriteXMLToFile(start, path("start.plist").c_str()), kPMNoError);
  // The file is all the host is given, so the ticket in memory can go before the run.
  PMTicketRelease(start);

  Result r = run({"--ticket", path("start.plist"), "--dump"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The dump shows that the saved values reached the controls, and the ticket below shows that
  // they came back out. Either check alone would miss half of the round trip.
  EXPECT_NE(r.err.find("selected \"Recycled\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("text \"From file\""), std::string::npos) << r.err;
  CFDictionaryRef ticket = parseTicket(r.out);
  ASSERT_NE(ticket, nullptr);
  EXPECT_EQ(stringValue(ticket, "com.orvel.print.Fixture.Paper"), "Recycled");
  EXPECT_EQ(stringValue(ticket, "com.orvel.print.Fixture.Text"), "From file");
  EXPECT_EQ(ticketValue(ticket, "com.orvel.print.Fixture.Staple"), kCFBooleanTrue);
  // The pane never writes this key, so it survives only if the host carries the starting ticket
  // through to the end.
  EXPECT_EQ(stringValue(ticket, "com.orvel.print.Other"), "kept");
  CFRelease(ticket);
}

TEST_F(PdeHost, CancelInTheScriptWritesNoTicketAndSkipsTheSyncTowardsIt) {
  // The text is typed before Cancel so that there is a change to throw away.
  writeFile(path("cancel.script"), "window \"Print\"\ntype Fixt:2 \"never\"\nclick \"Cancel\"\n");
  Result r = run({"--script", path("cancel.script"), "--out", path("ticket.plist")});
  // Cancelling is a normal end, hence status 0 and not a failure status.
  ASSERT_EQ(r.status, 0) << r.err;
  // Compared with a full session, Sync(0) and GetSummaryText are missing, but Close and Terminate
  // still come: a cancelled pane is torn down like any other.
  EXPECT_EQ(linesStartingWith(r.err, "SamplePDE: "),
            (std::vector<std::string>{"Prologue", "Initialize", "Sync(1)", "Open", "Close", "Terminate"}));
  EXPECT_NE(r.err.find("cancelled; no ticket written"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(path("ticket.plist")));
  EXPECT_EQ(r.out, "");
}

// ---- Exit statuses: a clear message and the documented status ------------------------------------

struct ExitCase {
  // Also becomes the end of the test's name, so it must be unique in the table and made of
  // characters Google Test accepts, such as letters and digits.
  const char* name;
  std::vector<std::string> args;  // "@" stands for the temporary directory
  // In the table, 1 stands for a bad command line, 2 for a PPD or starting ticket that can't be
  // read, 3 for a bundle, 4 for a script, 5 for an Initialize that fails and 6 for a ticket that
  // can't be written. Help ends with 0.
  int status;
  // Matched as a part of the output, so it can stop where a path that differs from run to run
  // begins.
  const char* message;            // expected on standard error
  bool lifecycleEnds;             // the pane was opened and must be closed and terminated
};

// Google Test finds this through the argument's type, so it must stay in ExitCase's namespace.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

// Takes run() and the directory from PdeHost and adds GetParam(). Being a suite of its own, it
// does not repeat PdeHost's tests for each case.
class PdeHostExit : public PdeHost, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(PdeHostExit, ExitsWithTheStatusAndSaysWhy) {
  // Each case gets all of these files, though it uses few or none, which keeps the table free of
  // set-up code.
  writeFile(path("not-a-ppd.ppd"), "hello, I am no printer description\n");
  std::string other = readFile(ORVEL_SAMPLE_PPD);
  size_t at = other.find("*Manufacturer: \"Orvel\"");
  // Stops the test if the sample PPD's wording has changed: replace() with npos as its position
  // would throw.
  ASSERT_NE(at, std::string::npos);
  other.replace(at, std::strlen("*Manufacturer: \"Orvel\""), "*Manufacturer: \"Orvel Inc.\"");
  writeFile(path("other-maker.ppd"), other);
  // The unknown word "fly" stands on the third line, which is where the 3 in the expected
  // "bad-line.script:3:" comes from.
  writeFile(path("bad-line.script"), "window \"Print\"\nclick Fixt:1\nfly Fixt:1 away\n");
  // The first step works and the second names a control that isn't there, so the script fails with
  // the pane already open. That is why this case sets lifecycleEnds.
  writeFile(path("missing-control.script"), "window \"Print\"\ntype Fixt:2 \"x\"\nclick Fixt:99\n");
  writeFile(path("unused-dialog.script"), "window \"Print\"\nclick Fixt:3\nwindow \"Never Shown\"\nclick \"OK\"\n");
  writeFile(path("garbage.plist"), "<plist><dict><key>");
  // The folder exists but is empty, unlike Nothing.plugin, which is never made. The two cases
  // expect different messages with the same status 3.
  fs::create_directory(path("Empty.plugin"));

  std::vector<std::string> args;
  // Takes a copy of each argument, because the table is const and its "@" must stay as it is.
  for (std::string arg : GetParam().args) {
    // Replaces the first "@" of an argument: "@/out.plist" becomes out.plist inside the temporary
    // directory. An argument without one is passed on unchanged.
    if (size_t p = arg.find('@'); p != std::string::npos) arg.replace(p, 1, dir_.string());
    args.push_back(arg);
  }
  Result r = run(args);
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "") << "no ticket on a failure";
  // Nearly all failing cases that give --out name this file, so a ticket written in spite of the
  // failure would turn up here.
  EXPECT_FALSE(fs::exists(path("out.plist")));
  // False means only that the end of the lifecycle is not checked, not that the pane must have
  // stayed closed.
  if (GetParam().lifecycleEnds) {
    std::vector<std::string> calls = linesStartingWith(r.err, "SamplePDE: ");
    // Guards back() below, which is undefined on an empty vector.
    ASSERT_GE(calls.size(), 2u) << r.err;
    EXPECT_EQ(calls.back(), "Terminate");
  }
}

// To add a case, add a row: the files it may name are written at the top of the test above, and
// "@" leads to them. Rows without "--bundle" run with the sample extension.
const ExitCase kExitCases[] = {
    {"Help", {"--help"}, 0, "usage: pde-host [options]", false},
    {"UnknownArgument", {"--frobnicate"}, 1, "unknown argument: --frobnicate", false},
    {"OptionWithoutValue", {"--ppd"}, 1, "--ppd needs a value", false},
    {"PPDThatIsNotOne", {"--ppd", "@/not-a-ppd.ppd", "--out", "@/out.plist"}, 2,
     "cannot read the PPD file: ", false},
    {"MissingPPD", {"--ppd", "@/nowhere.ppd", "--out", "@/out.plist"}, 2, "nowhere.ppd: No such file", false},
    {"UnreadableStartTicket", {"--ticket", "@/garbage.plist", "--out", "@/out.plist"}, 2,
     "cannot start from the ticket: ", false},
    {"MissingBundle", {"--bundle", "@/Nothing.plugin", "--out", "@/out.plist"}, 3,
     "cannot load the bundle: no bundle folder at ", false},
    {"FolderThatIsNoExtension", {"--bundle", "@/Empty.plugin", "--out", "@/out.plist"}, 3,
     "has no factory for the print-dialog type BDB091F4-E57F-11D3-B5CC-0050E4603277", false},
    {"BadScriptLine", {"--script", "@/bad-line.script", "--out", "@/out.plist"}, 4, "bad-line.script:3:", false},
    {"StepNamingAMissingControl", {"--script", "@/missing-control.script", "--out", "@/out.plist"}, 4,
     "the script failed; no ticket written", true},
    {"StepsForAWindowThatNeverRan", {"--script", "@/unused-dialog.script", "--out", "@/out.plist"}, 4,
     "Never Shown", true},
    {"PrinterOfAnotherMaker", {"--ppd", "@/other-maker.ppd", "--out", "@/out.plist"}, 5,
     "Initialize failed with status -9530", false},
    {"TicketToAFolderThatIsNotThere", {"--out", "@/no/such/folder/out.plist"}, 6, "cannot write the ticket to ",
     true},
    {"SnapshotFolderThatIsNotThere", {"--snapshot-dir", "@/no-such-folder", "--out", "@/out.plist"}, 1,
     "--snapshot-dir " /* the folder */, false},
    {"SnapshotOptionWithoutValue", {"--snapshot"}, 1, "--snapshot needs a value", false},
    {"PaperThePPDDoesNotHave", {"--paper", "Envelope10", "--out", "@/out.plist"}, 1,
     "--paper Envelope10: the PPD has no such page size", false},
};

// The lambda names each test after its row, so a failure shows up as MissingPPD, say, and not as a
// bare index.
INSTANTIATE_TEST_SUITE_P(Cases, PdeHostExit, ::testing::ValuesIn(kExitCases),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

// The picture of the dialog's window after the script: the pane's controls
// as the person left them.
TEST_F(PdeHost, SnapshotSavesTheDialogAsTheScriptLeftIt) {
  // No step clicks Print or Cancel, and the ticket is expected all the same.
  writeFile(path("user.script"), "window \"Print\"\nchoose Fixt:1 \"Card Stock\"\nclick Fixt:3\n");
  // The folder has to exist beforehand: a missing one ends the host with status 1, as the
  // SnapshotFolderThatIsNotThere case shows.
  fs::create_directory(path("modal"));
  Result r = run({"--script", path("user.script"), "--out", path("ticket.plist"), "--snapshot", path("dialog.png"),
                  "--snapshot-dir", path("modal")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("saved the dialog's picture to " + path("dialog.png").string()), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(path("ticket.plist")));
  // The sample opens no modal window: nothing in the folder.
  EXPECT_TRUE(fs::is_empty(path("modal")));

  std::string png = readFile(path("dialog.png"));
  graphics::Pixels picture;
  // Asserted because the picture's size and pixels mean nothing unless the decoding worked.
  ASSERT_EQ(graphics::decodePNG(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()), picture),
            graphics::DecodeStatus::ok);
  // The dump's bounds: the popup at (40,40)-(300,60), window coordinates.
  auto darkness = [&](int left, int top, int right, int bottom) {
    // Adds up how far each pixel's lowest byte, its blue part, falls short of 255: a white pixel
    // adds 0 and a black one 255. Right and bottom are exclusive, so the popup's area is 260 by
    // 20, or 5200 pixels.
    long sum = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) sum += 255 - long(picture.argb.at(size_t(y) * picture.width + size_t(x)) & 0xFF);
    return sum;
  };
  // The rectangles below reach x 560 and y 505. In a narrower picture an x past the width would
  // land in the next row without at() noticing.
  ASSERT_GE(picture.width, 560u);
  ASSERT_GE(picture.height, 511u);
  // 20000 is about 79 wholly black pixels out of 5200: enough to show that something is drawn,
  // without depending on the exact font.
  EXPECT_GT(darkness(40, 40, 300, 60), 20000) << "the popup with its title and item";
  // Zero is exact here, so a single pixel whose blue part is below 255 fails the check.
  EXPECT_EQ(darkness(20, 490, 560, 505), 0) << "an empty strip of the pane";
}

TEST_F(PdeHost, SnapshotThatCannotBeWrittenFailsButKeepsTheTicket) {
  // The folder is missing, so the picture can't be written, while the ticket's own path is good.
  Result r = run({"--out", path("ticket.plist"), "--snapshot", path("no/such/folder/dialog.png")});
  EXPECT_EQ(r.status, 6) << r.err;
  EXPECT_NE(r.err.find("cannot save the dialog's picture: cannot write " + path("no/such/folder/dialog.png").string()),
            std::string::npos)
      << r.err;
  // Unlike the failures in the table above, status 6 here leaves a ticket behind: a lost picture
  // must not cost the person their settings.
  EXPECT_TRUE(fs::exists(path("ticket.plist")));
}

// The program as the build installs it runs from its install folder, with
// nothing of the build tree on its library path.
TEST_F(PdeHost, TheInstalledProgramRunsFromWhereItIsInstalled) {
  const fs::path prefix = path("prefix");
  // The single quotes keep paths with blanks in one piece for the shell. "2>&1" stands after the
  // redirection to the log, so errors go to the log too, and the assertion below prints it.
  const std::string install = std::string("'") + ORVEL_CMAKE + "' --install '" + ORVEL_BUILD_DIR + "' --prefix '" +
                              prefix.string() + "' >'" + path("install.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << readFile(path("install.log"));
  const std::string installed = (prefix / "bin" / "pde-host").string();
  ASSERT_TRUE(fs::exists(installed));
  // Calls runHost directly, because run() always starts the program from the build. The bundle and
  // the PPD are named outright.
  Result r = hosttest::runHost(installed.c_str(), dir_,
                               {"--bundle", ORVEL_SAMPLE_BUNDLE, "--ppd", ORVEL_SAMPLE_PPD, "--out", path("t.plist")});
  ASSERT_EQ(r.status, 0) << r.err;
  CFDictionaryRef ticket = parseTicket(readFile(path("t.plist")));
  ASSERT_NE(ticket, nullptr);
  // "Plain" is the pane's default, so finding it shows that the installed program ran a whole
  // session, not merely that it started.
  EXPECT_EQ(stringValue(ticket, "com.orvel.print.Fixture.Paper"), "Plain");
  CFRelease(ticket);
}

TEST_F(PdeHost, MissingControlMessageNamesTheStep) {
  writeFile(path("missing.script"), "window \"Print\"\nclick Fixt:99\n");
  Result r = run({"--script", path("missing.script")});
  EXPECT_EQ(r.status, 4);
  // The message must hold the control's name as the script wrote it, so that a person can find the
  // step.
  EXPECT_NE(r.err.find("Fixt:99"), std::string::npos) << r.err;
  // The failed script leaves out Sync(0) and GetSummaryText, just as Cancel does. The table above
  // checks only the last call; here the whole order is fixed.
  EXPECT_EQ(linesStartingWith(r.err, "SamplePDE: "),
            (std::vector<std::string>{"Prologue", "Initialize", "Sync(1)", "Open", "Close", "Terminate"}));
}

}  // namespace
