// Highlight colour: the record of which colour a highlight-colour printer
// prints with beside black (the printing colour), which document colour is
// mapped onto it (the mapping colour, possibly a custom sRGB or HSV colour
// or a maker colour number), how colours are mapped and what the printer
// does when the colour loaded does not match; its dictionary form (stored
// for the job under "com.orvel.print.HighlightColorOptionsJob") and its
// summary text. The dialogs are in HighlightColorDialog.h.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "services/SettingMap.h"

// The job's highlight-colour choices, copied whole. Colour values are those
// of the maps below; 13 is the record's custom sRGB/HSV colour, 15 its
// maker colour number, 14 the colour loaded in the printer.
struct HLC_Options {
  SInt32 printingColor;     // HighlightPrintingColorMap
  SInt32 mappingAlgorithm;  // HighlightMappingAlgorithmMap
  SInt32 mismatchAction;    // HighlightMismatchColorMap
  SInt32 mappingColor;      // HighlightMappingColorMap
  Boolean mappingIsRGB;     // the custom mapping colour is sRGB (true) or HSV
  Boolean printingIsRGB;    // the same for a custom printing colour
  SInt32 mappingR, mappingG, mappingB;  // 0 to 255 each
  SInt32 mappingH, mappingS, mappingV;  // hue 0 to 360, saturation and value 0 to 100
  SInt32 printingR, printingG, printingB, printingH, printingS, printingV;
  SInt32 orvelMappingColor;   // maker colour number, 12 to 254
  SInt32 orvelPrintingColor;  // maker colour number, 12 to 254
};

// Colour values with a meaning of their own.
enum {
  kHighlightCustomColor = 13,
  kHighlightLoadedColor = 14,
  kHighlightOrvelCustomColor = 15,
  kHighlightOrvelColorMin = 12,
  kHighlightOrvelColorMax = 254,
  kHighlightColorTypeRGB = 1,
  kHighlightColorTypeHSV = 2
};

#define kHighlightColorJobKey CFSTR("com.orvel.print.HighlightColorOptionsJob")

extern const _SettingMap HighlightPrintingColorMap[];
extern const _SettingMap HighlightMappingColorMap[];
extern const _SettingMap HighlightMappingAlgorithmMap[];
extern const _SettingMap HighlightMismatchColorMap[];
extern const _SettingMap CustomHighlightMappingColorTypeMap[];

// The defaults: every colour value unset, both RGB flags true, every
// component 0, both maker numbers 12.
void InitializeHighlightColorOptions(HLC_Options* options);

// The dictionary form, every key always written (caller releases; NULL for
// a NULL record or when it cannot be made). RGB components are stored
// times 257 (0 to 65535), HSV components times 100. The job context does
// not change it.
CFMutableDictionaryRef CreateTicketFromHighlightColorOptions(const HLC_Options* options, JobContext jobContext);

// Reads the dictionary (NULL counts as one without keys) into the record;
// a missing key, or one that is not a whole number, gives its default.
void SetHighlightColorOptionsFromTicket(HLC_Options* options, CFDictionaryRef dict);

// The summary text (caller releases; never NULL for a bundle): a line
// "title value" per colour value that is set, in the order algorithm,
// mapping colour, printing colour, mismatch action; without any, "Use Job
// Setting" for a page context and "Printer Default" for the job.
CFStringRef CopyHighlightColorSummary(CFBundleRef bundle, const HLC_Options* options, JobContext jobContext);
// Shows that text in the read-only text view: -50 for a NULL bundle, view
// or record, else 0.
OSStatus UpdateHighlightColorSummary(CFBundleRef bundle, ControlRef textView, HLC_Options* options,
                                     JobContext jobContext);
