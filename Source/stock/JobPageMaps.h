// The setting maps of the special pages: how an exception page is printed
// on two sides, which sides of a cover carry printing, the covers dialog's
// and the inserts dialog's option popups.
//
// Main thread only; no process-wide state.
#pragma once

#include "services/SettingMap.h"

// Two-sided printing of an exception page (unset: the job's setting).
enum { kPlexSimplex = 1, kPlexDuplex = 2, kPlexDuplexShort = 3 };
extern const _SettingMap PlexMap[];

// The sides of a cover that carry printing.
enum {
  kCoverBlankOrPreprinted = 1,
  kCoverPrintSide1 = 2,
  kCoverPrintSide2 = 3,
  kCoverPrintSide1And2 = 4
};
extern const _SettingMap CoverSidesImagedMap[];

// The covers dialog's option popup.
enum {
  kCoverOptionNone = 1,
  kCoverOptionFrontOnly = 2,
  kCoverOptionBackOnly = 3,
  kCoverOptionSame = 4,
  kCoverOptionDifferent = 5
};
extern const _SettingMap CoverOptionMap[];

// The inserts dialog's option popup.
enum { kInsertOptionAfterPage = 1, kInsertOptionBeforePage1 = 2 };
extern const _SettingMap InsertOptionMap[];
