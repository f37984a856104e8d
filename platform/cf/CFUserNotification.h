// User notifications: notices and alerts with up to three buttons.
//
// There is no screen: a notification is answered by a responder, which the
// headless toolkit's robot replaces to play the user. The default responder
// takes the default button and writes the header and the message to
// standard error, one line each (a line only for a text that is there; the
// message not when it is marked secret, see below).
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFURL.h"

#ifdef __cplusplus
extern "C" {
#endif

// Alert levels (the low two bits of flags).
enum {
  kCFUserNotificationStopAlertLevel = 0,
  kCFUserNotificationNoteAlertLevel = 1,
  kCFUserNotificationCautionAlertLevel = 2,
  kCFUserNotificationPlainAlertLevel = 3
};

// Responses (the low two bits of responseFlags).
enum {
  kCFUserNotificationDefaultResponse = 0,
  kCFUserNotificationAlternateResponse = 1,
  kCFUserNotificationOtherResponse = 2,
  kCFUserNotificationCancelResponse = 3
};

// Shows a notice with one button; returns 0 once it is answered. timeout 0
// means none. The URLs may be NULL.
SInt32 CFUserNotificationDisplayNotice(CFTimeInterval timeout, CFOptionFlags flags, CFURLRef iconURL,
                                       CFURLRef soundURL, CFURLRef localizationURL, CFStringRef alertHeader,
                                       CFStringRef alertMessage, CFStringRef defaultButtonTitle);

// Shows an alert; returns 0 once it is answered and sets *responseFlags
// (when not NULL) to the button taken. NULL button titles mean the standard
// default button, and no alternate or other button.
SInt32 CFUserNotificationDisplayAlert(CFTimeInterval timeout, CFOptionFlags flags, CFURLRef iconURL,
                                      CFURLRef soundURL, CFURLRef localizationURL, CFStringRef alertHeader,
                                      CFStringRef alertMessage, CFStringRef defaultButtonTitle,
                                      CFStringRef alternateButtonTitle, CFStringRef otherButtonTitle,
                                      CFOptionFlags* responseFlags);

// ---- This platform's own extension: the responder that answers ----

// A flag of this platform's own: the message holds a secret meant for the
// person only (a passcode made for them). Whoever answers a notification
// writes no such message anywhere: the default responder writes the header
// alone, and the robot names no such message in its failure reports.
#define kPlatformUserNotificationSecretMessageFlag ((CFOptionFlags)1 << 40)

// What the responder sees; every string is borrowed for the call and may be
// NULL.
typedef struct {
  CFStringRef alertHeader;
  CFStringRef alertMessage;
  CFStringRef defaultButtonTitle;
  CFStringRef alternateButtonTitle;  // NULL for a notice
  CFStringRef otherButtonTitle;      // NULL for a notice
  CFOptionFlags flags;               // the alert level in the low two bits
  CFTimeInterval timeout;
  Boolean isAlert;                   // false for a notice (its answer is not used)
} PlatformUserNotification;

// Returns the response flags (kCFUserNotificationDefaultResponse, ...).
typedef CFOptionFlags (*PlatformUserNotificationResponder)(const PlatformUserNotification* notification,
                                                           void* refcon);

// Replaces the process-wide responder; NULL restores the default. Any
// thread; a notification already being answered keeps its responder.
void PlatformSetUserNotificationResponder(PlatformUserNotificationResponder responder, void* refcon);

// The responder in force and its refcon, so that whoever replaces it for a
// while can put it back. The default responder is answered as NULL.
void PlatformGetUserNotificationResponder(PlatformUserNotificationResponder* responder, void** refcon);

#ifdef __cplusplus
}
#endif
