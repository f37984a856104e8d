// The plain-text summary of a settings dictionary (the ticket's keys and
// values, as the job-ticket import and export handle them): the lines of
// the import and export summary window, section by section. Texts come
// from the plug-in bundle's "Localizable" table ("STRING NOT FOUND" for a
// missing one; ":" and "," are looked up too).
//
// The sections, in order, each ending with a line " ": the job notes, the
// job setup (two-sided printing and the job's paper), the output (slip
// sheets, stapling and finishing, the output location), the image
// adjustment (image shift, rotation); then one line " " each for the
// special pages, the highlight colour, the colour and the image quality,
// which have no lines of their own. A value a table does not name gives no
// line.
//
// The tables are constant; no process-wide state. Main thread only.
#pragma once

#include "platform/cf.h"

// The whole summary appended to lines (CFStrings), in the order above.
void buildSummaryText(CFDictionaryRef settings, CFMutableArrayRef lines);

// The sections.
void addJobNotes(CFDictionaryRef settings, CFMutableArrayRef lines);
void addJobSetup(CFDictionaryRef settings, CFMutableArrayRef lines);
void addOutput(CFDictionaryRef settings, CFMutableArrayRef lines);
void addImageAdjustment(CFDictionaryRef settings, CFMutableArrayRef lines);
// The output location's line (no line for a value the table lacks).
void addOutputLocation(CFDictionaryRef settings, CFMutableArrayRef lines);
// The staple line of a staple value (5 to 8, 10 to 13, 26 to 29), the hole
// punch line of a hole-punch value (32 to 35); other values give no line.
void addStaple(long staple, CFMutableArrayRef lines);
void addHolePunch(long holePunch, CFMutableArrayRef lines);
// One line " " each.
void addSpecialPages(CFDictionaryRef settings, CFMutableArrayRef lines);
void addHLColor(CFDictionaryRef settings, CFMutableArrayRef lines);
void addColor(CFDictionaryRef settings, CFMutableArrayRef lines);
void addImageQuality(CFDictionaryRef settings, CFMutableArrayRef lines);
