// The colour picker: asks the user for a colour, starting from a given one;
// and the picker's colour-model conversions between RGB and HSV.
//
// There is no screen: the picker is answered by a responder, which the
// robot replaces to play the user. Without a responder the picker writes
// its prompt to standard error and is cancelled.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Shows the picker with the prompt (a Pascal string, may be NULL) and
// inColor; answers true with the chosen colour in *outColor, false when the
// user cancelled (outColor untouched). false for a NULL inColor or
// outColor.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);

// The picker's record forms. The colour goes in and comes out in
// theColor.color.rgb; newColorChosen says whether the user chose one (a
// cancel leaves theColor as it was). The prompt is a Pascal string (empty:
// none). Both answer noErr for a choice and for a cancel alike, paramErr for
// a NULL record. The placement fields are kept for the caller; headless
// there is nothing to place.
typedef struct CMRGBColor {
  UInt16 red;
  UInt16 green;
  UInt16 blue;
} CMRGBColor;
typedef union CMColor {
  CMRGBColor rgb;
} CMColor;
typedef struct OpaqueCMProfileRef* CMProfileRef;
typedef CMProfileRef CMProfileHandle;
typedef struct PMColor {
  CMProfileHandle profile;
  CMColor color;
} PMColor;
typedef PMColor NPMColor;

typedef SInt16 DialogPlacementSpec;
enum {
  kAtSpecifiedOrigin = 0,
  kDeepestColorScreen = 1,
  kCenterOnMainScreen = 2
};

enum {
  kColorPickerDialogIsMoveable = 1,
  kColorPickerDialogIsModal = 2,
  kColorPickerCanModifyPalette = 4,
  kColorPickerCanAnimatePalette = 8,
  kColorPickerAppIsColorSyncAware = 16,
  kColorPickerInSystemDialog = 32,
  kColorPickerInApplicationDialog = 64,
  kColorPickerInPickerDialog = 128,
  kColorPickerDetachedFromChoices = 256,
  kColorPickerCallColorProcLive = 512
};

typedef struct ColorPickerInfo {
  PMColor theColor;
  CMProfileHandle dstProfile;
  UInt32 flags;
  DialogPlacementSpec placeWhere;
  Point dialogOrigin;
  OSType pickerType;
  Str255 prompt;
  Boolean newColorChosen;
} ColorPickerInfo;

// The newer record has the same layout here.
typedef ColorPickerInfo NColorPickerInfo;

OSErr PickColor(ColorPickerInfo* theColorInfo);
OSErr NPickColor(NColorPickerInfo* theColorInfo);

// ---- Colour models ----
// A SmallFract is the fraction part of a Fixed: 0 to 65535 for 0 to just
// under 1. The conversions read 65535 as a whole 1, so that full saturation
// and value give full RGB components, and a hue of 65535 is red again.
typedef UInt16 SmallFract;
enum { kPlatformSmallFractMax = 0xFFFF };

typedef struct HSVColor {
  SmallFract hue;         // the colour circle, red at 0
  SmallFract saturation;  // 0 grey .. 65535 pure
  SmallFract value;       // 0 black .. 65535 bright
} HSVColor;

// Each component rounded to the nearest; nothing for a NULL argument.
void HSV2RGB(const HSVColor* hColor, RGBColor* rColor);
void RGB2HSV(const RGBColor* rColor, HSVColor* hColor);

// ---- This platform's own extension: the responder that answers ----
// Answers true and sets *chosen for a chosen colour, false for a cancel.
// prompt is UTF-8 (empty when none); initial is the colour shown.
typedef Boolean (*PlatformColorPickerResponder)(const char* prompt, const RGBColor* initial, RGBColor* chosen,
                                                 void* refcon);
// Replaces the responder (NULL: none); main thread.
void PlatformSetColorPickerResponder(PlatformColorPickerResponder responder, void* refcon);
void PlatformGetColorPickerResponder(PlatformColorPickerResponder* responder, void** refcon);

#ifdef __cplusplus
}
#endif
