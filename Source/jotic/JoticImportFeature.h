// The job-ticket import, feature mapping: for each device-profile feature,
// where its value sits in a JOTIC file and under which ticket key it is
// stored; the stock, finishing, special-page and other rules; and the
// finishing option derived from the per-kind finishing values.
//
// Decisions of this importer:
// - Order: features are applied in the order of the rule table in
//   JoticImportFeature.cpp (JOTICImportFeatureRank), never in the order the
//   profile happens to enumerate them; features the table does not know
//   come after it, by ID. So where two features write one key (SaveJob,
//   HoldJob and FormCreateName all set the job type) the later row wins.
// - What is stored: a job-level feature whose key lies directly in the
//   ticket takes the file's value or, when the file lacks it or its value
//   is refused, the profile's default (an import resets it). A feature
//   whose key lies in a named dictionary (the stock, the job type, the
//   background forms, image shift, highlight and full colour) stores
//   nothing, and creates no dictionary, when the file lacks its element.
//   The finishing kinds, the derived finishing option, the offset, the
//   resolution, the hold job and UseExistingForm store only what the file
//   says; so do a stock's type, modulus, custom type, description, holes
//   and coating (its "Size" is stored whenever the file has a media
//   collection, the unset value when no size fits).
// - Inside a cover, insert or exception page only the features whose key
//   has a page-level name run, and only for elements the page has; the
//   job-level keys are never copied into a page.
// - Whole numbers from the file are 32-bit; page numbers, counts and sizes
//   are refused when negative (counts also when 0) and ranges when they end
//   before they start; a "save-location" is kept only when it lies under
//   "file:///job-repository/" with no ".." segment and no control
//   character.
//
// Process-wide state (JoticImportFeature.cpp): gJOTICNestingKind, 0 while
// the job level is read, 2 inside a cover, 3 inside an insert, 4 inside a
// page exception; each special-page rule restores the kind it found; and
// gJOTICPlan, the profile's features in the order they are applied (and
// the feature whose keywords the stock's coating sides take), made again
// when the profile changes (NimboProfileGeneration). Main thread
// only; not reentrant.
#pragma once

#include "platform/cf.h"
#include "jotic/JoticImport.h"

// Runs the rule for the feature's "ID" (nothing for an ID without a rule or
// a feature without ID). An array-applier callback: feature is a
// NimboFeature, context a _JOTICImportFeatureContext*.
void JOTICImportFeature(const void* feature, void* context);
// Applies every feature of the array in the documented order.
void JOTICImportApplyFeatures(CFArrayRef features, _JOTICImportFeatureContext* context);
// Applies the profile's features (those with "JOTIC" true) in the documented
// order: every one but the job's name and sender, which stand in the
// operation attributes; and those two.
void JOTICImportApplyJobFeatures(_JOTICImportFeatureContext* context);
void JOTICImportApplyOperationFeatures(_JOTICImportFeatureContext* context);
// The position of a feature ID in the rule table; IDs without a rule rank
// after every row.
CFIndex JOTICImportFeatureRank(CFStringRef featureID);
// Derives "com.orvel.print.FinishingOptions" from the finishing values the
// settings hold. A file that sets no finishing leaves the settings alone.
void ComputeFinishingOptionKey(CFMutableDictionaryRef settings);
// Whether a save location may be stored: under "file:///job-repository/",
// no ".." segment, no control character.
Boolean JOTICImportSaveLocationIsSafe(CFStringRef location);
