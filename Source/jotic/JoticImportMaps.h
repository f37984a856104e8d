// The keyword maps of the job-ticket import: for each feature with keyword
// values, the device profile's keyword IDs and the ticket values they stand
// for. One table per map, rows in the order given, each ended by a row
// whose keyword is NULL; kJOTICUnset (0x80000000) is the printer default.
//
// The tables are constant; no process-wide state.
#pragma once

#include "platform/cf.h"

constexpr SInt32 kJOTICUnset = static_cast<SInt32>(0x80000000u);

struct _JOTICKeywordMap {
  CFStringRef keyword;  // keyword ID of the device profile; NULL ends the table
  SInt32 value;         // the ticket value
};

// The row's value for the keyword ID (CFEqual, first row that matches).
// False when the map has no such row or either argument is NULL.
Boolean JOTICKeywordMapValue(const _JOTICKeywordMap* map, CFStringRef keyword, SInt32* value);

extern const _JOTICKeywordMap JOTICColorEffectsMap[];
extern const _JOTICKeywordMap JOTICSidesMap[];
extern const _JOTICKeywordMap JOTICOutputDestinationMap[];
extern const _JOTICKeywordMap JOTICMediaTypeMap[];
extern const _JOTICKeywordMap JOTICMediaWeightMetricMap[];
extern const _JOTICKeywordMap JOTICMediaColorMap[];
extern const _JOTICKeywordMap JOTICMediaGrainMap[];
extern const _JOTICKeywordMap JOTICMediaFinishMap[];
extern const _JOTICKeywordMap JOTICMediaCoatingTypeMap[];
extern const _JOTICKeywordMap JOTICJobTypeMap[];
extern const _JOTICKeywordMap JOTICSaveFormatMap[];
extern const _JOTICKeywordMap JOTICSlipSheetMap[];
extern const _JOTICKeywordMap JOTICHalftoneScreenMap[];
extern const _JOTICKeywordMap JOTICLightenDarkenMap[];
extern const _JOTICKeywordMap JOTICAntialiasingMap[];
extern const _JOTICKeywordMap JOTICRotationMap[];
extern const _JOTICKeywordMap JOTICEmulationMap[];
extern const _JOTICKeywordMap JOTICOutputOrderMap[];
extern const _JOTICKeywordMap JOTICOPISubstitutionMap[];
extern const _JOTICKeywordMap JOTICOPIPrescanMap[];
extern const _JOTICKeywordMap JOTICHighlightPrintingColorMap[];
extern const _JOTICKeywordMap JOTICHighlightColorMap[];
extern const _JOTICKeywordMap JOTICHighlightMappingAlgorithmMap[];
extern const _JOTICKeywordMap JOTICHighlightMismatchMap[];
extern const _JOTICKeywordMap JOTICRenderingMap[];
extern const _JOTICKeywordMap JOTICRGBSourceProfileMap[];
extern const _JOTICKeywordMap JOTICCMYKSourceProfileMap[];
extern const _JOTICKeywordMap JOTICOnOffMap[];
extern const _JOTICKeywordMap JOTICDestinationProfileMap[];
extern const _JOTICKeywordMap JOTICDefaultOnlyMap[];
