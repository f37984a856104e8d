// The panels' Prologue helpers (see PaneServices.h).
#include "services/PaneServices.h"

// Looks up a sub-panel's localized title and fills in whichever of its Prologue's outputs the
// caller asked for.
CFStringRef CopyPanelTitle(CFBundleRef bundle, CFStringRef titleKey) {
  return bundle ? CFBundleCopyLocalizedString(bundle, titleKey, titleKey, CFSTR("Localizable")) : nullptr;
}

void ReportPanelPrologue(PMPDEContext panel, OSType panelCreator, CFStringRef panelTitle, PMPDEContext* context,
                         OSType* creator, CFStringRef* kind, CFStringRef* title, UInt32* maxH, UInt32* maxV) {
  if (context) *context = panel;
  if (creator) *creator = panelCreator;
  if (kind) *kind = CFSTR(kOrvelPDEKind);
  // No retain is made here, so the panel must keep the title alive while the host uses it.
  if (title && panelTitle) *title = panelTitle;
  if (maxH) *maxH = 0;
  if (maxV) *maxV = 0;
}
