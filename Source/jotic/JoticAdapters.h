// The job-ticket export's adapters: they read the export's settings
// dictionary (the "com.orvel" items of the print-settings ticket, and the
// dictionary forms of the stock, the special pages, the image shift, the
// highlight colour, the full-colour settings and the background forms),
// turn the stored values into the codes and units of the records in
// JoticRecords.h and hand each record to its emitter (JoticEmit.h).
//
// The Fill/…Record functions return the record an adapter would write, so
// the conversions can be checked on their own; the WriteJOTIC… functions
// fill and emit through the sink. A missing key takes the default named
// with each function; nothing is reported.
//
// Decisions taken here:
// - Strings are escaped (JoticEscape); custom type and colour names are kept
//   to 30 bytes and accounting identifiers to 79 bytes of escaped text,
//   background-form names to their first 255 bytes before escaping, all
//   cut at a character boundary and never inside an entity.
// - A stock whose "Source" is not the post-fuser inserter (10), or whose
//   "CustomNameOnly" is not true together with a non-empty "CustomName", is
//   described by its other keys (the source has no JOTIC keyword).
// - Negative stock dimensions count as unset, like 0x80000000.
// - Hole-punch value 49 (options 49, 50, 52) gives punch code 38, which has
//   no punch position: the finishings then carry only the hole count.
// - Offsets: an image shift or background-form offset whose "Inches" is
//   missing is in hundredths of an inch (the records' own rule); 0 means
//   tenths of a millimetre. Hundredths of a millimetre are then value × 10
//   or value × 25.4 cut toward zero, clamped to 32 bits.
//
// No process-wide state.
#pragma once

#include "jotic/JoticEmit.h"
#include "jotic/JoticRecords.h"
#include "jotic/JoticWriter.h"
#include "platform/cf.h"

// FillMediaData modes.
enum { kJoticMediaMode = 0, kJoticFrontCoverMediaMode = 1 };

// The media record of a Stock dictionary (NULL: none, which gives the US
// Letter fallback size whatever the mode). In the front-cover mode the size
// is given only when the stock has a "Size" or the stock colour name is
// "Green".
void FillMediaData(_MEDIADATA* media, CFDictionaryRef stock, int mode, CFStringRef stockColorName);
_MEDIADATA JoticMediaRecord(CFDictionaryRef stock, int mode = kJoticMediaMode, CFStringRef stockColorName = NULL);

// Image shift: the offsets of an _IS_Options dictionary in hundredths of a
// millimetre.
void FillImageShift(CFDictionaryRef imageShift, _ImageShiftSelections* shift);
// The colour fields of a page record from a FullColorOptions dictionary
// (NULL: all unset).
void FillFullColorOptions(_PAGEDATA* page, CFDictionaryRef fullColor);

_FINISHINGDATA JoticFinishingRecord(CFDictionaryRef settings);
_JOBNOTESDATA JoticJobNotesRecord(CFDictionaryRef settings);
_JOBDATA JoticJobTypeRecord(CFDictionaryRef settings);
_HLCDATA JoticHighlightColorRecord(CFDictionaryRef highlight);
// From the settings' "com.orvel.print.BackgroundFormsOptions".
_BGFORMSDATA JoticBackgroundFormsRecord(CFDictionaryRef settings);
// The page record of one exception-list entry.
_PAGEDATA JoticPageExceptionRecord(CFDictionaryRef exception);

// The adapters. Each writes nothing when its keys are absent.
void WriteJOTICFrontCover(const JoticWriteSink* sink, CFDictionaryRef settings, int coverFlag,
                          CFStringRef stockColorName);
void WriteJOTICBackCover(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICPad(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICInserts(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICExceptions(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICFinishing(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICOffset(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICJobNotes(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICJobNameAndUser(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICJobType(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICDuplex(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICOutputDestination(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICResolution(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICHighlightColor(const JoticWriteSink* sink, CFDictionaryRef highlight);
void WriteJOTICBackgroundForms(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICAccounting(const JoticWriteSink* sink, CFDictionaryRef settings);
void WriteJOTICPagesToPrint(const JoticWriteSink* sink, CFDictionaryRef settings);
