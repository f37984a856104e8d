// pde-host: the stand-in print dialog. It makes a print session for one
// printer (a PPD file and a device URI), the print dialog's window with its
// Print and Cancel buttons and the user pane an extension embeds its pane
// in, loads the extension's bundle through CFPlugIn as a print dialog does
// (a factory for the print-dialog type, QueryInterface for the extension
// interface) and drives it:
//   Prologue, Initialize, Open, the user's script, Sync towards the
//   ticket, GetSummaryText, Close, Terminate, Release
// and writes the print-settings ticket as an XML property list to --out or
// standard output. Everything else goes to standard error. usage() lists
// the options and exit statuses.
//
// The script (robot script format, platform/robot.h): the steps of its
// window "Print" block (or blocks) are performed on the dialog's window;
// every other block stays queued for the modal window of that name (a
// dialog the pane opens). The robot runs in Record mode: a failing step, a
// missing control or queued steps that never ran are reported on standard
// error, and pde-host then closes the pane, terminates it with
// userCanceledErr and exits with status 4 without writing a ticket.
//
// Clicking Cancel in the script cancels the dialog: no Sync towards the
// ticket, Terminate with userCanceledErr, no ticket written, status 0.
//
// The script's call steps (call "NAME") run the entries the bundle exports
// by name that a person reaches through the pane, for the steps a script
// cannot take through the pane's controls yet. They are looked up with
// CFBundleGetFunctionPointerForName, as the shell looks up its panels'
// getters, and only the names in kBundleCalls are offered, each with the
// signature given there: OSStatus NAME(void). A non-zero status fails the
// script.
//   "RunModalJOTICExportDialog"   the job-ticket export's put-file dialog
//                                 (answer it with a save-as step first)
//   "RunModalJOTICImportDialog"   the job-ticket import's choose-file dialog
//                                 (answer it with a choose-file step first)
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/CFUtil.h"
#include "host/Dump.h"
#include "host/Options.h"
#include "platform/cf.h"
#include "platform/print.h"
#include "platform/print/HostSupport.h"
#include "platform/print/PDEInterface.h"
#include "platform/robot.h"
#include "platform/ui.h"

namespace {

using host::Owned;

enum ExitStatus {
  kExitDone = 0,
  kExitUsage = 1,
  kExitInput = 2,
  kExitBundle = 3,
  kExitScript = 4,
  kExitEntryPoint = 5,
  kExitWrite = 6
};

constexpr const char* kDialogTitle = "Print";
constexpr OSType kHostSignature = 'Host';
enum { kPaneID = 1, kPrintButtonID = 2, kCancelButtonID = 3 };

void say(const std::string& line) { std::fprintf(stderr, "pde-host: %s\n", line.c_str()); }

// The bundle's entries a script may call, all OSStatus NAME(void).
typedef OSStatus (*BundleCall)(void);
constexpr const char* kBundleCalls[] = {"RunModalJOTICExportDialog", "RunModalJOTICImportDialog"};

bool isDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ---- The print dialog's window ----------------------------------------------------

enum class Outcome { Pending, Print, Cancel };

OSStatus dialogCommandHandler(EventHandlerCallRef, EventRef event, void* userData) {
  HICommand command{};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
      noErr)
    return eventNotHandledErr;
  auto* outcome = static_cast<Outcome*>(userData);
  if (command.commandID == kHICommandOK) {
    *outcome = Outcome::Print;
    return noErr;
  }
  if (command.commandID == kHICommandCancel) {
    *outcome = Outcome::Cancel;
    return noErr;
  }
  return eventNotHandledErr;
}

// The window, disposed with its controls when this goes.
class Dialog {
 public:
  ~Dialog() {
    if (window_) DisposeWindow(window_);
  }
  // A window with the embedder pane of the given size and, below it, the
  // Cancel and Print buttons.
  OSStatus create(UInt32 paneWidth, UInt32 paneHeight) {
    auto clamp = [](UInt32 v) { return static_cast<SInt16>(v < 100 ? 100 : v > 2000 ? 2000 : v); };
    SInt16 w = clamp(paneWidth), h = clamp(paneHeight);
    Rect content{60, 60, static_cast<SInt16>(60 + h + 80), static_cast<SInt16>(60 + w + 40)};
    OSStatus status =
        CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &content, &window_);
    if (status != noErr) return status;
    Owned<CFStringRef> title(host::createString(kDialogTitle));
    SetWindowTitleWithCFString(window_, title.get());

    Rect paneBounds{20, 20, static_cast<SInt16>(20 + h), static_cast<SInt16>(20 + w)};
    status = CreateUserPaneControl(window_, &paneBounds, kControlSupportsEmbedding, &pane_);
    if (status != noErr) return status;
    setID(pane_, kPaneID);

    SInt16 top = static_cast<SInt16>(20 + h + 30), right = static_cast<SInt16>(20 + w);
    Rect cancelBounds{top, static_cast<SInt16>(right - 190), static_cast<SInt16>(top + 20),
                      static_cast<SInt16>(right - 100)};
    Rect printBounds{top, static_cast<SInt16>(right - 90), static_cast<SInt16>(top + 20), right};
    ControlRef cancel = nullptr, print = nullptr;
    status = CreatePushButtonControl(window_, &cancelBounds, CFSTR("Cancel"), &cancel);
    if (status == noErr) status = CreatePushButtonControl(window_, &printBounds, CFSTR("Print"), &print);
    if (status != noErr) return status;
    setID(cancel, kCancelButtonID);
    setID(print, kPrintButtonID);
    SetControlCommandID(cancel, kHICommandCancel);
    SetControlCommandID(print, kHICommandOK);
    SetWindowDefaultButton(window_, print);
    SetWindowCancelButton(window_, cancel);

    // Installed before the extension's own handlers, so theirs run first.
    static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
    return InstallWindowEventHandler(window_, NewEventHandlerUPP(dialogCommandHandler), 1, kCommands, &outcome_,
                                     nullptr);
  }
  WindowRef window() const { return window_; }
  ControlRef pane() const { return pane_; }
  Outcome outcome() const { return outcome_; }

 private:
  static void setID(ControlRef control, SInt32 id) {
    ControlID controlID{kHostSignature, id};
    SetControlID(control, &controlID);
  }
  WindowRef window_ = nullptr;
  ControlRef pane_ = nullptr;
  Outcome outcome_ = Outcome::Pending;
};

// ---- The extension --------------------------------------------------------------

// The factory's instance and the extension interface it answered; released
// (interface first, then the instance) when this goes.
class Extension {
 public:
  Extension() = default;
  Extension(const Extension&) = delete;
  Extension& operator=(const Extension&) = delete;
  ~Extension() {
    release();
    if (instance_) (*instance_)->Release(instance_);
  }

  // Loads the bundle and asks it for the extension interface; on failure
  // answers false and sets *error.
  bool load(const std::string& path, std::string* error) {
    if (!isDirectory(path)) {
      *error = "no bundle folder at " + path;
      return false;
    }
    Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.data()), static_cast<CFIndex>(path.size()), true));
    if (url) plugIn_ = Owned<CFPlugInRef>(CFPlugInCreate(nullptr, url.get()));
    if (!plugIn_) {
      *error = "cannot open the bundle " + path;
      return false;
    }
    Owned<CFStringRef> typeString(host::createString(kAppPrintDialogTypeIDStr));
    Owned<CFUUIDRef> type(CFUUIDCreateFromString(nullptr, typeString.get()));
    Owned<CFArrayRef> factories(CFPlugInFindFactoriesForPlugInTypeInPlugIn(type.get(), plugIn_.get()));
    if (!factories || CFArrayGetCount(factories.get()) == 0) {
      *error = "the bundle " + path + " has no factory for the print-dialog type " + kAppPrintDialogTypeIDStr;
      return false;
    }
    auto factory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories.get(), 0));
    instance_ = static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(nullptr, factory, type.get()));
    if (!instance_) {
      *error = "the factory of " + path + " made no instance";
      return false;
    }
    Owned<CFStringRef> intfString(host::createString(kDialogExtensionIntfIDStr));
    Owned<CFUUIDRef> intfID(CFUUIDCreateFromString(nullptr, intfString.get()));
    void* answer = nullptr;
    HRESULT result = (*instance_)->QueryInterface(instance_, CFUUIDGetUUIDBytes(intfID.get()), &answer);
    interface_ = static_cast<PlugInIntf*>(answer);
    if (result != S_OK || !interface_ || !interface_->vtable) {
      interface_ = nullptr;
      *error = "the bundle " + path + " does not answer the extension interface " + kDialogExtensionIntfIDStr;
      return false;
    }
    return true;
  }

  const PlugInIntfVTable& table() const { return *interface_->vtable; }
  CFBundleRef bundle() const { return plugIn_.get(); }
  PMPlugInHeaderInterface* header() const { return reinterpret_cast<PMPlugInHeaderInterface*>(interface_); }

  // Releases the interface (the print dialog's last step).
  OSStatus release() {
    if (!interface_) return noErr;
    PMPlugInHeaderInterface* header = this->header();
    OSStatus status = table().plugInHeader.Release(&header);
    interface_ = nullptr;
    return status;
  }

 private:
  Owned<CFPlugInRef> plugIn_;
  IUnknownVTbl** instance_ = nullptr;
  PlugInIntf* interface_ = nullptr;
};

// ---- The session ---------------------------------------------------------------

class Session {
 public:
  ~Session() {
    if (session_) PMRelease(session_);
    if (startTicket_) PMTicketRelease(startTicket_);
  }
  OSStatus create(CFStringRef printerName, const std::string& ppd, const std::string& deviceURI) {
    return PlatformSessionCreateForPrinter(printerName, ppd.c_str(), deviceURI.c_str(), &session_);
  }
  // Makes the ticket in the file the session's print-settings ticket.
  bool useTicketFile(const std::string& path, std::string* error) {
    if (PMTicketReadXMLFromFile(nullptr, path.c_str(), &startTicket_) != kPMNoError) {
      startTicket_ = nullptr;
      *error = path + ": not a ticket file that can be read";
      return false;
    }
    CFStringRef type = nullptr;
    if (PMTicketGetType(startTicket_, &type) != kPMNoError || !type || !CFEqual(type, kPMPrintSettingsTicket)) {
      *error = path + ": not a print-settings ticket";
      return false;
    }
    SInt32 handle = PlatformTicketHandle(startTicket_);
    Owned<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &handle));
    if (PMSessionSetDataInSession(session_, kPDE_PMPrintSettingsRef, number.get()) != kPMNoError) {
      *error = path + ": the session does not take the ticket";
      return false;
    }
    return true;
  }
  PMTicketRef settings() const { return host::settingsTicketOf(session_); }
  PMPrintSession get() const { return session_; }

 private:
  PMPrintSession session_ = nullptr;
  PMTicketRef startTicket_ = nullptr;
};

bool writeTicket(PMTicketRef ticket, const std::string& out) {
  if (!ticket) {
    say("the session has no print-settings ticket");
    return false;
  }
  if (!out.empty()) {
    OSStatus status = PMTicketWriteXMLToFile(ticket, out.c_str());
    if (status != kPMNoError) say("cannot write the ticket to " + out + " (status " + std::to_string(status) + ")");
    return status == kPMNoError;
  }
  Owned<CFDataRef> xml;
  if (PMTicketToXML(ticket, xml.out()) != kPMNoError || !xml) {
    say("cannot make the ticket's XML");
    return false;
  }
  size_t size = static_cast<size_t>(CFDataGetLength(xml.get()));
  bool written = std::fwrite(CFDataGetBytePtr(xml.get()), 1, size, stdout) == size && std::fflush(stdout) == 0;
  if (!written) say("cannot write the ticket to standard output");
  return written;
}

// Reports an entry point's failure; answers whether it succeeded.
bool succeeded(const char* entryPoint, OSStatus status) {
  if (status != noErr) say(std::string(entryPoint) + " failed with status " + std::to_string(status));
  return status == noErr;
}

// Offers the script's call steps the bundle's entries of kBundleCalls that
// it exports; withdrawn when this goes.
class BundleCalls {
 public:
  explicit BundleCalls(CFBundleRef bundle) {
    for (const char* name : kBundleCalls) {
      Owned<CFStringRef> cfName(host::createString(name));
      auto entry = reinterpret_cast<BundleCall>(CFBundleGetFunctionPointerForName(bundle, cfName.get()));
      if (!entry) continue;
      std::string called = name;
      robot::offerScriptCall(called, [entry, called](WindowRef) {
        OSStatus status = entry();
        if (status != noErr) robot::fail("call \"" + called + "\" answered status " + std::to_string(status));
      });
    }
  }
  ~BundleCalls() { robot::withdrawScriptCalls(); }
  BundleCalls(const BundleCalls&) = delete;
  BundleCalls& operator=(const BundleCalls&) = delete;
};

// Plays the script: the dialog's own blocks on its window, the others
// queued. Answers false (after the robot reported why) when anything failed.
bool playScript(const robot::Script& script, WindowRef window, const std::string& snapshotDir) {
  std::vector<std::string> failures;
  {
    robot::Robot bot(robot::FailureMode::Record, [&failures](const std::string& m) { failures.push_back(m); });
    bot.snapshotModalWindows(snapshotDir);
    robot::Script queued;
    queued.answers = script.answers;
    std::vector<const robot::ScriptWindow*> mine;
    for (const robot::ScriptWindow& block : script.windows) {
      if (block.window == kDialogTitle)
        mine.push_back(&block);
      else
        queued.windows.push_back(block);
    }
    bot.load(queued);
    for (const robot::ScriptWindow* block : mine)
      if (!bot.perform(window, block->steps)) break;
  }  // the robot reports what it queued and never used
  return failures.empty();
}

std::string defaultBundle(const host::Options& options) {
  if (options.bundleGiven || isDirectory(options.bundle)) return options.bundle;
  say("the product's bundle " + options.bundle + " is not built yet; loading the sample extension " +
      ORVEL_SAMPLE_BUNDLE + " instead");
  return ORVEL_SAMPLE_BUNDLE;
}

int run(const host::Options& options) {
  // The printer.
  Owned<CFStringRef> manufacturer, nickName, why;
  if (PlatformCheckPPDFile(options.ppd.c_str(), manufacturer.out(), nickName.out(), why.out()) != kPMNoError) {
    say("cannot read the PPD file: " + host::utf8(why.get()));
    return kExitInput;
  }
  // The printer's name: the command line's, else the PPD's nickname.
  Owned<CFStringRef> printerName;
  if (!options.printerName.empty())
    *printerName.out() = host::createString(options.printerName);
  else if (nickName)
    printerName = std::move(nickName);
  else
    *printerName.out() = host::createString("Orvel Sample");
  if (!printerName) {
    say("the printer name is not UTF-8");
    return kExitUsage;
  }

  if (!options.snapshotDir.empty() && !isDirectory(options.snapshotDir)) {
    say("--snapshot-dir " + options.snapshotDir + " is not a folder");
    return kExitUsage;
  }

  std::optional<robot::Script> script;
  if (!options.script.empty()) {
    std::string error;
    script = robot::parseScriptFile(options.script, &error);
    if (!script) {
      say("bad script: " + error);
      return kExitScript;
    }
  }

  Session session;
  OSStatus status = session.create(printerName.get(), options.ppd, options.deviceURI);
  if (status != kPMNoError) {
    say("cannot make a print session for the printer (status " + std::to_string(status) + ")");
    return kExitInput;
  }
  if (!options.paper.empty()) {
    status = PlatformSessionSetPaper(session.get(), options.paper.c_str());
    if (status != kPMNoError) {
      say("--paper " + options.paper + ": the PPD has no such page size (status " + std::to_string(status) + ")");
      return kExitUsage;
    }
  }
  if (!options.ticket.empty()) {
    std::string error;
    if (!session.useTicketFile(options.ticket, &error)) {
      say("cannot start from the ticket: " + error);
      return kExitInput;
    }
  }
  // The document's name goes where a print dialog puts it, the job name
  // of the print settings (also over a starting ticket's).
  if (!options.document.empty()) {
    CFStringRef name = CFStringCreateWithCString(nullptr, options.document.c_str(), kCFStringEncodingUTF8);
    status = name ? PMTicketSetCFString(session.settings(), kPlatformPrintClient, kPMJobNameKey, name, false)
                  : kPMInvalidParameter;
    if (name) CFRelease(name);
    if (status != kPMNoError) {
      say("--document " + options.document + ": cannot be the job's name (status " + std::to_string(status) + ")");
      return kExitUsage;
    }
  }

  // The extension.
  std::string bundle = defaultBundle(options);
  Extension extension;
  std::string error;
  if (!extension.load(bundle, &error)) {
    say("cannot load the bundle: " + error);
    return kExitBundle;
  }
  const PlugInIntfVTable& pde = extension.table();
  PMPlugInAPIVersion version{};
  if (!succeeded("GetAPIVersion", pde.plugInHeader.GetAPIVersion(extension.header(), &version)))
    return kExitEntryPoint;
  say("loaded " + bundle + " (interface " + std::to_string(version.buildVersionMajor) + "." +
      std::to_string(version.buildVersionMinor) + ")");

  PMPDEContext context = nullptr;
  OSType creator = 0;
  CFStringRef kind = nullptr;   // borrowed
  CFStringRef title = nullptr;  // borrowed: the pane keeps it until Terminate
  UInt32 maxH = 0, maxV = 0;
  if (!succeeded("Prologue", pde.Prologue(&context, &creator, &kind, &title, &maxH, &maxV)))
    return kExitEntryPoint;
  say("pane \"" + host::utf8(title) + "\" of kind " + host::utf8(kind) + ", at most " + std::to_string(maxH) +
      " x " + std::to_string(maxV));

  Dialog dialog;
  if ((status = dialog.create(maxH, maxV)) != noErr) {
    say("cannot make the dialog's window (status " + std::to_string(status) + ")");
    pde.Terminate(context, status);
    return kExitEntryPoint;
  }
  PMPDEFlags flags = kPMPDENoFlags;
  status = pde.Initialize(context, &flags, nullptr, dialog.pane(), session.get());
  if (!succeeded("Initialize", status)) {
    pde.Terminate(context, status);
    return kExitEntryPoint;
  }
  ShowWindow(dialog.window());
  if (!succeeded("Open", status = pde.Open(context))) {
    pde.Terminate(context, status);
    return kExitEntryPoint;
  }

  bool scriptFailed = false;
  if (script) {
    BundleCalls calls(extension.bundle());
    scriptFailed = !playScript(*script, dialog.window(), options.snapshotDir);
  }
  if (options.dump) std::fputs(host::dumpWindow(dialog.window()).c_str(), stderr);
  bool pictureFailed = false;
  if (!options.snapshot.empty()) {
    std::string why;
    pictureFailed = !robot::saveWindowPNG(dialog.window(), options.snapshot, &why);
    say(pictureFailed ? "cannot save the dialog's picture: " + why : "saved the dialog's picture to " + options.snapshot);
  }
  bool cancelled = scriptFailed || dialog.outcome() == Outcome::Cancel;

  bool ok = true;
  if (!cancelled) {
    ok = succeeded("Sync", pde.Sync(context, session.get(), false));
    CFArrayRef titles = nullptr, summaries = nullptr;
    ok = succeeded("GetSummaryText", pde.GetSummaryText(context, &titles, &summaries)) && ok;
    if (titles) CFRelease(titles);
    if (summaries) CFRelease(summaries);
  }
  ok = succeeded("Close", pde.Close(context)) && ok;
  ok = succeeded("Terminate", pde.Terminate(context, cancelled ? userCanceledErr : noErr)) && ok;
  ok = succeeded("Release", extension.release()) && ok;

  if (scriptFailed) {
    say("the script failed; no ticket written");
    return kExitScript;
  }
  if (!ok) return kExitEntryPoint;
  if (cancelled) {
    say("the dialog was cancelled; no ticket written");
    return pictureFailed ? kExitWrite : kExitDone;
  }
  bool written = writeTicket(session.settings(), options.out);
  return written && !pictureFailed ? kExitDone : kExitWrite;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<host::Options> options =
      host::parseOptions(args, host::Defaults{ORVEL_SAMPLE_PPD, "lpd://127.0.0.1/orvel", ORVEL_PRODUCT_BUNDLE}, &error);
  if (!options) {
    say(error);
    std::fputs(host::usage().c_str(), stderr);
    return kExitUsage;
  }
  if (options->help) {
    std::fputs(host::usage().c_str(), stderr);
    return kExitDone;
  }
  return run(*options);
}
