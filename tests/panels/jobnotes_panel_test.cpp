// The Job Notes panel on the sample printer: what the write Sync stores for
// each combination of flags and names (before and after the panel is
// built), the messages' keys, what a read shows, Return at the caret within
// the limits, typed text surviving the preferences dialog, the histories
// written only at Terminate, and the panel's picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jobnotes_fixture.h"
#include "services/VComboBox.h"

namespace {

using jobnotestest::JobNotesTest;
using producttest::utf8;
namespace fs = std::filesystem;

// The robot finds a control by a signature and an ID. The panel's controls share the signature
// 'Vshl', while those of the preferences dialog carry 'Vjnp'. The fixture's own helpers, such as
// text and control, take the ID alone.
const robot::Target kJobName{'Vshl', kJobNotesJobNameComboID};
const robot::Target kSender{'Vshl', kJobNotesSenderComboID};
const robot::Target kRecipient{'Vshl', kJobNotesRecipientComboID};
const robot::Target kBanner{'Vshl', kJobNotesSheetMessageFieldID};
const robot::Target kMessage{'Vshl', kJobNotesMessageFieldID};
const robot::Target kAdditional{'Vshl', kJobNotesAdditionalInfoFieldID};

// ---- The write over flags and names ------------------------------------------------------

// One ticket read by the panel, then written back into a ticket that the
// panel did not see: the names follow the flags.
struct NamesCase {
  // Becomes the first part of the generated test name, so it has to be unique within the table and
  // hold only characters that googletest accepts there.
  const char* name;
  // What the ticket holds before Initialize (nullptr: the key is absent).
  std::optional<bool> useJobName, senderUseLogin, recipientUseLogin;
  // A nullptr in this or the next two fields leaves the key out of the ticket altogether, which is
  // not the same as storing an empty name.
  const char* jobName;
  const char* senderName;
  const char* recipient;
  // Stored under kPMJobNameKey. With the job name flag on it becomes the job name; without a
  // document the login name takes its place, as FreshTicket shows with "pat".
  const char* document;  // the document's name in the ticket, or nullptr
  // A nullptr resets the fixture's user, so a name that should follow the login has nothing to
  // take and its key must stay absent.
  const char* login;     // the console user, or nullptr
  // What the write stores (nullptr: the key is absent).
  bool expectUseJobName, expectSenderUseLogin, expectRecipientUseLogin;
  const char* expectJobName;
  const char* expectSender;
  const char* expectRecipient;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Failure messages then show the case's name instead of the raw bytes of the struct.
void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.name; }

// The bool says whether the panel is opened before the write. Both values must give the same
// ticket, so the expectations live in NamesCase and do not depend on it.
class WrittenNames : public JobNotesTest, public ::testing::WithParamInterface<std::tuple<NamesCase, bool>> {};

// Fills the ticket, lets the panel read it, takes the three names out again and then writes. A
// name found afterwards can therefore only have come from the panel's own state.
TEST_P(WrittenNames, FollowTheFlagsWhetherOrNotThePanelWasBuilt) {
  const auto& [c, open] = GetParam();
  if (c.login)
    facts_->user = c.login;
  else
    facts_->user.reset();
  // The condition asks whether the optional holds a value, not whether that value is true: a flag
  // of false is still written to the ticket, and only an empty optional leaves the key absent.
  if (c.useJobName) setFlag(kJobNotesUseJobNameKey, *c.useJobName);
  if (c.senderUseLogin) setFlag(kJobNotesSenderUseLoginNameKey, *c.senderUseLogin);
  if (c.recipientUseLogin) setFlag(kJobNotesRecipientUseLoginNameKey, *c.recipientUseLogin);
  if (c.jobName) setString(kJobNotesJobNameKey, c.jobName);
  if (c.senderName) setString(kJobNotesSenderNameKey, c.senderName);
  if (c.recipient) setString(kJobNotesRecipientKey, c.recipient);
  if (c.document) setString(kPMJobNameKey, c.document);
  // The ticket must be complete by now, because the panel takes its starting values from it here.
  // With false the panel is initialized but its controls are not built.
  start(open);
  // Everything the panel wrote comes from the panel, not from what was there.
  for (CFStringRef key : {kJobNotesJobNameKey, kJobNotesSenderNameKey, kJobNotesRecipientKey})
    PMTicketReleaseItem(ticket_, key);
  // Direction 0 writes the panel's state into the ticket; direction 1, used in later tests, reads
  // the ticket into the panel.
  ASSERT_EQ(sync(0), noErr);

  EXPECT_EQ(flag(kJobNotesUseJobNameKey), c.expectUseJobName);
  EXPECT_EQ(flag(kJobNotesSenderUseLoginNameKey), c.expectSenderUseLogin);
  EXPECT_EQ(flag(kJobNotesRecipientUseLoginNameKey), c.expectRecipientUseLogin);
  // Checks a name together with the client it was stored under. Where no name is expected the key
  // itself must be missing, so an empty string would fail. The streamed key tells which of the
  // three names went wrong.
  auto expectName = [this](CFStringRef key, const char* expected) {
    if (expected) {
      EXPECT_EQ(string(key), std::optional<std::string>(expected)) << utf8(key);
      EXPECT_EQ(client(key), "com.orvel.printingmanager") << utf8(key);
    } else {
      EXPECT_EQ(string(key), std::nullopt) << utf8(key);
    }
  };
  expectName(kJobNotesJobNameKey, c.expectJobName);
  expectName(kJobNotesSenderNameKey, c.expectSender);
  expectName(kJobNotesRecipientKey, c.expectRecipient);
  EXPECT_EQ(client(kJobNotesUseJobNameKey), "com.orvel.printingmanager");
}

// Flags that are absent count as on. In TypedSenderOnly the job name flag is on and there is no
// document, so the stored "ignored" gives way to "pat", while the sender flag is off and "Alice"
// is kept. In NoLoginName the job name and sender have no source and are left out, but the typed
// "Bob" is still written.
const NamesCase kNamesCases[] = {
    {"FreshTicket", {}, {}, {}, nullptr, nullptr, nullptr, nullptr, "pat",
     true, true, true, "pat", "pat", "pat"},
    {"FreshTicketWithADocument", {}, {}, {}, nullptr, nullptr, nullptr, "Quarterly Report", "pat",
     true, true, true, "Quarterly Report", "pat", "pat"},
    {"AllTyped", false, false, false, "Budget", "Alice", "Bob", "Quarterly Report", "pat",
     false, false, false, "Budget", "Alice", "Bob"},
    {"TypedSenderOnly", true, false, true, "ignored", "Alice", "ignored", nullptr, "pat",
     true, false, true, "pat", "Alice", "pat"},
    {"NoLoginName", {}, {}, false, nullptr, nullptr, "Bob", nullptr, nullptr,
     true, true, false, nullptr, nullptr, "Bob"},
    {"NoLoginNameButADocument", {}, {}, {}, nullptr, nullptr, nullptr, "Quarterly Report", nullptr,
     true, true, true, "Quarterly Report", nullptr, nullptr},
};

// Combine pairs each of the six rows with false and true, giving twelve tests.
INSTANTIATE_TEST_SUITE_P(Cases, WrittenNames, ::testing::Combine(::testing::ValuesIn(kNamesCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<NamesCase, bool>>& info) {
                           // The suffix keeps the two runs of one row apart, as in AllTyped_Opened
                           // and AllTyped_NotOpened; duplicate names would be rejected by
                           // googletest.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Opened" : "_NotOpened");
                         });

// ---- The panel's controls ------------------------------------------------------------------

TEST_F(JobNotesTest, AFreshPanelShowsTheSpecialItemsAndTypingANameWritesIt) {
  // Set before start so that the panel knows the document from the beginning. The combo still
  // shows the special item, and the document's own name appears only in what the write stores.
  setString(kPMJobNameKey, "Quarterly Report");
  start();
  EXPECT_EQ(text(kJobNotesJobNameComboID), "Use Document Name");
  EXPECT_EQ(text(kJobNotesSenderComboID), "Use Login Name");
  EXPECT_EQ(text(kJobNotesRecipientComboID), "Use Login Name");
  // No history has been stored in this test's folder yet, so the list holds the special item
  // alone.
  EXPECT_EQ(robot::comboItemsOf(control(kJobNotesSenderComboID)),
            std::optional<std::vector<std::string>>({"Use Login Name"}));

  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  ASSERT_TRUE(bot.perform(window_, robot::Steps().type(kSender, "Alice")));
  ASSERT_EQ(sync(0), noErr);
  // Typing over the special item turns off the flag of that combo only. The job name and recipient
  // flags stay on, so their names still come from the document and the login.
  EXPECT_EQ(flag(kJobNotesSenderUseLoginNameKey), false);
  EXPECT_EQ(string(kJobNotesSenderNameKey), "Alice");
  EXPECT_EQ(flag(kJobNotesUseJobNameKey), true);
  EXPECT_EQ(string(kJobNotesJobNameKey), "Quarterly Report");
  EXPECT_EQ(string(kJobNotesRecipientKey), "pat");

  // Choosing the special item again gives the login name back.
  ASSERT_TRUE(bot.perform(window_, robot::Steps().choose(kSender, "Use Login Name")));
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(flag(kJobNotesSenderUseLoginNameKey), true);
  EXPECT_EQ(string(kJobNotesSenderNameKey), "pat");
}

TEST_F(JobNotesTest, MessagesAreWrittenWhenTheyHoldTextAndRemovedWhenEmptied) {
  // The additional information is left out of the ticket, so the test covers a field that is
  // emptied, one that is left alone and one that is filled for the first time.
  setString(kJobNotesMessageKey, "Deliver to room 4");
  setString(kJobNotesSheetMessageKey, "URGENT");
  start();
  EXPECT_EQ(text(kJobNotesMessageFieldID), "Deliver to room 4");
  EXPECT_EQ(text(kJobNotesSheetMessageFieldID), "URGENT");
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // type replaces what the field holds, so typing an empty string clears it.
  ASSERT_TRUE(bot.perform(window_, robot::Steps().type(kMessage, "").type(kAdditional, "Cost centre 12")));
  ASSERT_EQ(sync(0), noErr);
  // The key was in the ticket before the write, so its absence shows that an empty field removes
  // an old message and does not merely skip it.
  EXPECT_EQ(string(kJobNotesMessageKey), std::nullopt);
  EXPECT_EQ(string(kJobNotesSheetMessageKey), "URGENT");
  EXPECT_EQ(string(kJobNotesAdditionalInfoKey), "Cost centre 12");
  EXPECT_EQ(client(kJobNotesAdditionalInfoKey), "com.orvel.printingmanager");
}

TEST_F(JobNotesTest, AReadShowsTheTicketsTextsAndNames) {
  // The panel starts before the ticket is filled, so the values below can reach the controls only
  // through the read, not through the initial one.
  start();
  setString(kJobNotesAdditionalInfoKey, "Cost centre 12");
  setFlag(kJobNotesRecipientUseLoginNameKey, false);
  setString(kJobNotesRecipientKey, "Bob");
  setFlag(kJobNotesUseJobNameKey, true);
  setString(kJobNotesJobNameKey, "pat");  // what an earlier write stored for the special item
  ASSERT_EQ(sync(1), noErr);
  EXPECT_EQ(text(kJobNotesAdditionalInfoFieldID), "Cost centre 12");
  EXPECT_EQ(text(kJobNotesRecipientComboID), "Bob");
  // The flag wins over the stored name: although the ticket holds "pat", the combo shows the
  // special item and the panel keeps an empty job name. Were "pat" taken as typed text, a later
  // write could no longer follow the document.
  EXPECT_EQ(text(kJobNotesJobNameComboID), "Use Document Name");
  EXPECT_EQ(utf8(panel()->jobName), "");
}

// ---- Return in the text fields ---------------------------------------------------------

void select(ControlRef field, SInt16 start, SInt16 end) {
  // Offsets count characters from 0, and equal offsets mean a bare caret. A failed ASSERT leaves
  // only this helper, and the calling test carries on.
  const ControlEditTextSelectionRec selection{start, end};
  ASSERT_EQ(SetControlData(field, kControlEditTextPart, kControlEditTextSelectionTag, sizeof selection, &selection),
            noErr);
}

struct ReturnCase {
  const char* name;
  SInt32 field;
  std::string before;
  // Equal values place a caret; different ones select the characters from selStart up to, but not
  // including, selEnd.
  SInt16 selStart, selEnd;
  std::string after;  // the field's text after Return
  // Both ends of the selection must be here after Return. That is selStart + 1 when a line break
  // went in, and selStart when the key was refused.
  SInt16 caret;
  bool beeps;
};
void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class ReturnKey : public JobNotesTest, public ::testing::WithParamInterface<ReturnCase> {};

// Return inserts a line break, replacing any selection, as long as the result fits the field.
// Otherwise the text and the caret stay as they were and there is one beep.
TEST_P(ReturnKey, PutsALineBreakAtTheCaretWithinTheFieldsLimit) {
  const ReturnCase& c = GetParam();
  start();
  const robot::Target field{'Vshl', c.field};
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // The paste also leaves the keyboard focus in the field, which matters because pressReturn below
  // names no target.
  ASSERT_TRUE(bot.perform(window_, robot::Steps().paste(field, c.before)));
  ASSERT_EQ(text(c.field), c.before);
  // Has to follow the paste, since pasting moves the caret.
  select(control(c.field), c.selStart, c.selEnd);
  // The counter keeps running across actions, so only the difference around the key press is
  // meaningful.
  const UInt32 beeps = PlatformBeepCount();
  ASSERT_TRUE(bot.perform(window_, robot::Steps().pressReturn()));
  EXPECT_EQ(text(c.field), c.after);
  EXPECT_EQ(PlatformBeepCount() - beeps, c.beeps ? 1u : 0u);
  ControlEditTextSelectionRec selection{};
  ASSERT_EQ(GetControlData(control(c.field), kControlEditTextPart, kControlEditTextSelectionTag, sizeof selection,
                           &selection, nullptr),
            noErr);
  EXPECT_EQ(selection.selStart, c.caret);
  EXPECT_EQ(selection.selEnd, c.caret);
  // The key went to the field, not to the window's default button.
  ASSERT_EQ(sync(0), noErr);
}

// These strings fill their fields exactly: 255 characters for the additional information and 1000
// for a message.
const std::string k255(255, 'x');
const std::string k1000(1000, 'y');

// In InTheMiddle the break goes in at offset 5 and the space after it stays, so the caret ends at
// 6. FullAdditionalInfo would grow to 256 characters and is refused. FullButSelected swaps one
// selected character for the break, 10 + 1 + 244 = 255, so it fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReturnKey,
    ::testing::Values(
        ReturnCase{"InTheMiddle", kJobNotesMessageFieldID, "Hello World", 5, 5, "Hello\n World", 6, false},
        ReturnCase{"ReplacesTheSelection", kJobNotesMessageFieldID, "Hello World", 5, 6, "Hello\nWorld", 6, false},
        ReturnCase{"AtTheStart", kJobNotesSheetMessageFieldID, "URGENT", 0, 0, "\nURGENT", 1, false},
        ReturnCase{"AtTheEnd", kJobNotesAdditionalInfoFieldID, "Cost", 4, 4, "Cost\n", 5, false},
        ReturnCase{"FullAdditionalInfo", kJobNotesAdditionalInfoFieldID, k255, 10, 10, k255, 10, true},
        ReturnCase{"FullMessage", kJobNotesMessageFieldID, k1000, 3, 3, k1000, 3, true},
        ReturnCase{"FullButSelected", kJobNotesAdditionalInfoFieldID, k255, 10, 11,
                   k255.substr(0, 10) + "\n" + k255.substr(11), 11, false}),
    [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

// The counterpart to the multi-line fields: a name combo must let Return through to the window, so
// that a print dialog can be confirmed from it.
TEST_F(JobNotesTest, ReturnInANameStillPressesTheDefaultButton) {
  start();
  ControlRef button = nullptr;
  // A Rect is given as top, left, bottom, right, so this button is 80 wide and 20 high.
  Rect bounds{440, 400, 460, 480};
  ASSERT_EQ(CreatePushButtonControl(window_, &bounds, CFSTR("Print"), &button), noErr);
  SetWindowDefaultButton(window_, button);
  // With a command ID set, pressing the button sends a command event, which the handler below can
  // recognize.
  SetControlCommandID(button, 'prnt');
  bool pressed = false;
  static const EventTypeSpec kCommand[] = {{kEventClassCommand, kEventCommandProcess}};
  // The handler is passed as a plain function pointer, so the lambda cannot capture. The address
  // of pressed travels as user data instead, and that local must stay alive while commands can
  // arrive.
  InstallWindowEventHandler(
      window_,
      [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
        HICommand command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        if (command.commandID == 'prnt') *static_cast<bool*>(data) = true;
        // noErr marks the command as handled, so it goes no further than this window.
        return noErr;
      },
      1, kCommand, &pressed, nullptr);
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // type leaves the focus in the sender combo, so Return arrives there first.
  ASSERT_TRUE(bot.perform(window_, robot::Steps().type(kSender, "Alice").pressReturn()));
  EXPECT_TRUE(pressed);
  EXPECT_EQ(text(kJobNotesSenderComboID), "Alice");
}

// ---- Length limits ------------------------------------------------------------------------

struct LimitCase {
  const char* name;
  SInt32 control;
  // The longest text the control accepts, in characters.
  size_t limit;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class FieldLimit : public JobNotesTest, public ::testing::WithParamInterface<LimitCase> {};

// The text must fit in full before the extra character is tried, otherwise a limit that is too low
// would pass as a refusal.
TEST_P(FieldLimit, TakesItsLimitAndRefusesOneCharacterMore) {
  const LimitCase& c = GetParam();
  start();
  const robot::Target target{'Vshl', c.control};
  const std::string full(c.limit, 'n');
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  ASSERT_TRUE(bot.perform(window_, robot::Steps().type(target, full)));
  EXPECT_EQ(text(c.control), full);
  // Counted after the field has been filled, so the one expected beep belongs to the extra
  // character.
  const UInt32 beeps = PlatformBeepCount();
  // append adds to the existing text where type would replace it, making this character number 256
  // or 1001.
  ASSERT_TRUE(bot.perform(window_, robot::Steps().append(target, "z")));
  EXPECT_EQ(text(c.control), full);
  EXPECT_EQ(PlatformBeepCount() - beeps, 1u);
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldLimit,
                         ::testing::Values(LimitCase{"Banner", kJobNotesSheetMessageFieldID, 1000},
                                           LimitCase{"StartMessage", kJobNotesMessageFieldID, 1000},
                                           LimitCase{"AdditionalInfo", kJobNotesAdditionalInfoFieldID, 255},
                                           LimitCase{"JobName", kJobNotesJobNameComboID, 255},
                                           LimitCase{"Sender", kJobNotesSenderComboID, 255},
                                           LimitCase{"Recipient", kJobNotesRecipientComboID, 255}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// ---- The preferences button ---------------------------------------------------------------

TEST_F(JobNotesTest, TypedTextSurvivesThePreferencesDialog) {
  // If closing the dialog made the panel read the ticket again, this text would come back in place
  // of the typed one.
  setString(kJobNotesMessageKey, "from the ticket");
  start();
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // The dialog's steps must be queued before the button is clicked, because the dialog is modal
  // and runs while that click is being carried out. There is no preferences file yet, so the box
  // starts checked and the click turns it off.
  bot.queue("JobNotesPrefs", robot::Steps()
                                 .expectValue({'Vjnp', kJobNotesSenderLoginCheckID}, 1)
                                 .click({'Vjnp', kJobNotesSenderLoginCheckID})
                                 .click("OK"));
  ASSERT_TRUE(bot.perform(window_, robot::Steps()
                                       .type(kSender, "Alice")
                                       .type(kMessage, "typed before the dialog")
                                       .click({'Vshl', kJobNotesPreferencesButtonID})));
  EXPECT_FALSE(bot.failed());
  EXPECT_EQ(text(kJobNotesSenderComboID), "Alice");
  EXPECT_EQ(text(kJobNotesMessageFieldID), "typed before the dialog");
  // The new preference has reached the panel, yet the names and texts already typed remain, and
  // the write below stores them.
  EXPECT_EQ(panel()->preferences.useLoginNameAsSenderName, 0);
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(string(kJobNotesMessageKey), "typed before the dialog");
  EXPECT_EQ(string(kJobNotesSenderNameKey), "Alice");
}

// ---- Histories -------------------------------------------------------------------------------

TEST_F(JobNotesTest, HistoriesAreWrittenAtTerminateOnly) {
  start();
  const fs::path history = dir_.path() / "config" / "Preferences" / "com.orvel.print.inputhistory.plist";
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  ASSERT_TRUE(bot.perform(window_, robot::Steps().type(kJobName, "Budget").type(kRecipient, "Bob")));
  // Repeated writes and reads must leave the history file uncreated, since a host may sync many
  // times while its dialog is open.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(sync(0), noErr);
    ASSERT_EQ(sync(1), noErr);
  }
  EXPECT_FALSE(fs::exists(history));
  // A print dialog that was cancelled still keeps the typed names.
  ASSERT_EQ(JobNotesTerminate(context_, userCanceledErr), noErr);
  // The context has been terminated, so the fixture's pointer is dropped before start sets up a
  // new pane.
  context_ = nullptr;
  ASSERT_TRUE(fs::exists(history));
  // The array comes from a Copy function and is owned here. Its strings are converted before the
  // release, and a null array gives an empty list.
  auto entries = [](CFStringRef key) {
    std::vector<std::string> out;
    CFMutableArrayRef stored = CopyInputHistory(key);
    for (CFIndex i = 0; stored && i < CFArrayGetCount(stored); ++i)
      out.push_back(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(stored, i))));
    if (stored) CFRelease(stored);
    return out;
  };
  EXPECT_EQ(entries(kJobNotesJobNameHistoryKey), std::vector<std::string>{"Budget"});
  EXPECT_EQ(entries(kJobNotesRecipientHistoryKey), std::vector<std::string>{"Bob"});
  // The sender was never typed, and its special item must not be recorded as a name.
  EXPECT_TRUE(entries(kJobNotesSenderHistoryKey).empty());

  // The next pane offers them.
  start();
  // The special item stays first and the remembered names follow it.
  EXPECT_EQ(robot::comboItemsOf(panel()->recipientCombo),
            std::optional<std::vector<std::string>>({"Use Login Name", "Bob"}));
}

// ---- Entry points and the picture ------------------------------------------------------------

TEST_F(JobNotesTest, EntryPointsAnswerTheirStatusCodes) {
  // Sync answers its own code for a missing context or session, while the other entry points
  // checked here share a different one.
  EXPECT_EQ(JobNotesSync(nullptr, session_, 0), -30879);
  EXPECT_EQ(JobNotesOpen(nullptr), -9530);
  EXPECT_EQ(JobNotesClose(nullptr), -9530);
  EXPECT_EQ(JobNotesTerminate(nullptr, noErr), -9530);
  start(false);
  EXPECT_EQ(JobNotesSync(context_, nullptr, 0), -30879);
  EXPECT_EQ(JobNotesInitialize(context_, nullptr, nullptr, pane_, nullptr), -9530);
  // Deliberately invalid non-null values that are never dereferenced: the checks for nullptr below
  // pass only if the call overwrites both.
  CFArrayRef titles = CFArrayRef(1), values = CFArrayRef(1);
  EXPECT_EQ(JobNotesGetSummaryText(context_, &titles, &values), noErr);
  EXPECT_EQ(titles, nullptr);
  EXPECT_EQ(values, nullptr);
  // Direction 0 before Open stores the fresh flags; another direction nothing.
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(flag(kJobNotesUseJobNameKey), true);
  EXPECT_EQ(JobNotesSyncTicket(panel(), ticket_, 2), noErr);
  ASSERT_EQ(JobNotesOpen(context_), noErr);
  ASSERT_EQ(JobNotesOpen(context_), noErr);  // once only
  EXPECT_NE(control(kJobNotesPanelViewID), nullptr);
  PDEPanelInterface* table = nullptr;
  ASSERT_EQ(GetJobNotesPanelInterface(&table), noErr);
  ASSERT_NE(table, nullptr);
  // The host reaches the panel through this table, so the entry has to be the very function tested
  // above.
  EXPECT_EQ(table->vtable->Sync, &JobNotesSync);
  EXPECT_EQ(table->vtable->plugInHeader.Retain, nullptr);
}

// Job name and recipient are left alone, so the picture shows special items beside typed text.
// Only the file's existence is checked, not its pixels.
TEST_F(JobNotesTest, ThePanelsPicture) {
  setString(kPMJobNameKey, "Quarterly Report");
  start();
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  ASSERT_TRUE(bot.perform(window_, robot::Steps()
                                       .type(kSender, "Alice Martin")
                                       .type(kBanner, "URGENT")
                                       .type(kMessage, "Please deliver to room 4.")
                                       .type(kAdditional, "Cost centre 12")
                                       .snapshot(producttest::picturePath("jobnotes-panel.png"))));
  EXPECT_TRUE(fs::exists(producttest::picturePath("jobnotes-panel.png")));
}

}  // namespace
