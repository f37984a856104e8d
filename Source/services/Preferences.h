// The preference store: the user's libraries and histories as XML property
// lists in the user's Preferences folder, and the machine-wide files in the
// maker's folder "Orvel" of the machine-wide Application Support folder.
// What each file holds belongs to the code that writes it.
//
// Main thread only; no process-wide state. Writes replace the whole file
// atomically (temporary file, then rename). A plain write lets the last
// writer win; a file that two processes share is changed with
// UpdateUserPreferences, which takes turns through an advisory lock file
// "<fileName>.lock" kept beside it.
#pragma once

#include <functional>
#include <string>

#include "platform/cf.h"

// The dictionary held by the file fileName (used as given, no extension
// added) of the user's Preferences folder, with mutable containers and
// leaves (caller releases). A missing or unreadable file, or one whose top
// level is not a dictionary, reads as a new empty dictionary; a file that is
// there but unusable is first kept aside as "<fileName>.corrupt" (or
// ".corrupt-2" and so on, never replacing an earlier one), and standard
// error says where. NULL only when there is no Preferences folder.
CFMutableDictionaryRef CopyUserPreferences(CFStringRef fileName);

// Holds an exclusive advisory lock (flock) on "<fileName>.lock" in the
// user's Preferences folder for the object's life, so that processes
// sharing the preference file fileName take turns at it. Not held when
// there is no Preferences folder or the lock file cannot be opened or
// locked (standard error then says why).
class UserPreferencesLock {
 public:
  explicit UserPreferencesLock(CFStringRef fileName);
  ~UserPreferencesLock();
  UserPreferencesLock(UserPreferencesLock const&) = delete;
  UserPreferencesLock& operator=(UserPreferencesLock const&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// One turn at the file fileName: under UserPreferencesLock, reads it as
// CopyUserPreferences does, lets change edit the dictionary and, when change
// answers true, writes it with WriteUserPreferences. False, writing nothing,
// when there is no Preferences folder, the lock cannot be taken, or the file
// is there but unusable and could not be kept aside (a write would lose it);
// false also when change answers false or the write fails.
Boolean UpdateUserPreferences(CFStringRef fileName, const std::function<Boolean(CFMutableDictionaryRef)>& change);

// Replaces the file fileName of the user's Preferences folder with plist as
// XML. False when there is no Preferences folder, plist cannot be written as
// XML, or the write fails ("WriteUserPreferences() failed (%d)" on standard
// error).
Boolean WriteUserPreferences(CFStringRef fileName, CFPropertyListRef plist);

// The URL of the file fileName in the folder "Orvel" of the machine-wide
// Application Support folder (caller releases); the folder is made when it
// is missing. NULL when the Application Support folder is missing, the
// folder cannot be made, or fileName is empty, ".." or holds a "/".
CFURLRef CopyPreferenceFileURL(CFStringRef fileName);

// Renames the unusable file at path (why says what is wrong with it) to the
// first free name of "<path>.corrupt", "<path>.corrupt-2", ..., so that the
// next write does not lose it; standard error says where it went. False
// when it is still in the way.
Boolean KeepPreferenceFileAside(const std::string& path, const char* why);

// The property list held by the machine-wide file fileName, with mutable
// containers and leaves (caller releases); NULL when the folder or the file
// is missing or unreadable, or the file does not parse (the parser's error
// then goes to standard error).
CFPropertyListRef CopyXMLData(CFStringRef fileName);
