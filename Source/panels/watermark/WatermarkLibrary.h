// The watermark library: the watermarks of every user of the machine in one
// XML property list, "com.orvel.printing.watermarks.plist" in the maker's
// machine-wide folder (CopyPreferenceFileURL), read with CopyXMLData.
//
// The file's root dictionary holds three kinds of value under one key space:
//   "WatermarkListEntries"  array of strings: the names in display order
//   a watermark name        record dictionary (below); the text of a text
//                           watermark, the file name of a picture
//   a font-program name     data: a font program made for a text watermark
//                           ("VK-<PostScript name>-VK" for a subset, the
//                           PostScript name itself for a whole Type 42 font)
// Every value read is checked for its type; a value of the wrong type reads
// as missing. A watermark is never stored under "WatermarkListEntries", a
// "VK-...-VK" name or a name that holds font data, and font data never
// under the list's key or a watermark's name, so neither kind overwrites
// the other (IsReservedWatermarkName).
//
// Record dictionary (the XML writer sorts the keys): "textString", "filename",
// "filePath", "fontName" (strings); "xOffset", "yOffset" (reals, float);
// "xPos", "yPos" (reals, double); "angle", "density", "scale", "units",
// "fontSize" (integers); "wellColorRed", "wellColorGreen", "wellColorBlue",
// "wellColorAlpha", "fontColorRed", "fontColorGreen", "fontColorBlue",
// "fontColorAlpha" (reals, float); then, only when the record has glyphs,
// "glyphCount" (integer) and "glyphs" (data, 2 x glyphCount bytes, each
// glyph identifier big-endian, so a file moves between machines). A
// "glyphs" whose size is not 2 x "glyphCount" reads as no glyphs.
//
// Strings longer than the record's bounds (kWatermarkStringBytes,
// kWatermarkPathBytes) are cut at the last whole UTF-8 character that fits
// when loaded.
//
// Sharing. The maker's folder is made by the install step
// (scripts/install-machine-folder): owner root, group lpadmin, mode 2775.
// The library is written atomically with mode 0664, so every user reads it
// and the folder's group shares it, and nobody else can change it. Since it
// holds font programs that go to the printer with other users' jobs and
// picture paths other users' dialogs open, a library that anybody may
// change (the file, or its folder, writable by others) is not trusted: it
// reads as missing and is never written over, and standard error says why.
//
// Every function takes the library's file name first. Every write re-reads
// the whole file, changes its dictionary and writes it back; a file that is
// there but does not parse is first kept aside as "<name>.corrupt" (then
// ".corrupt-2", ...) so that nothing stored is lost.
//
// Main thread only; no process-wide state.
#pragma once

#include "panels/watermark/WatermarkData.h"
#include "platform/cf.h"
#include "platform/ui.h"

#define kWatermarkLibraryFileName CFSTR("com.orvel.printing.watermarks.plist")
#define kWatermarkListEntriesKey CFSTR("WatermarkListEntries")

// The names in display order: *out = a new mutable array (caller releases)
// and true; *out = NULL and false when the library has no list. False also
// when fileName or out is NULL or the library cannot be read. The strings of
// the list only are kept; other elements are dropped. When dataBrowser is
// given the names are added to it as item identifiers.
Boolean loadWatermarkList(CFStringRef fileName, ControlRef dataBrowser, CFMutableArrayRef* out);

// Sets the list (its string elements) and writes the library, starting a
// new one when there is none. False when an argument is NULL or the write
// fails or is refused.
Boolean saveWatermarkList(CFStringRef fileName, CFArrayRef list);

// Copies the record stored under name into *record: every key present of
// the right type replaces its field; fields whose keys are missing keep
// their values; a present, consistent glyph pair replaces the glyphs. True
// when a record is stored under name (also without glyphs). Otherwise the
// whole record is reset to its zero state and false returned.
Boolean loadWatermarkData(CFStringRef fileName, CFStringRef name, _WatermarkData* record);

// Stores the record under record->name(), replacing an earlier record of
// that name; the list is not touched. False, storing nothing, for an empty
// or reserved name (IsReservedWatermarkName), an untrusted library, or a
// failed write ("saveWatermarkData: Error %ld writing data to file" on
// standard error).
Boolean saveWatermarkData(CFStringRef fileName, const _WatermarkData* record);

// Removes the record under name and the first list entry equal to name
// (case-sensitive). Nothing when the library cannot be read. True when the
// library was written.
Boolean removeWatermarkData(CFStringRef fileName, CFStringRef name);

// Stores a font program under name, replacing earlier data of that name.
// Only when the library can be read; refused for the list's key and for a
// name that holds a watermark record. True when stored.
Boolean storeFontData(CFStringRef fileName, CFStringRef name, CFDataRef data);

// Appends the font program stored under name to out. True when there was
// one.
Boolean loadFontData(CFStringRef fileName, CFStringRef name, CFMutableDataRef out);

// True when name cannot name a watermark: empty, "WatermarkListEntries",
// of the form "VK-...-VK" (a font subset's name), or a key of the library
// that holds font data.
Boolean IsReservedWatermarkName(CFStringRef fileName, CFStringRef name);

// Writes the three default text watermarks ("DraftWatermark",
// "ConfidentialWatermark", "CopyWatermark", localized from bundle) and the
// list of their names.
void CreateDefaultWatermarks(CFBundleRef bundle);
