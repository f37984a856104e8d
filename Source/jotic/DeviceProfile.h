// The device profile: the bundle's property list "Device Profile.plist",
// which describes, feature by feature, what a job-ticket (JOTIC) file may
// carry and how its values are judged. Only the job-ticket import queries
// it.
//
// Shape, as the queries read it (a value of another type counts as absent):
//   "Features"  dictionary: feature ID -> feature (NimboFeature)
//   feature     "ID" string; "Properties" dictionary ("JOTIC" boolean: read
//               from files, "KeywordsUseNameSyntax" boolean); "Syntax"
//               dictionary of "Keyword" (keyword ID -> keyword), "Name"
//               ("Default" string, "CharacterSet" string, "Length" number of
//               UTF-16 units) and "Number" ("Default", "Minimum", "Maximum")
//   keyword     "ID" string; "Default" boolean; "Properties" with
//               "JOTICValue" (the text in a file) and "NameSyntax" boolean
//
// Process-wide state (DeviceProfile.cpp): the profile (or none), the count
// of its users, the profile's generation and the profile as last read.
// Every pane's Initialize that goes on for the maker's printer is one user
// (NimboInitialize), its Terminate gives it up (NimboFinalize); the profile
// is loaded for the first user and given up when the last user is gone, so
// one pane's Terminate never frees it under another. The resource itself is
// read and parsed once per process and bundle: a later first user takes the
// profile as read. Main thread only.
#pragma once

#include "platform/cf.h"


typedef CFDictionaryRef NimboFeature;
typedef CFDictionaryRef NimboKeyword;

// Counts one more user; reads the profile from the plug-in's bundle
// (GetPDEBundle) when none is loaded. A missing or unreadable resource, or
// one that is not a dictionary, leaves no profile; nothing is reported.
void NimboInitialize();
// Counts one user less and frees the profile when none is left. Nothing
// when there is no user.
void NimboFinalize();
// True while a profile is loaded.
Boolean NimboProfileLoaded();
// Changes whenever a profile is loaded or freed, so that what a reader keeps
// about the profile (its features, which live as long as the profile) can
// tell when it is stale.
UInt32 NimboProfileGeneration();

// The feature under the ID in "Features"; NULL when there is none.
NimboFeature NimboGetFeature(CFStringRef featureID);
// A new array (the caller releases it) of every feature whose "Properties"
// hold the key and, when value is not NULL, a value equal to it; in the
// enumeration order of "Features". Empty without a profile.
CFArrayRef NimboGetFeaturesWithPropertyAndValue(CFStringRef key, CFTypeRef value);
// The same by presence of the key only.
CFArrayRef NimboGetFeaturesWithProperty(CFStringRef key);
// The feature's "Syntax" entry for "Keyword", "Name" or "Number", or NULL.
CFDictionaryRef NimboGetFeatureSyntax(NimboFeature feature, CFStringRef syntaxName);
// The value under the key in the feature's "Properties", or NULL.
CFTypeRef NimboGetFeatureProperty(NimboFeature feature, CFStringRef key);
// A new array (the caller releases it) of the keywords of the feature's
// "Keyword" syntax whose "Properties" hold the key with a value equal to
// value, in the keyword dictionary's order; empty when there are none.
CFArrayRef NimboGetKeywordsWithPropertyAndValue(NimboFeature feature, CFStringRef key, CFTypeRef value);
// The feature's default, first rule that applies: the first keyword whose
// "Default" is true (syntax "Keyword", value its keyword ID), the "Name"
// syntax's "Default" string, the "Number" syntax's "Default" number. False,
// outputs untouched, when none applies. Nothing is retained.
Boolean NimboGetFeatureDefaultValue(NimboFeature feature, CFStringRef* syntaxName, CFTypeRef* value);

// Typed look-ups the profile's readers share: the value under key when it
// has the type, else NULL.
CFDictionaryRef NimboDictionaryValue(CFDictionaryRef dict, CFStringRef key);
CFStringRef NimboStringValue(CFDictionaryRef dict, CFStringRef key);
CFNumberRef NimboNumberValue(CFDictionaryRef dict, CFStringRef key);
