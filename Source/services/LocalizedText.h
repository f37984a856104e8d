// Localized texts: every user-visible text is looked up by key in the
// bundle's string table "Localizable" and used as a printf-style format for
// the caller's arguments; numbers that carry decimals are shown in the
// user's locale.
//
// The setters are templates over their arguments, so that the format engine
// knows how many arguments there are and of what kind: a text with more
// conversions than arguments (a missing key shows "STRING NOT FOUND", a
// translation may name more) prints nothing for the extra ones instead of
// reading past the arguments.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

// The text shown for a key the string table does not hold.
#define kLocalizedStringNotFound CFSTR("STRING NOT FOUND")

// The localized text of key in the bundle's "Localizable" table, formatted
// with args (caller releases); NULL when bundle or key is NULL or the text
// or the formatted string cannot be made.
template <typename... Args>
CFStringRef CopyLocalizedFormattedString(CFBundleRef bundle, CFStringRef key, Args... args) {
  if (!bundle || !key) return NULL;
  CFStringRef format = CFBundleCopyLocalizedString(bundle, key, kLocalizedStringNotFound, NULL);
  if (!format) return NULL;
  CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, format, args...);
  CFRelease(format);
  return text;
}

// Where a formatted text goes; each does nothing for a NULL target or text.
void ApplyStaticText(ControlRef staticText, CFStringRef text);
void ApplyControlTitle(ControlRef control, CFStringRef text);
void ApplyWindowTitle(WindowRef window, CFStringRef text);

// Formats the localized text and hands it to apply; nothing for a NULL
// target or a text that cannot be made.
template <typename Target, typename... Args>
void ApplyLocalizedText(void (*apply)(Target, CFStringRef), CFBundleRef bundle, CFStringRef key, Target target,
                        Args... args) {
  if (!target) return;
  CFStringRef text = CopyLocalizedFormattedString(bundle, key, args...);
  if (!text) return;
  apply(target, text);
  CFRelease(text);
}

// Sets the control's text (control data 'cfst' of the whole control) to the
// formatted localized text and redraws the control. Nothing happens when
// bundle, key or control is NULL, or the text cannot be made.
template <typename... Args>
void SetLocalizedStaticText(CFBundleRef bundle, CFStringRef key, ControlRef staticText, Args... args) {
  ApplyLocalizedText(ApplyStaticText, bundle, key, staticText, args...);
}

// The same, stored as the control's title.
template <typename... Args>
void SetLocalizedControlTitle(CFBundleRef bundle, CFStringRef key, ControlRef control, Args... args) {
  ApplyLocalizedText(ApplyControlTitle, bundle, key, control, args...);
}

// The same, stored as the window's title.
template <typename... Args>
void SetLocalizedWindowTitle(CFBundleRef bundle, CFStringRef key, WindowRef window, Args... args) {
  ApplyLocalizedText(ApplyWindowTitle, bundle, key, window, args...);
}

// value / 10^decimals in the current locale's decimal style with at least
// decimals fraction digits (caller releases): (125, 1) gives "12.5" in an
// English locale and "12,5" in a German one; decimals 0 formats value as a
// 32-bit integer. NULL when there is no current locale or formatter.
CFStringRef CreateLocalizedCFStringFromNumberWithDecimals(long value, unsigned long decimals);
