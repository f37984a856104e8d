// The job-ticket export's entry and its top-level writer (see JoticExport.h).
#include "jotic/JoticExport.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "jotic/JoticAdapters.h"
#include "jotic/JoticEmit.h"
#include "services/PaneServices.h"
#include "services/TicketAccess.h"

namespace {

// Turns the print-settings ticket into a JOTIC file in three stages: the ticket's items are copied
// to a plain dictionary, the dictionary is written through a sink, and the finished file is moved
// into place. Control runs from the dialog's callback through JOTICExportToFileAtPath,
// JoticExportSettingsToFile and WriteJOTIC to WriteJOTICToSink, which alone decides what is
// written. The stream in jotic_ofp is shared state, set just around the writing, so two exports
// must not overlap.
#define K(name) CFSTR("com.orvel.print." name)
#define kOptionsKey K("JOTICOptions")
#define kJobTypeKey K("JobType")
#define kPasscodeKey CFSTR("SecurePrintPassword")

bool has(CFDictionaryRef dict, CFStringRef key) { return dict && CFDictionaryContainsKey(dict, key); }

// Answers a borrowed reference, not to be released. A missing key and a value of another type both
// give NULL, so callers need one test.
CFDictionaryRef dictionaryValue(CFDictionaryRef dict, CFStringRef key) {
  CFTypeRef v = dict ? CFDictionaryGetValue(dict, key) : NULL;
  return v && CFGetTypeID(v) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(v) : NULL;
}

// The single-key commands of the job, in the order they are written.
enum class CommandValue { Minus2, AsIs, Boolean, Rotate, Halftone };
// One row of the table that writeCommands walks: value says how the stored setting becomes the
// command's value. The code is not used for Halftone, hence the -1 in that row.
struct JobCommand {
  CFStringRef key;
  int32_t code;
  CommandValue value;
};
const JobCommand kJobCommands[] = {
    {K("OPISubsitution"), 12, CommandValue::Minus2},
    {K("OPIPrescan"), 13, CommandValue::Minus2},
    {K("Antialiasing"), 14, CommandValue::AsIs},
    {K("HalftoneScreen"), -1, CommandValue::Halftone},
    {K("LightenDarken"), 5, CommandValue::AsIs},
    {K("TonerSaver"), 6, CommandValue::Boolean},
    {K("OutputOrder"), 29, CommandValue::AsIs},
    {K("LumoraEmulation"), 9, CommandValue::AsIs},
    {K("AdvancedRotateImage180"), 10, CommandValue::Rotate},
    {K("FinishingOutputColor"), 30, CommandValue::AsIs},
};

void writeCommands(const JoticWriteSink* sink, CFDictionaryRef settings) {
  for (const JobCommand& c : kJobCommands) {
    CFTypeRef v = CFDictionaryGetValue(settings, c.key);
    if (!v) continue;
    // Handled before the numeric read below. The test is by identity, which works because
    // CFBoolean has one shared instance for true.
    if (c.value == CommandValue::Boolean) {
      WriteJoticCommands(sink, c.code, v == kCFBooleanTrue ? 1 : 0);
      continue;
    }
    SInt32 n = 0;
    if (!GetCFIndexFromCFDictionary(settings, c.key, &n)) continue;
    switch (c.value) {
      // The stored number is two above the one written: 2 writes 0 and 3 writes 1.
      case CommandValue::Minus2:
        // The unset value (and anything that would wrap) has no code.
        if (n != kJoticUnset && n >= INT32_MIN + 2) WriteJoticCommands(sink, c.code, n - 2);
        break;
      case CommandValue::AsIs: WriteJoticCommands(sink, c.code, n); break;
      // A stored 1 writes 1 and a stored 2 writes 0; other numbers write no command.
      case CommandValue::Rotate:
        if (n == 1 || n == 2) WriteJoticCommands(sink, c.code, n == 1 ? 1 : 0);
        break;
      case CommandValue::Halftone: WriteJoticHalfTone(sink, n); break;
      // Not reached, as Booleans have already continued the loop; it keeps the switch complete
      // over the enum.
      case CommandValue::Boolean: break;
    }
  }
}

void writeImageShift(const JoticWriteSink* sink, CFDictionaryRef settings) {
  CFDictionaryRef shift = dictionaryValue(settings, K("ImageShiftOptionsJob"));
  if (!shift) return;
  _ImageShiftSelections s;
  FillImageShift(shift, &s);
  WriteJoticImageShift(sink, s.nX1, s.nX2, s.nY1, s.nY2);
}

void writeFullColor(const JoticWriteSink* sink, CFDictionaryRef settings) {
  CFDictionaryRef fc = dictionaryValue(settings, K("FullColorOptions"));
  if (!fc) return;
  _PAGEDATA page;
  FillFullColorOptions(&page, fc);
  WriteJoticFullColor(sink, &page);
  // Has to follow the emitter, which still reads the record.
  FinalizePageData(&page);
}

// A new file of a name not yet taken in the folder, made as fopen's "w"
// makes one (mode 0666 less the umask); its name goes to *path. -1 with
// errno set when none can be made.
int createTemporaryFile(const std::string& folder, std::string* path) {
  // Kept between calls, so one process does not try the same name twice in a row; the process ID
  // keeps processes running at the same time apart. Process 500 starts with ".jotic-export-500-1".
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = folder + "/.jotic-export-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    // O_EXCL makes the call fail on a name already taken instead of opening that file, so existing
    // content is never truncated here.
    int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a taken name is worth another try. Other errors, such as a missing folder, would
    // repeat, so they go back at once with errno intact for reportErrno.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

OSStatus fail(OSStatus status) {
  std::fprintf(stderr, "JOTICExportToFileAtPath() failed (%d)\n", static_cast<int>(status));
  return status;
}

// Says why a file call failed; answers ioErr.
OSStatus reportErrno(const char* what, const std::string& path) {
  // Reads errno, so call this straight after the failed call, before any clean-up that could
  // change it.
  std::fprintf(stderr, "JOTICExportToFileAtPath(): %s %s: %s\n", what, path.c_str(), std::strerror(errno));
  return ioErr;
}

}  // namespace

// ---- Top-level writer ---------------------------------------------------------------------

OSStatus WriteJOTICToSink(const JoticWriteSink* sink, CFDictionaryRef settings, int coverFlag,
                          CFStringRef stockColorName) {
  CFDictionaryRef options = dictionaryValue(settings, kOptionsKey);
  if (!options) return kJoticNothingToExportErr;
  bool all = has(options, CFSTR("JOTICOptionAll"));
  bool covers = has(options, CFSTR("JOTICOptionCovers"));
  bool inserts = has(options, CFSTR("JOTICOptionInserts"));
  bool exceptions = has(options, CFSTR("JOTICOptionExceptions"));
  // A partial export needs at least one chosen group that the settings really hold. With only the
  // covers option set and neither cover key present, part is false and nothing is exported. The
  // "all" option skips this test.
  bool part = (covers && (has(settings, K("SpecialPages.FrontCover")) || has(settings, K("SpecialPages.BackCover")))) ||
              (inserts && has(settings, K("SpecialPages.InsertList"))) ||
              (exceptions && has(settings, K("SpecialPages.ExceptionList")));
  // Must stay ahead of the first emitter, so that a refused export sends nothing to the sink.
  if (!all && !part) return kJoticNothingToExportErr;

  WriteJoticHeader(sink, 5);
  if (all) WriteJOTICJobNameAndUser(sink, settings);
  WriteJoticJobAttribStart(sink);
  if (all) {
    _MEDIADATA media = JoticMediaRecord(dictionaryValue(settings, K("JobLevelStock")));
    WriteJoticMedia(sink, &media);
  }
  // From here on the options alone choose the groups. If covers and inserts are chosen but only
  // the insert list exists, the cover writers are still called.
  if (all || covers) {
    WriteJOTICFrontCover(sink, settings, coverFlag, stockColorName);
    if (!coverFlag) WriteJOTICBackCover(sink, settings);
  }
  // Depends on the setting and not on the options, so pads also go into a partial export.
  if (has(settings, K("NoOfPads"))) WriteJOTICPad(sink, settings);
  if (all || inserts) WriteJOTICInserts(sink, settings);
  if (all || exceptions) WriteJOTICExceptions(sink, settings);
  if (all) {
    WriteJOTICFinishing(sink, settings);
    WriteJOTICJobNotes(sink, settings);
    WriteJOTICJobType(sink, settings);
    WriteJOTICDuplex(sink, settings);
    WriteJOTICOutputDestination(sink, settings);
    WriteJOTICResolution(sink, settings);
    writeImageShift(sink, settings);
    WriteJOTICHighlightColor(sink, dictionaryValue(settings, K("HighlightColorOptionsJob")));
    writeFullColor(sink, settings);
    writeCommands(sink, settings);
    WriteJOTICBackgroundForms(sink, settings);
    WriteJOTICAccounting(sink, settings);
    WriteJOTICPagesToPrint(sink, settings);
  }
  WriteJoticJobAttribEnd(sink);
  WriteJoticTrailer(sink);
  return noErr;
}

OSStatus WriteJOTIC(FILE* file, CFDictionaryRef settings, int coverFlag, CFStringRef stockColorName) {
  if (!file || !settings) return paramErr;
  if (!dictionaryValue(settings, kOptionsKey)) return kJoticNothingToExportErr;
  // The writeData sink has no stream parameter of its own and writes to this global. It is cleared
  // after the call so that it does not outlive the caller's stream.
  jotic_ofp = file;
  OSStatus status = WriteJOTICToSink(&writeData, settings, coverFlag, stockColorName);
  jotic_ofp = NULL;
  // The emitters' results are not collected above; the stream's error flag stays set after a
  // failed write and is tested once here. The flush brings out errors in text still buffered. The
  // file stays open for the caller to close.
  if (status == noErr && (std::ferror(file) || std::fflush(file) != 0)) status = ioErr;
  return status;
}

// ---- Settings ------------------------------------------------------------------------------

CFMutableDictionaryRef JoticCopyExportSettings(PMTicketRef ticket) {
  CFIndex count = 0;
  if (PMTicketGetItemCount(ticket, &count) != kPMNoError) return NULL;
  std::vector<CFStringRef> keys(static_cast<size_t>(count));
  std::vector<CFTypeRef> values(static_cast<size_t>(count));
  // The call is skipped for an empty ticket, which gives an empty dictionary and not NULL. The
  // values array only serves this call; the loop fetches each item again by its key.
  if (count > 0 && PMTicketGetKeysAndValues(ticket, count, keys.data(), values.data(), &count) != kPMNoError)
    return NULL;
  CFMutableDictionaryRef settings = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                              &kCFTypeDictionaryValueCallBacks);
  if (!settings) return NULL;
  for (CFIndex i = 0; i < count; ++i) {
    if (!keys[i] || !CFStringHasPrefix(keys[i], CFSTR("com.orvel"))) continue;
    CFTypeRef item = NULL;
    // An item that cannot be fetched is left out and the copy goes on.
    if (PMTicketGetItem(ticket, kPMTopLevel, kPMTopLevel, keys[i], &item) != kPMNoError || !item) continue;
    if (CFEqual(keys[i], kJobTypeKey) && CFGetTypeID(item) == CFDictionaryGetTypeID() &&
        CFDictionaryContainsKey(static_cast<CFDictionaryRef>(item), kPasscodeKey)) {
      // The passcode is removed from a copy, so the ticket's own dictionary keeps it.
      CFMutableDictionaryRef jobType =
          CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, static_cast<CFDictionaryRef>(item));
      // Without a copy the whole item is dropped; falling through to the plain store would carry
      // the passcode along.
      if (!jobType) continue;
      CFDictionaryRemoveValue(jobType, kPasscodeKey);
      CFDictionarySetValue(settings, keys[i], jobType);
      // The settings dictionary retains its values, so this reference is no longer needed.
      CFRelease(jobType);
      continue;
    }
    CFDictionarySetValue(settings, keys[i], item);
  }
  return settings;
}

// ---- Export to a path ------------------------------------------------------------------------

OSStatus JOTICExportToFileAtPath(const char* path) {
  if (!path || !*path) return fail(paramErr);
  PMPrintSession session = GetCurrentPrintSession();
  // Must come before the ticket is read, or the export would miss what the panels have not yet
  // written to it.
  OSStatus status = PDESync(session, false);
  if (status != noErr) return fail(status);

  PMTicketRef ticket = NULL;
  status = GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket);
  if (status != noErr) return fail(status);
  if (!ticket) return fail(kPMInvalidTicket);
  CFMutableDictionaryRef settings = JoticCopyExportSettings(ticket);
  if (!settings) return fail(kPMInvalidTicket);
  // Tested before any file is created, so this refusal leaves the disk untouched.
  if (!dictionaryValue(settings, kOptionsKey)) {
    CFRelease(settings);
    return fail(kJoticNothingToExportErr);
  }

  status = JoticExportSettingsToFile(settings, path);
  CFRelease(settings);
  return status == noErr ? noErr : fail(status);
}

OSStatus JoticExportSettingsToFile(CFDictionaryRef settings, const char* path) {
  if (!settings || !path || !*path) return paramErr;
  // A new file beside the target, renamed over it once complete.
  std::string target(path);
  std::string::size_type slash = target.rfind('/');
  // "job.xml" gives ".", "/job.xml" gives "/" and "/tmp/job.xml" gives "/tmp". The temporary file
  // has to share the target's folder because rename cannot cross file systems.
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string temp;
  int fd = createTemporaryFile(folder, &temp);
  if (fd < 0) return reportErrno("cannot make a file in", folder);
  FILE* file = fdopen(fd, "w");
  if (!file) {
    // Reported before close and unlink, which may change errno. The descriptor is still ours to
    // close, since fdopen takes it over only on success.
    OSStatus status = reportErrno("cannot write", temp);
    close(fd);
    unlink(temp.c_str());
    return status;
  }
  OSStatus status = WriteJOTIC(file, settings, 0, NULL);
  // Closed whatever the status, and before the rename: fclose can still report a failed write, and
  // then the target must not be replaced.
  bool closed = std::fclose(file) == 0;
  if (status == noErr && !closed) status = ioErr;
  if (status != noErr) {
    unlink(temp.c_str());
    return status;
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    OSStatus renamed = reportErrno("cannot put the file in place at", target);
    unlink(temp.c_str());
    return renamed;
  }
  return noErr;
}

// ---- The put-file dialog -----------------------------------------------------------------------

void JOTICExportNavEventProc(NavEventCallbackMessage selector, NavCBRecPtr parms, void* callBackUD) {
  if (selector != kNavCBUserAction || !parms) return;
  NavReplyRecord reply;
  std::memset(&reply, 0, sizeof reply);
  if (NavDialogGetReply(parms->context, &reply) != noErr) return;
  auto* result = static_cast<OSStatus*>(callBackUD);
  if (parms->userAction == kNavUserActionSaveAs) {
    // Stands until the export has run, so a selection or name that cannot be turned into a path is
    // answered as ioErr.
    OSStatus status = ioErr;
    AEDesc desc;
    AEInitializeDesc(&desc);
    FSRef folder;
    FSCatalogInfo info;
    if (AECoerceDesc(&reply.selection, typeFSRef, &desc) == noErr &&
        AEGetDescData(&desc, &folder, sizeof folder) == noErr &&
        FSGetCatalogInfo(&folder, kFSCatInfoFinderInfo, &info, NULL, NULL, NULL) == noErr) {
      // One zeroed byte more than FSRefMakePath is told of, so the path stays terminated.
      std::vector<UInt8> folderPath(kFSRefPathCapacity + 1, 0);
      CFIndex nameLength = reply.saveFileName ? CFStringGetLength(reply.saveFileName) : 0;
      std::vector<char> name(static_cast<size_t>(CFStringGetMaximumSizeForEncoding(nameLength, kCFStringEncodingUTF8)) + 1, 0);
      if (FSRefMakePath(&folder, folderPath.data(), kFSRefPathCapacity) == noErr && reply.saveFileName &&
          CFStringGetCString(reply.saveFileName, name.data(), static_cast<CFIndex>(name.size()), kCFStringEncodingUTF8)) {
        std::string path = reinterpret_cast<const char*>(folderPath.data());
        // The root folder's path already ends in a slash; others need one before the name.
        if (path.empty() || path.back() != '/') path += '/';
        path += name.data();
        status = JOTICExportToFileAtPath(path.c_str());
      }
    }
    AEDisposeDesc(&desc);
    // Set only after a save. On cancel the caller's initial noErr remains.
    if (result) *result = status;
  }
  NavDisposeReply(&reply);
}

extern "C" OSStatus RunModalJOTICExportDialog() {
  NavDialogCreationOptions options;
  OSStatus status = NavGetDefaultDialogCreationOptions(&options);
  if (status != noErr) return status;
  NavEventUPP callback = NewNavEventUPP(JOTICExportNavEventProc);
  if (!callback) return memFullErr;
  // The callback writes here through its user data, so it must live until NavDialogRun returns.
  OSStatus exportStatus = noErr;
  NavDialogRef dialog = NULL;
  status = NavCreatePutFileDialog(&options, kJoticFileType, kJoticFileCreator, callback, &exportStatus, &dialog);
  if (status == noErr) {
    status = NavDialogRun(dialog);
    NavDialogDispose(dialog);
  }
  // Released only once the dialog that uses it is gone, and also when the dialog could not be
  // created.
  DisposeNavEventUPP(callback);
  return status != noErr ? status : exportStatus;
}
