// The finishing summary: the text under the Paper/Output panel's finishing
// menu button that describes the finishing now chosen, one line per item
// (finishing kind and position, booklet layout, slip sheets, offset, pads,
// square fold, trim).
//
// No process-wide state; main thread only.
#pragma once

#include "platform/cf.h"

struct _PaperOutputContext;

// Stores in *out a new mutable string (the caller releases it): the lines
// joined with "\n", no newline after the last. Texts are the localized
// strings of the context's bundle (table "Localizable"; "STRING NOT FOUND"
// for a missing key). Answers 0, or -50 (*out NULL) for a NULL argument or a
// string that cannot be made.
OSStatus CreateFinishingString(_PaperOutputContext* context, CFStringRef* out);
