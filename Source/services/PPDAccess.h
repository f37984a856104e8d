// The current printer's PPD, opened once through libcups and kept until the
// shell's Terminate, the translation between PPD choice keywords and the
// ticket values of the panels, and the installed options (finishers, booklet
// maker) read from the PPD's "InstallableOptions" group.
//
// Process-wide state (owned by PPDAccess.cpp), kept per print session so
// that each pane has its own printer's PPD and options:
//   ppd                     the open ppd_file_t of the session's printer, or NULL
//   installableOptionsDict  option keyword -> marked choice keyword of the
//                           "InstallableOptions" group, or NULL when unloaded
//   featureMap              the feature table given to LoadInstallableOptions
// The calls below without a session work on the current print session's
// (GetCurrentPrintSession); without one, on those of no session.
//
// Everything here runs on the main thread.
#pragma once

#include <cups/ppd.h>

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"

// One row of an installed-feature table; a table ends with a row whose
// featureKey is NULL. A row without optionKeyword is always installed.
struct _InstalledFeatureMap {
  CFStringRef featureKey;     // the feature the panels ask for
  CFStringRef optionKeyword;  // option of the "InstallableOptions" group, or NULL
  CFStringRef requiredChoice; // the option's choice that provides the feature
  CFStringRef labelKey;       // localization key of the feature's label, or NULL
  SInt32 ticketValue;         // ticket value of the feature (output trays), else 0
};

// One pair of a choice map; a map ends with a pair whose choice is NULL.
struct _PPDChoiceMap {
  CFStringRef choice;  // PPD choice keyword
  SInt32 value;        // ticket value
};

// One row of MainKeywordMap; the table ends with a row whose keyword is NULL.
struct _PPDMainKeywordMap {
  CFStringRef mainKeyword;
  const _PPDChoiceMap* choices;
};

// The product's installed-feature table (28 rows and the end row).
extern const _InstalledFeatureMap InstalledFeatures[];
// PPD main keyword -> choice map (29 rows and the end row). Lookups take the
// first match in both directions.
extern const _PPDMainKeywordMap MainKeywordMap[];

// The PPD of the current print session's printer (not owned by the caller),
// opened on the session's first call and kept for it; NULL when there is no
// session, printer or PPD, or the PPD does not open (the next call tries
// again).
ppd_file_t* PPDGetCurrent();
// Closes the current session's PPD, when one is open.
void PPDCloseCurrent();
// Closes the PPD and forgets the installed options of the session, when
// either is there: what a pane's Terminate does with its own session.
void PPDReleasePrintSession(PMPrintSession session);

// Stores choice under mainKeyword in the ticket's PPD dictionary; nothing
// when an argument is NULL or the ticket has no PPD dictionary.
void PPDSetCurrentChoice(PMTicketRef ticket, CFStringRef mainKeyword, CFStringRef choice);
// The first choice keyword paired with value in mainKeyword's choice map
// (not owned), or NULL when the keyword or the value is not listed.
CFStringRef PPDChoiceForTicketValue(CFStringRef mainKeyword, SInt32 value);
// The CFStringEncoding of the PPD's texts, from its language encoding;
// kCFStringEncodingMacRoman for anything unknown or no PPD.
CFStringEncoding PPDGetEncoding(ppd_file_t* ppd);
// The choice's translation text (caller releases), or NULL when an argument
// is NULL or the option or choice is missing.
CFStringRef PPDCopyChoiceText(ppd_file_t* ppd, CFStringRef mainKeyword, CFStringRef choice);
// The option's default choice keyword (caller releases), or NULL when the
// option is missing or its PPD names no default.
CFStringRef PPDCopyDefaultChoice(ppd_file_t* ppd, CFStringRef mainKeyword);
// Replaces the menu's items by the option's choices that MainKeywordMap
// lists (text = translation, command = commandID, reference constant = the
// ticket value); with onlyNonConflicting, choices that conflict with the
// PPD's defaults are left out, and the PPD keeps its defaults marked
// afterwards. Answers the menu's item count.
UInt16 PPDPopulateMenuWithChoices(MenuRef menu, ppd_file_t* ppd, CFStringRef mainKeyword, UInt32 commandID,
                                  Boolean onlyNonConflicting);
// The same on a popup's menu with command 0; the popup's maximum becomes the
// count. Answers the count (0 for a NULL argument or a popup without menu).
UInt16 PPDPopulatePopupWithChoices(ControlRef popup, ppd_file_t* ppd, CFStringRef mainKeyword,
                                   Boolean onlyNonConflicting);
// The ticket value of the choice stored under mainKeyword in the ticket's
// PPD dictionary, else of the PPD's default choice; -1 when the keyword or
// choice is not listed; value untouched when there is no choice at all.
void PPDGetTicketValueForChoiceOrDefault(ppd_file_t* ppd, PMTicketRef ticket, CFStringRef mainKeyword,
                                         SInt32* value);

// Reads the marked choices of the "InstallableOptions" group (after
// ppdMarkDefaults) and keeps map for the feature queries. False, changing
// nothing, when options are already loaded; false when the group is missing
// or has no marked option, and then nothing stays loaded (the queries answer
// as before, and a later load is not refused).
Boolean LoadInstallableOptions(ppd_file_t* ppd, const _InstalledFeatureMap* map);
// Forgets the installed options, when loaded.
void UnloadInstallableOptions();
// The stored choice of an installable option (not retained for the caller).
Boolean getInstallableOptionValue(CFStringRef optionKeyword, CFStringRef* choice);
// Whether any row of featureKey holds for the loaded options.
Boolean getInstalledFeature(CFStringRef featureKey);
// The localized label of the installed feature (caller releases), or NULL.
CFStringRef CopyLocalizedStringForInstalledFeatureFromPlugin(CFStringRef featureKey, CFBundleRef bundle);
// The ticket value of the first row of featureKey that holds.
Boolean getInstallableOptionTicketValue(CFStringRef featureKey, SInt32* value);
