// The system Font Panel: a floating panel in which the user picks a font,
// a size and a colour for the caller's selection.
//
// The caller tells the panel what is selected (SetFontInfoForSelection) and
// where its events go. Each choice the user makes in the panel sends a
// kEventClassFont / kEventFontSelection event, through the normal dispatch,
// to that target (to the user focus when none was given), with:
//   kEventParamATSUFontID    typeATSUFontID    the font (ATSUFontID)
//   kEventParamATSUFontSize  typeATSUSize      the size (Fixed, 16.16)
//   kEventParamFMFontFamily  typeFMFontFamily  the font's family
//   kEventParamFMFontStyle   typeFMFontStyle   the font's style within it
//   kEventParamFMFontSize    typeFMFontSize    the size in whole points
//   kEventParamFontColor     typeFontColor     the colour (RGBColor), only
//                                              when the panel has one: chosen
//                                              by the user or given with the
//                                              selection
// When the panel closes, by the user or by FPShowHideFontPanel, the same
// target receives kEventFontPanelClosed.
//
// Fonts are the system's fonts as fontconfig lists them. A font's
// ATSUFontID is also its font reference in the other font calls; it and
// the family numbers stay the same for the life of the process.
//
// Headless the panel is not drawn; the robot plays the person in it.
#pragma once
// Four-character codes are multi-character constants, which GCC reports by
// default; they are this interface's vocabulary.
#pragma GCC system_header

#include "platform/cf/CFBase.h"
#include "platform/graphics/ATSUnicode.h"
#include "platform/ui/HIObject.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef SInt16 FMFontFamily;
typedef SInt16 FMFontStyle;
typedef SInt16 FMFontSize;

typedef struct FMFontFamilyInstance {
  FMFontFamily fontFamily;
  FMFontStyle fontStyle;
} FMFontFamilyInstance;

enum {
  kEventClassFont = 'font'
};

enum {
  kEventFontPanelClosed = 1,
  kEventFontSelection = 2
};

enum {
  kEventParamATSUFontID = 'auid',
  kEventParamATSUFontSize = 'ausz',
  kEventParamFMFontFamily = 'fmfm',
  kEventParamFMFontStyle = 'fmst',
  kEventParamFMFontSize = 'fmsz',
  kEventParamFontColor = 'fclr',
  typeATSUFontID = 'auid',
  typeATSUSize = 'ausz',
  typeFMFontFamily = 'fmfm',
  typeFMFontStyle = 'fmst',
  typeFMFontSize = 'fmsz',
  typeFontColor = 'fclr'
};

// The selection's style as SetFontInfoForSelection takes it.
enum {
  kFontSelectionATSUIType = 'astl',
  kFontSelectionQDType = 'qstl'
};

enum {
  kFontSelectionQDStyleVersionZero = 0
};

typedef struct FontSelectionQDStyle {
  UInt32 version;  // kFontSelectionQDStyleVersionZero
  FMFontFamilyInstance instance;
  FMFontSize size;
  Boolean hasColor;
  UInt8 reserved;
  RGBColor color;
} FontSelectionQDStyle;

enum {
  fontPanelShowErr = -8880,
  fontPanelSelectionStyleErr = -8881,
  fontPanelFontSelectionQDStyleVersionErr = -8882
};

enum { kFMInvalidFontFamilyErr = -981 };
// The family's name (the name fontconfig gives it) as a Pascal string,
// shortened to 255 bytes at a whole UTF-8 character: what a handler of the
// selection event names the chosen family with. kFMInvalidFontFamilyErr
// for a family this system does not have, paramErr for a NULL oName.
OSStatus FMGetFontFamilyName(FMFontFamily iFontFamily, Str255 oName);

// ---- The font database: the system's fonts, by reference ----
// A font reference (ATSFontRef) is the font's ATSUFontID. The fonts are
// read once per process, so an iteration never sees the set change
// (kATSIterationScopeModified is never answered here, though callers may
// handle it).
typedef UInt32 ATSFontContext;
typedef OptionBits ATSOptionFlags;
typedef struct ATSFontFilter ATSFontFilter;
typedef struct OpaqueATSFontIterator* ATSFontIterator;
enum {
  kInvalidFont = 0,
  kATSFontContextUnspecified = 0,
  kATSFontContextGlobal = 1,
  kATSFontContextLocal = 2
};
enum {
  kATSOptionFlagsDefault = 0,
  kATSOptionFlagsDefaultScope = 0,
  kATSOptionFlagsUnRestrictedScope = 1 << 12,
  kATSOptionFlagsRestrictedScope = 2 << 12
};
enum {
  kATSIterationCompleted = -980,
  kATSInvalidFontAccess = -982,
  kATSIterationScopeModified = -983
};

// Every font, in reference order; the context and scope do not narrow the
// list (all fonts are every process's). A filter is not supported
// (paramErr).
OSStatus ATSFontIteratorCreate(ATSFontContext iContext, const ATSFontFilter* iFilter, void* iRefCon,
                               ATSOptionFlags iOptions, ATSFontIterator* ioIterator);
// The next font, kATSIterationCompleted after the last.
OSStatus ATSFontIteratorNext(ATSFontIterator iIterator, ATSFontRef* oFont);
// Resets the iterator to the first font.
OSStatus ATSFontIteratorReset(ATSFontContext iContext, const ATSFontFilter* iFilter, void* iRefCon,
                              ATSOptionFlags iOptions, ATSFontIterator* ioIterator);
// Frees the iterator and sets *ioIterator to NULL.
OSStatus ATSFontIteratorRelease(ATSFontIterator* ioIterator);
// The full name ("DejaVu Sans Bold") and the PostScript name, new strings
// the caller releases; kATSInvalidFontAccess for an unknown font.
OSStatus ATSFontGetName(ATSFontRef iFont, ATSOptionFlags iOptions, CFStringRef* oName);
OSStatus ATSFontGetPostScriptName(ATSFontRef iFont, ATSOptionFlags iOptions, CFStringRef* oName);
// The font of exactly that PostScript name, else kInvalidFont.
ATSFontRef ATSFontFindFromPostScriptName(CFStringRef iName, ATSOptionFlags iOptions);

// Shows the panel when hidden, hides it when shown.
OSStatus FPShowHideFontPanel(void);
Boolean FPIsFontPanelVisible(void);

// Tells the panel what the selection holds and where its events go.
// iStyleType kFontSelectionQDType: iStyles points to iNumStyles
// FontSelectionQDStyle records (the first is the one the panel shows; a
// wrong version answers fontPanelFontSelectionQDStyleVersionErr); 0 styles
// clear what the panel shows. kFontSelectionATSUIType is accepted only with
// no styles (the ATSUI style objects are not read here); other types answer
// fontPanelSelectionStyleErr. iFPEventTarget: an event target cast to
// HIObjectRef (a window's, a control's), NULL for the user focus.
OSStatus SetFontInfoForSelection(OSType iStyleType, UInt32 iNumStyles, void* iStyles, HIObjectRef iFPEventTarget);

// ---- This platform's own extension: playing the person ----
// The user picks a font (by ATSUFontID) and a size (points, > 0) in the
// panel, with a colour (NULL: the colour the panel has, if any). paramErr for
// an unknown font or a size out of 1 to 32767, fontPanelShowErr when the
// panel is hidden; else the status of the selection event's dispatch.
OSStatus PlatformFontPanelChoose(ATSUFontID font, double size, const RGBColor* color);
// The user closes the panel (fontPanelShowErr when it is hidden).
OSStatus PlatformFontPanelClose(void);
// What the panel shows as selected: false when nothing is.
Boolean PlatformFontPanelGetSelection(FMFontFamilyInstance* instance, FMFontSize* size, Boolean* hasColor,
                                      RGBColor* color);

#ifdef __cplusplus
}
#endif
