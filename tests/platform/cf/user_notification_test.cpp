// User notifications: the default responder, a replaced responder and what
// it sees, and restoring the default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cf.h"

namespace {

// A null string becomes "(null)", which lets the tests check for an absent text. One whose UTF-8
// form and terminator need more than the 256 bytes becomes "(unconvertible)", so a comparison
// fails with readable text.
std::string utf8(CFStringRef s) {
  if (!s) return "(null)";
  char buf[256];
  return CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8) ? buf : "(unconvertible)";
}

// What a responder was shown, with its texts copied out.
struct Seen {
  // Owned copies, so the checks can run after the display call has returned, whatever has become
  // of the CFStrings by then.
  std::string header, message, defaultTitle, alternateTitle, otherTitle;
  CFOptionFlags flags = 0;
  CFTimeInterval timeout = 0;
  bool isAlert = false;
};

// Stands in for the user: it stores what it is shown and gives a preset answer. The responder is
// registered as a function and a pointer, and the pointer is the Recorder itself, so the object
// must stay alive while a display call can reach it.
struct Recorder {
  CFOptionFlags answer = kCFUserNotificationDefaultResponse;
  std::vector<Seen> seen;

  // Static, so that it converts to a plain function pointer; the object comes back through refcon,
  // which must therefore point to a Recorder.
  static CFOptionFlags respond(const PlatformUserNotification* n, void* refcon) {
    auto* r = static_cast<Recorder*>(refcon);
    // Aggregate initialisation goes by position, so this order must match the fields of Seen. Two
    // swapped texts would still compile.
    r->seen.push_back({utf8(n->alertHeader), utf8(n->alertMessage), utf8(n->defaultButtonTitle),
                       utf8(n->alternateButtonTitle), utf8(n->otherButtonTitle), n->flags, n->timeout,
                       n->isAlert != 0});
    return r->answer;
  }
};

class UserNotification : public testing::Test {
 protected:
  // The responder stays set between calls, and the tests register Recorders that live on their own
  // stack. Resetting it here, which gtest does even after a failed ASSERT, keeps the next test
  // from calling into a destroyed one.
  void TearDown() override { PlatformSetUserNotificationResponder(nullptr, nullptr); }
};

TEST_F(UserNotification, DefaultResponderTakesTheDefaultButtonAndWritesTheTexts) {
  // 99 is none of the four response codes, so finding the default response afterwards shows that
  // the call wrote it.
  CFOptionFlags response = 99;
  testing::internal::CaptureStderr();
  SInt32 status = CFUserNotificationDisplayAlert(0, kCFUserNotificationCautionAlertLevel, nullptr, nullptr, nullptr,
                                                 CFSTR("Delete Watermark"), CFSTR("Delete \"Draft\"?"),
                                                 CFSTR("Yes"), CFSTR("No"), nullptr, &response);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(response, static_cast<CFOptionFlags>(kCFUserNotificationDefaultResponse));
  // Header and message take one line each, with the quotes left as they are. The button titles
  // "Yes" and "No" do not appear.
  EXPECT_EQ(err, "Delete Watermark\nDelete \"Draft\"?\n");

  testing::internal::CaptureStderr();
  status = CFUserNotificationDisplayNotice(0, kCFUserNotificationNoteAlertLevel, nullptr, nullptr, nullptr,
                                           CFSTR("Invalid Paper Size"), nullptr, nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  // A null message adds no line at all, not even an empty one.
  EXPECT_EQ(err, "Invalid Paper Size\n");
}

TEST_F(UserNotification, TheDefaultResponderWritesNoSecretMessage) {
  testing::internal::CaptureStderr();
  // The secret flag is combined with the alert level in the same flags word. It holds back the
  // message only, so the header is still written.
  CFUserNotificationDisplayNotice(0, kCFUserNotificationCautionAlertLevel | kPlatformUserNotificationSecretMessageFlag,
                                  nullptr, nullptr, nullptr, CFSTR("Passcode Required"), CFSTR("Your passcode is 4711."),
                                  nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Passcode Required\n");

  // A responder still sees the message and the flag.
  Recorder recorder;
  PlatformSetUserNotificationResponder(Recorder::respond, &recorder);
  CFUserNotificationDisplayNotice(0, kPlatformUserNotificationSecretMessageFlag, nullptr, nullptr, nullptr,
                                  CFSTR("Passcode Required"), CFSTR("Your passcode is 4711."), nullptr);
  // ASSERT rather than EXPECT, because indexing seen[0] in an empty vector would be undefined.
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].message, "Your passcode is 4711.");
  EXPECT_TRUE(recorder.seen[0].flags & kPlatformUserNotificationSecretMessageFlag);
}

// Takes the parameter from WithParamInterface, since TestWithParam would bring in a second
// testing::Test base beside the fixture. The inherited TearDown resets the responder after each
// parameter.
class UserNotificationAnswers : public UserNotification, public testing::WithParamInterface<CFOptionFlags> {};

TEST_P(UserNotificationAnswers, CustomResponderAnswersAndSeesTheAlert) {
  Recorder recorder;
  recorder.answer = GetParam();
  PlatformSetUserNotificationResponder(&Recorder::respond, &recorder);
  CFOptionFlags response = 99;
  testing::internal::CaptureStderr();
  SInt32 status = CFUserNotificationDisplayAlert(2.5, kCFUserNotificationStopAlertLevel, nullptr, nullptr, nullptr,
                                                 CFSTR("Header"), CFSTR("Message"), CFSTR("OK"), CFSTR("Cancel"),
                                                 CFSTR("Other"), &response);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the responder replaced the default output
  EXPECT_EQ(status, 0);
  // The answer passes through unchanged: with the cancel response as parameter, response goes from
  // 99 to that code, while the status stays 0.
  EXPECT_EQ(response, GetParam());
  ASSERT_EQ(recorder.seen.size(), 1u);
  const Seen& s = recorder.seen[0];
  EXPECT_EQ(s.header, "Header");
  EXPECT_EQ(s.message, "Message");
  EXPECT_EQ(s.defaultTitle, "OK");
  EXPECT_EQ(s.alternateTitle, "Cancel");
  EXPECT_EQ(s.otherTitle, "Other");
  // Compared for equality, so the level must arrive with no other bits added.
  EXPECT_EQ(s.flags, static_cast<CFOptionFlags>(kCFUserNotificationStopAlertLevel));
  EXPECT_DOUBLE_EQ(s.timeout, 2.5);
  EXPECT_TRUE(s.isAlert);
}

INSTANTIATE_TEST_SUITE_P(Buttons, UserNotificationAnswers,
                         testing::Values(kCFUserNotificationDefaultResponse, kCFUserNotificationAlternateResponse,
                                         kCFUserNotificationOtherResponse, kCFUserNotificationCancelResponse));

TEST_F(UserNotification, NoticeReachesTheResponderAsANotice) {
  Recorder recorder;
  recorder.answer = kCFUserNotificationCancelResponse;  // not used for a notice
  PlatformSetUserNotificationResponder(&Recorder::respond, &recorder);
  EXPECT_EQ(CFUserNotificationDisplayNotice(0, kCFUserNotificationCautionAlertLevel, nullptr, nullptr, nullptr,
                                            CFSTR("Invalid Paper Size Header"), CFSTR("Invalid Paper Size Message"),
                                            CFSTR("OK")),
            0);
  ASSERT_EQ(recorder.seen.size(), 1u);
  const Seen& s = recorder.seen[0];
  EXPECT_FALSE(s.isAlert);
  EXPECT_EQ(s.header, "Invalid Paper Size Header");
  EXPECT_EQ(s.message, "Invalid Paper Size Message");
  EXPECT_EQ(s.defaultTitle, "OK");
  // A notice has no parameter for a second button, so the responder gets a null title there.
  EXPECT_EQ(s.alternateTitle, "(null)");
  EXPECT_EQ(s.flags, static_cast<CFOptionFlags>(kCFUserNotificationCautionAlertLevel));
}

TEST_F(UserNotification, NullRestoresTheDefaultResponder) {
  Recorder recorder;
  recorder.answer = kCFUserNotificationOtherResponse;
  PlatformSetUserNotificationResponder(&Recorder::respond, &recorder);
  // The null function alone selects the default, even with a refcon that is not null. The recorder
  // would have answered with the other button, so both the response and the empty list show that
  // it was not asked.
  PlatformSetUserNotificationResponder(nullptr, &recorder);
  CFOptionFlags response = 99;
  testing::internal::CaptureStderr();
  CFUserNotificationDisplayAlert(0, 0, nullptr, nullptr, nullptr, CFSTR("Back to default"), nullptr, nullptr,
                                 nullptr, nullptr, &response);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Back to default\n");
  EXPECT_EQ(response, static_cast<CFOptionFlags>(kCFUserNotificationDefaultResponse));
  EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(UserNotification, TheResponderInForceCanBeReadAndPutBack) {
  // Both variables start out non-null, so the nulls found below must have been written by the
  // getter.
  PlatformUserNotificationResponder call = &Recorder::respond;
  void* refcon = &call;
  PlatformGetUserNotificationResponder(&call, &refcon);
  EXPECT_EQ(call, nullptr);  // the default
  EXPECT_EQ(refcon, nullptr);

  Recorder outer, inner;
  PlatformSetUserNotificationResponder(&Recorder::respond, &outer);
  PlatformGetUserNotificationResponder(&call, &refcon);
  EXPECT_EQ(call, &Recorder::respond);
  EXPECT_EQ(refcon, &outer);

  // Both registrations use the same function and differ only in refcon. Putting the outer one back
  // therefore needs the saved pair, and the notice must land in outer and not in inner.
  PlatformSetUserNotificationResponder(&Recorder::respond, &inner);
  PlatformSetUserNotificationResponder(call, refcon);  // put the outer one back
  CFUserNotificationDisplayNotice(0, 0, nullptr, nullptr, nullptr, CFSTR("Restored"), nullptr, nullptr);
  ASSERT_EQ(outer.seen.size(), 1u);
  EXPECT_EQ(outer.seen[0].header, "Restored");
  EXPECT_TRUE(inner.seen.empty());
}

TEST_F(UserNotification, ResponseFlagsMayBeNullAndTextsOfTheWrongTypeAreDropped) {
  Recorder recorder;
  PlatformSetUserNotificationResponder(&Recorder::respond, &recorder);
  // A real CF object of another type, so its type can be told at run time; the cast below only
  // satisfies the compiler. The responder gets a null message in its place, and the call still
  // returns 0.
  CFDataRef notText = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("x"), 1);
  EXPECT_EQ(CFUserNotificationDisplayAlert(0, 0, nullptr, nullptr, nullptr, CFSTR("H"),
                                           reinterpret_cast<CFStringRef>(notText), nullptr, nullptr, nullptr, nullptr),
            0);
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].message, "(null)");
  CFRelease(notText);
}

}  // namespace
