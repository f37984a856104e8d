// User notifications, answered by a replaceable responder.
//
// Process-wide state: the responder and its refcon (Responder below),
// guarded by a mutex. The responder is called with no lock held, so it may
// show a notification itself or replace the responder.
#include "platform/cf/CFUserNotification.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/cf/Object.h"

namespace {

// Takes the default button; the texts go to standard error (a secret
// message does not).
CFOptionFlags defaultResponder(const PlatformUserNotification* n, void*) {
  std::string header = n->alertHeader ? cf::stringToUTF8(n->alertHeader) : std::string();
  std::string message = n->alertMessage ? cf::stringToUTF8(n->alertMessage) : std::string();
  if (!header.empty()) std::fprintf(stderr, "%s\n", header.c_str());
  if (!message.empty() && !(n->flags & kPlatformUserNotificationSecretMessageFlag))
    std::fprintf(stderr, "%s\n", message.c_str());
  return kCFUserNotificationDefaultResponse;
}

struct Responder {
  std::mutex mutex;
  PlatformUserNotificationResponder call = defaultResponder;
  void* refcon = nullptr;
};

Responder& responder() {
  static Responder r;
  return r;
}

// Borrowed strings of the wrong type are passed on as NULL.
CFStringRef stringOrNull(CFStringRef s) { return cf::isType(s, CFStringGetTypeID()) ? s : nullptr; }

CFOptionFlags answer(const PlatformUserNotification& n) {
  PlatformUserNotificationResponder call;
  void* refcon;
  {
    Responder& r = responder();
    std::lock_guard<std::mutex> lock(r.mutex);
    call = r.call;
    refcon = r.refcon;
  }
  return call(&n, refcon);
}

}  // namespace

extern "C" {

void PlatformSetUserNotificationResponder(PlatformUserNotificationResponder call, void* refcon) {
  Responder& r = responder();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.call = call ? call : defaultResponder;
  r.refcon = call ? refcon : nullptr;
}

void PlatformGetUserNotificationResponder(PlatformUserNotificationResponder* call, void** refcon) {
  Responder& r = responder();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (call) *call = r.call == defaultResponder ? nullptr : r.call;
  if (refcon) *refcon = r.call == defaultResponder ? nullptr : r.refcon;
}

SInt32 CFUserNotificationDisplayNotice(CFTimeInterval timeout, CFOptionFlags flags, CFURLRef, CFURLRef, CFURLRef,
                                       CFStringRef alertHeader, CFStringRef alertMessage,
                                       CFStringRef defaultButtonTitle) {
  PlatformUserNotification n = {stringOrNull(alertHeader), stringOrNull(alertMessage),
                                stringOrNull(defaultButtonTitle), nullptr, nullptr, flags, timeout, false};
  answer(n);
  return 0;
}

SInt32 CFUserNotificationDisplayAlert(CFTimeInterval timeout, CFOptionFlags flags, CFURLRef, CFURLRef, CFURLRef,
                                      CFStringRef alertHeader, CFStringRef alertMessage,
                                      CFStringRef defaultButtonTitle, CFStringRef alternateButtonTitle,
                                      CFStringRef otherButtonTitle, CFOptionFlags* responseFlags) {
  PlatformUserNotification n = {stringOrNull(alertHeader),          stringOrNull(alertMessage),
                                stringOrNull(defaultButtonTitle),   stringOrNull(alternateButtonTitle),
                                stringOrNull(otherButtonTitle),     flags,
                                timeout,                            true};
  CFOptionFlags response = answer(n);
  if (responseFlags) *responseFlags = response;
  return 0;
}

}  // extern "C"
