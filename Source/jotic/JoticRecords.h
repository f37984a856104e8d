// The records the job-ticket export hands from its adapters (which read the
// export's settings dictionary) to its emitters (which write the JOTIC
// elements): one plain record per feature.
//
// A number field holds its unset value (named per field, -1 or
// kJoticUnset) when there is nothing to write; a string field is an empty
// std::optional. Strings are owned by the record. They hold UTF-8 text that
// is already escaped for XML (JoticEscape in JoticWriter.h), so an emitter
// writes them as they are. Nothing here is bounded: every element is built
// in a string that grows as needed.
//
// No process-wide state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The unset value of the ticket's numbers and of the colour fields below.
inline constexpr int32_t kJoticUnset = INT32_MIN;

using JoticString = std::optional<std::string>;

// One stock's media.
struct _MEDIADATA {
  int32_t nMediaType = -1;     // media type code 0 to 13
  int32_t nMediaColor = -1;    // colour code 0 to 13
  int32_t nOrderCount = -1;    // tab order count ("Modulus")
  int32_t nHoleCount = -1;     // holes
  int32_t nPrePrinted = 0;     // 0 blank, 1 pre-printed, 2 letter-head
  int32_t nRecycled = 0;       // recycled flag
  JoticString szCustomTypeName;   // at most 30 bytes
  JoticString szCustomColorName;  // at most 30 bytes
  JoticString szDescription;
  int32_t nWeight = -1;        // grams per square metre
  uint32_t nXDimension = 0;    // hundredths of a millimetre
  uint32_t nYDimension = 0;
  int32_t nTooth = -1;         // "Finish" value
  int32_t nGrain = -1;         // "kGrain" value
  int32_t nSidesCoated = -1;   // "SidesCoated" value
  int32_t nCoatingType = -1;   // "kCoatingType" value
  JoticString szMediaKey;      // named-paper key
  int32_t nSource = -1;        // -1 none; 0 the post-fuser inserter
};

struct _FINISHINGDATA {
  int32_t nStapleOptions = -1;
  int32_t nFoldOptions = -1;
  int32_t nHolePunchOptions = -1;
  int32_t nHolePunchNumHoles = -1;
  JoticString szFinishingTemplate;
  int32_t nCoilPunch = -1;
  int32_t nSquareFold = -1;  // -1 off
  int32_t nTrimWidth = -1;   // -1 off
};

struct _JOBNOTESDATA {
  JoticString szMessage;
  JoticString szRecipient;
  JoticString szSheetMessage;
  JoticString szAdditionalInfo;
};

struct _RESOLUTIONDATA {
  int32_t nCrossFeed = 0;
  int32_t nFeedDirection = 0;
  int32_t nUnits = 0;
};

struct _JOBDATA {
  int32_t nJobType = 0;      // code 0 to 4
  int32_t nSaveFormat = -1;  // code 0 to 4, -1 none
  JoticString szSaveName;
  JoticString szSaveLocation;
};

struct _BGFORMSDATA {
  JoticString szNewFormName;
  JoticString szExistingFormName;
  int32_t nCycleStart = 0;
  int32_t nXOffset = 0;  // hundredths of a millimetre
  int32_t nYOffset = 0;
};

// Side 1 and side 2 offsets in hundredths of a millimetre.
struct _ImageShiftSelections {
  int32_t nX1 = 0;
  int32_t nY1 = 0;
  int32_t nX2 = 0;
  int32_t nY2 = 0;
};

struct _HLCDATA {
  int32_t nPrintingColor = -1;
  int32_t nMappingColor = -1;
  int32_t nMismatchAction = -1;
  int32_t nMappingAlgorithm = -1;
  uint8_t bPrintingIsRGB = 0;
  int32_t nPrintingRed = 0, nPrintingGreen = 0, nPrintingBlue = 0;
  int32_t nPrintingHue = 0, nPrintingSaturation = 0, nPrintingValue = 0;
  int32_t nPrintingCustomIndex = 0;
  uint8_t bMappingIsRGB = 0;
  int32_t nMappingRed = 0, nMappingGreen = 0, nMappingBlue = 0;
  int32_t nMappingHue = 0, nMappingSaturation = 0, nMappingValue = 0;
  int32_t nMappingCustomIndex = 0;
};

// One page exception; also used alone for the job's full-colour settings.
struct _PAGEDATA {
  int32_t nInputDocumentsUpper = 1;
  int32_t nInputDocumentsLower = 1;
  int32_t nPagesUpper = 1;
  int32_t nPagesLower = 1;
  int32_t bHasLightenDarken = 0;
  int32_t nLightenDarken = 0;
  int32_t bHasImageShift = 0;
  int32_t nXSide1Shift = 0, nXSide2Shift = 0, nYSide1Shift = 0, nYSide2Shift = 0;
  int32_t nSides = -1;  // 0 one-sided, 1 long edge, 2 short edge, -1 none
  // Colour fields: kJoticUnset (numbers) or empty (names) when unset.
  int32_t nLightness = kJoticUnset;
  int32_t nContrast = kJoticUnset;
  int32_t nSaturation = kJoticUnset;
  int32_t nCyanRed = kJoticUnset;
  int32_t nMagentaGreen = kJoticUnset;
  int32_t nYellowBlue = kJoticUnset;
  int32_t nTrapping = kJoticUnset;
  int32_t nTrapFast = kJoticUnset;
  int32_t nTrapSlow = kJoticUnset;
  int32_t nBlackOverprint = kJoticUnset;
  JoticString szTRCName;
  int32_t nRGBImagesSelector = kJoticUnset;
  JoticString szRGBImagesName;
  int32_t nRGBTextSelector = kJoticUnset;
  JoticString szRGBTextName;
  int32_t nCMYKImagesSelector = kJoticUnset;
  JoticString szCMYKImagesName;
  int32_t nCMYKTextSelector = kJoticUnset;
  JoticString szCMYKTextName;
  JoticString szGrayImagesName;
  JoticString szGrayTextName;
  int32_t nDestinationSelector = kJoticUnset;
  JoticString szDestinationName;
  int32_t nImageRendering = kJoticUnset;
  int32_t nTextRendering = kJoticUnset;
  int32_t nGraphicRendering = kJoticUnset;
  int32_t nAntialiasing = kJoticUnset;
  int32_t nHalftone = kJoticUnset;
  int32_t nOutputColor = kJoticUnset;
};

// Frees the record's eight strings.
void FinalizePageData(_PAGEDATA* page);
