// Help: pages and anchors of the bundle's help book.
//
// Main thread only; no process-wide state (the help book is registered by
// the shell's Initialize).
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

// Opens page (a path relative to the help book's folder; NULL: the book's
// start page) at anchor (may be NULL) in the book the bundle's information
// dictionary names under "CFBundleHelpBookName"; with only an anchor, looks
// the anchor up in the book. paramErr (-50) when the bundle names no book,
// else the help call's status.
OSStatus DisplayHelp(CFBundleRef bundle, CFStringRef page, CFStringRef anchor);
