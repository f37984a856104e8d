// Standard alerts, shown as user notifications.
//
// Process-wide state: the alerts made and not yet run or disposed of, kept
// by handle under a mutex, so that a handle that is not (or no longer) an
// alert is refused rather than followed.
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "platform/cf/CFUserNotification.h"
#include "platform/cf/Object.h"
#include "platform/ui/Dialogs.h"

namespace {

struct Alert {
  AlertType type = kAlertStopAlert;
  cf::Ref<const __CFString> error;
  cf::Ref<const __CFString> explanation;
  cf::Ref<const __CFString> okText;
  cf::Ref<const __CFString> cancelText;  // empty: no cancel button
  cf::Ref<const __CFString> otherText;   // empty: no other button
  DialogItemIndex defaultButton = kAlertStdAlertOKButton;
  DialogItemIndex cancelButton = 0;
};

std::mutex alertsMutex;
std::map<DialogRef, std::unique_ptr<Alert>> alerts;

bool isStandardText(CFStringRef s) { return s == reinterpret_cast<CFStringRef>(static_cast<intptr_t>(-1)); }

// The button text: the standard text for kAlertDefault...Text, a copy of
// the caller's, or none for NULL.
cf::Ref<const __CFString> buttonText(CFStringRef given, const char* standard) {
  if (isStandardText(given)) return cf::Ref<const __CFString>::adopt(cf::createStringFromUTF8(standard));
  if (!given) return {};
  return cf::Ref<const __CFString>::adopt(CFStringCreateCopy(kCFAllocatorDefault, given));
}

bool hasButton(const Alert& a, DialogItemIndex item) {
  switch (item) {
    case kAlertStdAlertOKButton: return true;
    case kAlertStdAlertCancelButton: return static_cast<bool>(a.cancelText);
    case kAlertStdAlertOtherButton: return static_cast<bool>(a.otherText);
    default: return false;
  }
}

std::unique_ptr<Alert> take(DialogRef dialog) {
  std::lock_guard<std::mutex> lock(alertsMutex);
  auto it = alerts.find(dialog);
  if (it == alerts.end()) return nullptr;
  std::unique_ptr<Alert> a = std::move(it->second);
  alerts.erase(it);
  return a;
}

}  // namespace

extern "C" {

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version) {
  if (!param || version != kStdCFStringAlertVersionOne) return paramErr;
  *param = AlertStdCFStringAlertParamRec{};
  param->version = kStdCFStringAlertVersionOne;
  param->defaultText = reinterpret_cast<CFStringRef>(static_cast<intptr_t>(kAlertDefaultOKText));
  param->defaultButton = kAlertStdAlertOKButton;
  return noErr;
}

OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert) {
  if (!outAlert) return paramErr;
  *outAlert = nullptr;
  AlertStdCFStringAlertParamRec defaults;
  GetStandardAlertDefaultParams(&defaults, kStdCFStringAlertVersionOne);
  if (!param) param = &defaults;
  if (!error || alertType < kAlertStopAlert || alertType > kAlertPlainAlert ||
      param->version != kStdCFStringAlertVersionOne || isStandardText(error) || isStandardText(explanation))
    return paramErr;

  auto a = std::make_unique<Alert>();
  a->type = alertType;
  a->error = cf::Ref<const __CFString>::adopt(CFStringCreateCopy(kCFAllocatorDefault, error));
  if (explanation) a->explanation = cf::Ref<const __CFString>::adopt(CFStringCreateCopy(kCFAllocatorDefault, explanation));
  a->okText = buttonText(param->defaultText ? param->defaultText : defaults.defaultText, "OK");
  a->cancelText = buttonText(param->cancelText, "Cancel");
  a->otherText = buttonText(param->otherText, "Don't Save");
  a->defaultButton = param->defaultButton;
  a->cancelButton = param->cancelButton;
  if (!hasButton(*a, a->defaultButton) || (a->cancelButton != 0 && !hasButton(*a, a->cancelButton))) return paramErr;

  DialogRef handle = reinterpret_cast<DialogRef>(a.get());
  std::lock_guard<std::mutex> lock(alertsMutex);
  alerts[handle] = std::move(a);
  *outAlert = handle;
  return noErr;
}

OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP /*filterProc*/, DialogItemIndex* outItemHit) {
  if (!outItemHit) return paramErr;  // the alert stays, so that it can still be run or disposed of
  std::unique_ptr<Alert> a = take(inAlert);
  if (!a) return paramErr;
  // The notification's default button is the alert's default button (the
  // one Return presses); the alert's other buttons follow in item order as
  // its alternate and other buttons.
  const __CFString* texts[] = {nullptr, a->okText.get(), a->cancelText.get(), a->otherText.get()};
  DialogItemIndex order[3] = {a->defaultButton, 0, 0};
  size_t shown = 1;
  for (DialogItemIndex item = kAlertStdAlertOKButton; item <= kAlertStdAlertOtherButton; ++item)
    if (item != a->defaultButton && hasButton(*a, item)) order[shown++] = item;
  CFOptionFlags response = kCFUserNotificationDefaultResponse;
  SInt32 status = CFUserNotificationDisplayAlert(0, static_cast<CFOptionFlags>(a->type), nullptr, nullptr, nullptr,
                                                 a->error.get(), a->explanation.get(), texts[order[0]],
                                                 texts[order[1]], texts[order[2]], &response);
  if (status != 0) return status;
  DialogItemIndex item = 0;
  switch (response & 3) {
    case kCFUserNotificationDefaultResponse: item = order[0]; break;
    case kCFUserNotificationAlternateResponse: item = order[1]; break;
    case kCFUserNotificationOtherResponse: item = order[2]; break;
    default: item = a->cancelButton != 0 ? a->cancelButton : a->defaultButton; break;
  }
  if (item == 0) {
    // An answer for a button the alert does not show: the default button.
    std::fprintf(stderr, "alert \"%s\": no such button, the default button is taken\n",
                 cf::stringToUTF8(a->error.get()).c_str());
    item = a->defaultButton;
  }
  *outItemHit = item;
  return noErr;
}

void DisposeDialog(DialogRef theDialog) { take(theDialog); }

}  // extern "C"
