// The plug-in factory, the COM-style instance and interface objects, and
// the seven entry points the print dialog drives.
#include "shell/PDEShell.h"

PDEShellContext* gContext = nullptr;
CFBundleRef gBundle = nullptr;
PMPrintSession gCurrentPrintSession = nullptr;

PMPrintSession GetCurrentPrintSession() { return gCurrentPrintSession; }

CFBundleRef GetPDEBundle() { return gBundle; }
