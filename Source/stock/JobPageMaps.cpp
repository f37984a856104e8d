// The special pages' setting maps, row by row.
#include "stock/JobPageMaps.h"

// Rows: key, value, command, installed feature, required state.
const _SettingMap PlexMap[] = {
    {CFSTR("PrinterDefault"), kSettingMapUnsetValue, 0, NULL, false},
    {CFSTR("Simplex"), kPlexSimplex, 0, NULL, false},
    {CFSTR("Duplex"), kPlexDuplex, 0, NULL, false},
    {CFSTR("DuplexShort"), kPlexDuplexShort, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

// Unlike PlexMap this has no unset row: the rows offer four definite choices. The row with the
// NULL key ends the table.
const _SettingMap CoverSidesImagedMap[] = {
    {CFSTR("CoverBlankorPreprinted"), kCoverBlankOrPreprinted, 0, NULL, false},
    {CFSTR("CoverPrintSide1"), kCoverPrintSide1, 0, NULL, false},
    {CFSTR("CoverPrintSide2"), kCoverPrintSide2, 0, NULL, false},
    {CFSTR("CoverPrintSide1And2"), kCoverPrintSide1And2, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

// The enum value in a row identifies the option, not the row's position, so rows and enum must be
// changed together.
const _SettingMap CoverOptionMap[] = {
    {CFSTR("No Covers"), kCoverOptionNone, 0, NULL, false},
    {CFSTR("Front Cover Only"), kCoverOptionFrontOnly, 0, NULL, false},
    {CFSTR("Back Cover Only"), kCoverOptionBackOnly, 0, NULL, false},
    {CFSTR("Same Covers"), kCoverOptionSame, 0, NULL, false},
    {CFSTR("Different Covers"), kCoverOptionDifferent, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

// InitializeInserts fills the option popup from these rows, and the dialog compares the popup's
// ticket value with the same enum values to choose between a page list and page 0.
const _SettingMap InsertOptionMap[] = {
    {CFSTR("After Page"), kInsertOptionAfterPage, 0, NULL, false},
    {CFSTR("SpecialPageSummaryBefore1"), kInsertOptionBeforePage1, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};
