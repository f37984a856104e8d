// The job-ticket export: the put-file dialog the Advanced panel starts, the
// export to a path, and the top-level writer that decides which JOTIC
// elements are written and in which order.
//
// An export has the shell write every panel into the print-settings ticket,
// copies every ticket item whose key begins with "com.orvel" into a plain
// dictionary (the settings; the secure-print passcode of the
// "com.orvel.print.JobType" dictionary is left out of the copy, so it can
// reach neither the file nor a diagnostic line) and writes the file from
// that copy. The file is written to a new temporary file in the target's
// folder and renamed over the target only when everything was written, so a
// failed export never destroys an existing file and never leaves a partial
// one. Every failure is answered as a status and printed on standard error
// as "JOTICExportToFileAtPath() failed (STATUS)".
//
// Statuses: the synchronisation's own status when it fails; the ticket
// call's status, or kPMInvalidTicket, when there is no print-settings
// ticket; kJoticNothingToExportErr when the settings hold no
// "com.orvel.print.JOTICOptions" or the options select nothing the settings
// have; paramErr for a NULL path; ioErr when the file cannot be made,
// written or put in place (errno says why on standard error).
//
// Process-wide state: the writer's stream and sink (JoticWriter.h). Main
// thread only; not reentrant.
#pragma once

#include <cstdio>

#include "jotic/JoticWriter.h"
#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"

enum { kJoticNothingToExportErr = kPMKeyNotFound };

// The file type and creator of the put-file dialog.
enum { kJoticFileType = 'utf8', kJoticFileCreator = 'VKV ' };

// Runs the put-file dialog; when the user saves, exports to the chosen
// folder and name. Answers the dialog's failure status, the export's status
// after a save (0 when it succeeded), 0 when the user cancels, and memFullErr
// when the dialog's callback cannot be made. Exported by name from the
// bundle (C linkage), so a host can start it as the Advanced panel does.
extern "C" OSStatus RunModalJOTICExportDialog();
// The dialog's event callback; callBackUD is the OSStatus* the export's
// status goes to.
void JOTICExportNavEventProc(NavEventCallbackMessage selector, NavCBRecPtr parms, void* callBackUD);

// Exports to the file's POSIX path (UTF-8). See the statuses above.
OSStatus JOTICExportToFileAtPath(const char* path);

// The file part of the export: WriteJOTIC into a new temporary file in the
// path's folder, renamed over the path only when everything was written
// (flushed and closed); on failure the temporary file is removed and the
// path left as it was. Statuses as above.
OSStatus JoticExportSettingsToFile(CFDictionaryRef settings, const char* path);

// A new dictionary (the caller releases it) of every top-level item of the
// ticket whose key begins with "com.orvel", the passcode left out; NULL when
// the ticket cannot be read.
CFMutableDictionaryRef JoticCopyExportSettings(PMTicketRef ticket);

// Writes one JOTIC document for the settings to the file (through jotic_ofp
// and writeData, reset afterwards). A non-zero coverFlag makes the front
// cover's type print-none unless it is print-both and leaves the back cover
// out; stockColorName goes to the front cover's media. Answers
// kJoticNothingToExportErr, writing nothing, when the settings hold no
// options or the options select nothing; ioErr when the stream reports an
// error; else 0.
OSStatus WriteJOTIC(FILE* file, CFDictionaryRef settings, int coverFlag, CFStringRef stockColorName);
// The same through any sink (no stream check).
OSStatus WriteJOTICToSink(const JoticWriteSink* sink, CFDictionaryRef settings, int coverFlag,
                          CFStringRef stockColorName);
