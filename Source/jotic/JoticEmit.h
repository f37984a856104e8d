// The JOTIC emitters: one function per element or group of elements, each
// writing its text through the sink it is given first. Together they define
// the file as the export writes it: UTF-8 XML text, one element a line,
// indented with tabs (the depth given per emitter is the number of tabs
// before the element's own line), every line ending in a line feed except
// the trailer's and the destination-profile keyword's.
//
// Each element is built whole in a growing string and then handed to the
// sink, so no value is bounded by a buffer. The strings of the records and
// the C strings given are written as they are: the adapters escape them
// (JoticEscape). Codes without an entry in their table write nothing.
//
// The tables are data below, one per table of codes, in the order the
// format lists them. No process-wide state.
#pragma once

#include <cstdint>

#include "jotic/JoticRecords.h"
#include "jotic/JoticWriter.h"

extern "C" {

// The document frame. Version 5 is the one the export writes; 0 to 4 name
// the older DTDs, any other version writes no DOCTYPE line.
int WriteJoticHeader(const JoticWriteSink* sink, int version);
int WriteJoticTrailer(const JoticWriteSink* sink);
int WriteJoticJobAttribStart(const JoticWriteSink* sink);
int WriteJoticJobAttribEnd(const JoticWriteSink* sink);
// flag 0: the operation attributes (job name, requesting user, document
// format); otherwise only a "job-recipient-name" line with userName.
int WriteJoticOpAttrib(const JoticWriteSink* sink, int flag, const char* jobName, const char* userName);

// One element chosen by the code (commands table), at two tabs.
int WriteJoticCommands(const JoticWriteSink* sink, int32_t code, int32_t value);
// The three halftone elements with the value's keyword.
int WriteJoticHalfTone(const JoticWriteSink* sink, int32_t value);

int WriteJoticMedia(const JoticWriteSink* sink, const _MEDIADATA* media);
int WriteJoticFinishing(const JoticWriteSink* sink, const _FINISHINGDATA* finishing);
int WriteJoticJobNotes(const JoticWriteSink* sink, const _JOBNOTESDATA* notes);
int WriteJoticResolution(const JoticWriteSink* sink, const _RESOLUTIONDATA* resolution);
// kind 0 "page-overrides", 1 "insert-sheet".
int WriteJoticSpecialPagesStart(const JoticWriteSink* sink, int kind);
int WriteJoticSpecialPagesEnd(const JoticWriteSink* sink, int kind);
int WriteJoticInserts(const JoticWriteSink* sink, int32_t afterPage, int32_t count, const _MEDIADATA* media);
int WriteJoticPads(const JoticWriteSink* sink, const char* backCover, int32_t sheetsPerPad, const _MEDIADATA* media);
// which 0 the front cover, 1 the back cover.
int WriteJoticCovers(const JoticWriteSink* sink, int which, int32_t coverType, const _MEDIADATA* media);
int WriteJoticImageShift(const JoticWriteSink* sink, int32_t xSide1, int32_t xSide2, int32_t ySide1, int32_t ySide2);
int WriteJoticJobTypes(const JoticWriteSink* sink, const _JOBDATA* job);
int WriteJoticHLC(const JoticWriteSink* sink, const _HLCDATA* hlc);
int WriteJoticBackgroundForms(const JoticWriteSink* sink, const _BGFORMSDATA* forms);
int WriteJoticAccounting(const JoticWriteSink* sink, const char* userId, const char* accountId);
int WriteJoticPageRanges(const JoticWriteSink* sink, int32_t lower, int32_t upper);
int WriteJoticTRC(const JoticWriteSink* sink, const char* name);
int WriteJoticRGBSource(const JoticWriteSink* sink, int32_t selector, const char* element, const char* name);
int WriteJoticCMYKSource(const JoticWriteSink* sink, int32_t selector, const char* element, const char* name);
int WriteJoticColorDestination(const JoticWriteSink* sink, int32_t selector, const char* element, const char* name);
int WriteJoticFullColor(const JoticWriteSink* sink, const _PAGEDATA* page);
int WriteJoticPageExceptions(const JoticWriteSink* sink, const _PAGEDATA* page, const _MEDIADATA* media);

}  // extern "C"
