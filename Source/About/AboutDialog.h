// The About dialog: the brand picture, the current printer's model (from
// the printer-info ticket's make and model, without the maker's name at its
// ends), the plug-in's version from its bundle and the trademark notice,
// in white over the picture. The Advanced panel's "About..." button opens
// it; it closes on the command 'CLOS' (its Close button).
//
// Nib "NewAboutPanel", window "About"; controls 'Vshl' 501 (model), 502
// (version), 503 (notice), 506 (the picture's image view).
//
// Process-wide state: none. Main thread only.
#pragma once

#include "platform/cf.h"
#include "platform/graphics.h"
#include "platform/ui.h"

#define kAboutNibName CFSTR("NewAboutPanel")
#define kAboutWindowName CFSTR("About")
#define kAboutBrandPicture CFSTR("Brand_About.png")

enum {
  kAboutSignature = 'Vshl',
  kAboutModelTextID = 501,
  kAboutVersionTextID = 502,
  kAboutNoticeTextID = 503,
  kAboutImageViewID = 506,
  kAboutCloseCommand = 'CLOS',
  // Text sizes of the model, the version and the notice.
  kAboutModelTextSize = 20,
  kAboutVersionTextSize = 14,
  kAboutNoticeTextSize = 12,
};

struct AboutContext {
  CFBundleRef bundle;
  WindowRef window;
  CFStringRef mimicFileName;  // from CopyDeviceMimicFilename
};

// Runs the dialog app-modally until it is closed. The error of the nib or
// the window (nothing shown), else 0.
OSStatus RunModalAboutDialog(CFBundleRef bundle);
// Fills the window; the status of installing its handler. A control the
// window lacks, a missing picture or version key leave that part as the
// nib has it.
OSStatus InitializeAboutDialog(AboutContext* context);
// The window's handler (user data: the window): 'CLOS' ends the modal
// loop; every event is passed on (-9874).
OSStatus AboutWindowEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
// The PNG resource name of the bundle (no type, no subfolder) as an image
// (caller releases); NULL when it is missing or unreadable.
CGImageRef LoadImage(CFBundleRef bundle, CFStringRef name);
// The model as the dialog shows it (caller releases): a make and model
// that holds "Orvel" loses every leading and trailing "Orvel " (with the
// space); any other is shown as it is. NULL for NULL.
CFStringRef CopyAboutModelName(CFStringRef makeAndModel);
