// The background-forms record: the stored form a job is merged with (its
// name, the pages it applies to, the image offset) and the name a job is
// saved under as a new form; its dictionary form
// "com.orvel.print.BackgroundFormsOptions" in the print-settings ticket, and
// the user's form-name histories in the preference file
// "com.orvel.print.backgroundforms" ("ExistingFormsArray", "NewFormsArray":
// arrays of strings; read from the site defaults "OrvelFeatures.plist" when
// there is no user Preferences folder).
//
// The dictionary (CFIndex numbers), in the order it is written:
//   "UseExistingForm"  1 no merge, 2 merge with MergeWithString
//   "MergeWithString"  only when UseExistingForm is 2 and a name is set
//   "CyclePages"       1 throughout the job, 0 once, 2-999999 once and then
//                      repeated from that form page
//   "Inches"           1: X1 and Y1 in hundredths of an inch, 0: tenths of a mm
//   "X1", "Y1"         the image offset
//   "UseDocumentName"  1 the saved form takes the job's name, 0 NewFormString
//   "ApplyPagesFrom"   1 throughout, 2 once, 3 once then repeat
//   "NewFormString"    only when set
//
// Every construction and fromTicket reads the histories; every destruction
// writes them. No process-wide state.
#pragma once

#include "platform/cf.h"

#define kBackgroundFormsOptionsKey CFSTR("com.orvel.print.BackgroundFormsOptions")
#define kBackgroundFormsFileName CFSTR("com.orvel.print.backgroundforms")

class BackgroundFormsOptions {
 public:
  // The defaults (no merge, cycle from page 2, inches, no offset, the job's
  // name, throughout the job; no names), then loadHistory.
  BackgroundFormsOptions();
  // The defaults, loadHistory, then fromTicket(dict).
  explicit BackgroundFormsOptions(CFDictionaryRef dict);
  // The numbers copied, the names and histories shared, then the histories
  // read again.
  BackgroundFormsOptions(BackgroundFormsOptions const& other);
  BackgroundFormsOptions& operator=(BackgroundFormsOptions const&) = delete;
  // saveHistory, then releases what it holds.
  ~BackgroundFormsOptions();

  // Getters write through out and answer paramErr (-50) for NULL, else 0.
  // The CF objects are borrowed and may be NULL (no name).
  OSStatus useExistingForm(SInt32* out) const;
  OSStatus cyclePages(SInt32* out) const;
  OSStatus inches(SInt32* out) const;
  OSStatus xOffset(SInt32* out) const;
  OSStatus yOffset(SInt32* out) const;
  OSStatus useDocumentName(SInt32* out) const;
  OSStatus applyPagesFrom(SInt32* out) const;
  OSStatus mergeWithString(CFStringRef* out) const;
  OSStatus newFormString(CFStringRef* out) const;
  OSStatus existingFormsArray(CFArrayRef* out) const;
  OSStatus newFormsArray(CFArrayRef* out) const;

  void setUseExistingForm(SInt32 value) { useExistingForm_ = value; }
  // Without force, a value outside 2 to 999999 is refused with paramErr.
  OSStatus setCyclePages(SInt32 value, Boolean force);
  void setInches(SInt32 value) { inches_ = value; }
  void setXOffset(SInt32 value) { xOffset_ = value; }
  void setYOffset(SInt32 value) { yOffset_ = value; }
  void setUseDocumentName(SInt32 value) { useDocumentName_ = value; }
  void setApplyPagesFrom(SInt32 value) { applyPagesFrom_ = value; }
  // Retain the new object and release the old; NULL clears. Nothing for the
  // object already held.
  void setMergeWithString(CFStringRef value);
  void setNewFormString(CFStringRef value);
  void setExistingFormsArray(CFArrayRef value);
  void setNewFormsArray(CFArrayRef value);

  // A new dictionary in the form above (caller releases); NULL when it
  // cannot be made.
  CFMutableDictionaryRef asTicket() const;
  // Every number back to its default and then taken from its key when it
  // holds a whole number; the two names replaced by copies of the strings
  // present (or none); then loadHistory. NULL does nothing.
  void fromTicket(CFDictionaryRef dict);

  // The two histories from the preference file (only their strings; empty
  // when missing).
  void loadHistory();
  // Both histories into the preference file, its other keys kept; false
  // when it could not be written.
  Boolean saveHistory() const;

 private:
  void setDefaults();

  SInt32 useExistingForm_;
  SInt32 cyclePages_;
  SInt32 inches_;
  SInt32 xOffset_;
  SInt32 yOffset_;
  SInt32 useDocumentName_;
  SInt32 applyPagesFrom_;
  CFArrayRef existingFormsArray_;
  CFArrayRef newFormsArray_;
  CFStringRef mergeWithString_;
  CFStringRef newFormString_;
};
