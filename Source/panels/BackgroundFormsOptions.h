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
// Histories, once per pane. The histories are not the record's own: they
// live in a BackgroundFormsHistory that every record of a pane shares. A
// panel makes its first record with a history of its own (the default
// constructor) and hands that history to every record it makes after it
// (BackgroundFormsOptions(history()), or the dictionary form), so that
// however many records a Sync makes and drops, the file is read at most once
// for the pane (on the first look at a history, not before) and written only
// when a history changed: by saveHistory, or when the last record holding
// the history goes (the panel's Terminate). Temporaries made from the ticket
// during a Sync touch no file. A record made on its own (an export, a test)
// gets its own history and the same rules.
//
// No process-wide state; main thread only.
#pragma once

#include <memory>

#include "platform/cf.h"

#define kBackgroundFormsOptionsKey CFSTR("com.orvel.print.BackgroundFormsOptions")
#define kBackgroundFormsFileName CFSTR("com.orvel.print.backgroundforms")

// The two form-name histories of a pane, shared by the pane's records.
class BackgroundFormsHistory {
 public:
  // Reads nothing yet: the file is read on the first look at a history.
  BackgroundFormsHistory();
  // save().
  ~BackgroundFormsHistory();
  BackgroundFormsHistory(BackgroundFormsHistory const&) = delete;
  BackgroundFormsHistory& operator=(BackgroundFormsHistory const&) = delete;

  // The histories (only the strings of the file's arrays; empty when
  // missing), read from the file the first time either is asked for.
  // Borrowed; NULL only when memory ran out.
  CFArrayRef existingForms();
  CFArrayRef newForms();
  // Retain the new array and release the old; NULL clears the history.
  void setExistingForms(CFArrayRef value);
  void setNewForms(CFArrayRef value);

  // Reads the file again: what another process saved replaces what was
  // read before (and any change not yet saved).
  void reload();
  // Writes both histories into the file, its other keys kept, when either
  // differs from what was last read or written (compared by value, so an
  // array changed in place counts too). True when nothing needed writing
  // or the write succeeded; false when it failed (no Preferences folder, a
  // file that could not be kept aside): the change is then still pending.
  Boolean save();
  // Whether a history differs from what was last read or written.
  Boolean changed() const;

 private:
  void load();

  bool loaded_ = false;
  CFArrayRef existing_ = NULL;       // owned
  CFArrayRef new_ = NULL;            // owned
  CFArrayRef savedExisting_ = NULL;  // owned; as last read or written
  CFArrayRef savedNew_ = NULL;       // owned; as last read or written
};

typedef std::shared_ptr<BackgroundFormsHistory> BackgroundFormsHistoryRef;

class BackgroundFormsOptions {
 public:
  // The defaults (no merge, cycle from page 2, inches, no offset, the job's
  // name, throughout the job; no names) with the pane's history; NULL
  // gives the record a history of its own. Reads no file.
  explicit BackgroundFormsOptions(BackgroundFormsHistoryRef history = NULL);
  // The same, then fromTicket(dict).
  explicit BackgroundFormsOptions(CFDictionaryRef dict, BackgroundFormsHistoryRef history = NULL);
  // The numbers copied, the names and the history shared.
  BackgroundFormsOptions(BackgroundFormsOptions const& other);
  BackgroundFormsOptions& operator=(BackgroundFormsOptions const&) = delete;
  // Releases what it holds; the history, when this was its last holder,
  // is saved if it changed.
  ~BackgroundFormsOptions();

  // The history this record shares, to hand to the pane's next record.
  BackgroundFormsHistoryRef history() const { return history_; }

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
  // object already held. The arrays are the shared history's.
  void setMergeWithString(CFStringRef value);
  void setNewFormString(CFStringRef value);
  void setExistingFormsArray(CFArrayRef value);
  void setNewFormsArray(CFArrayRef value);

  // A new dictionary in the form above (caller releases); NULL when it
  // cannot be made.
  CFMutableDictionaryRef asTicket() const;
  // Every number back to its default and then taken from its key when it
  // holds a whole number; the two names replaced by copies of the strings
  // present (or none). The histories stay as they are (no file is read).
  // NULL does nothing.
  void fromTicket(CFDictionaryRef dict);

  // The shared history read from the preference file again
  // (BackgroundFormsHistory::reload).
  void loadHistory();
  // The shared history written when it changed
  // (BackgroundFormsHistory::save).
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
  BackgroundFormsHistoryRef history_;  // never NULL
  CFStringRef mergeWithString_;
  CFStringRef newFormString_;
};
