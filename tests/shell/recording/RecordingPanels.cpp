// The shell's test bundle: six recording panels under the getter names the
// shell looks up (see RecordingPanels.h).
#include "shell/recording/RecordingPanels.h"

#include <string>

#include "platform/print.h"

namespace {

// Each exported getter hands out a plug-in interface whose functions append "number:call" to one
// shared log, such as "3:Open", and otherwise do little. That state object also carries the
// switches that make a getter or a prologue fail and the pointers to the live panels. A panel
// exists from a successful prologue until its terminate, and its address travels through the shell
// as the context.
recording::State state;

#define kSharedKey CFSTR("com.orvel.test.LastWriter")

void record(int number, const std::string& call) { state.log.push_back(std::to_string(number) + ":" + call); }

// Valid only for a context that prologue filled in and terminate has not yet deleted.
recording::Panel* asPanel(PMPDEContext context) { return reinterpret_cast<recording::Panel*>(context); }

PMTicketRef settingsTicket(PMPrintSession session) {
  CFTypeRef data = nullptr;
  SInt32 handle = 0;
  // The session holds the ticket's handle as a 32-bit CFNumber, not the ticket itself. Any failed
  // step gives null, and sync then skips its write.
  if (PMSessionGetDataFromSession(session, kPDE_PMPrintSettingsRef, &data) != kPMNoError || !data ||
      !CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &handle))
    return nullptr;
  return PlatformTicketFromHandle(handle);
}

// Each number instantiates its own functions and static objects, so the six panels share nothing
// but the state.
template <int N>
struct RecordingPanel {
  static OSStatus prologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                           UInt32* maxH, UInt32* maxV) {
    record(N, "Prologue");
    // Bit N - 1 belongs to panel N: for panel 3 the mask is 1 << 2, or 4. A failed prologue is
    // still logged but makes no panel and leaves the outputs alone.
    if (state.failPrologue & (1u << (N - 1))) return -1;
    // The context owns the panel until terminate deletes it; the entry in state.panels only points
    // to it.
    auto* panel = new recording::Panel;
    panel->number = N;
    state.panels[N] = panel;
    *context = reinterpret_cast<PMPDEContext>(panel);
    *creator = 'Rcrd';
    *kind = titleOrKind(false);
    *title = titleOrKind(true);
    *maxH = 100;
    *maxV = 100;
    return noErr;
  }
  static CFStringRef titleOrKind(bool title) {
    // Made once for each N and kept, so every prologue hands out the same strings.
    static CFStringRef names[2] = {
        CFStringCreateWithFormat(nullptr, nullptr, CFSTR("com.orvel.test.panel%d"), N),
        CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Panel %d"), N)};
    return names[title ? 1 : 0];
  }
  static OSStatus initialize(PMPDEContext context, PMPDEFlags*, PMPDERef, ControlRef pane, PMPrintSession) {
    record(N, "Initialize");
    asPanel(context)->pane = pane;
    return noErr;
  }
  static OSStatus sync(PMPDEContext context, PMPrintSession session, Boolean direction) {
    record(N, direction ? "Sync1" : "Sync0");
    recording::Panel* panel = asPanel(context);
    if (panel->pane) {
      panel->paneVisibleAtSync = IsControlVisible(panel->pane);
      panel->paneActiveAtSync = IsControlActive(panel->pane);
    }
    // Every panel writes its number under the same key, so the value left is that of the panel
    // synced last.
    if (!direction && state.writeSharedKey) {
      if (PMTicketRef ticket = settingsTicket(session))
        PMTicketSetSInt32(ticket, CFSTR("com.orvel.test"), kSharedKey, N, false);
    }
    return -2;  // the shell ignores the panels' statuses
  }
  static OSStatus summary(PMPDEContext, CFArrayRef* titles, CFArrayRef* summaries) {
    record(N, "GetSummaryText");
    *titles = nullptr;
    *summaries = nullptr;
    return noErr;
  }
  static OSStatus open(PMPDEContext) {
    record(N, "Open");
    return noErr;
  }
  static OSStatus close(PMPDEContext) {
    record(N, "Close");
    return noErr;
  }
  static OSStatus terminate(PMPDEContext context, OSStatus) {
    record(N, "Terminate");
    // Cleared before the delete, so the state never points to a freed panel.
    state.panels[N] = nullptr;
    delete asPanel(context);
    return noErr;
  }
  // A getter told to fail still answers noErr but hands out null, so the caller has to check the
  // pointer. Table and object are static and outlive the call.
  static OSStatus get(PlugInIntf** out) {
    record(N, "Get");
    static const PlugInIntfVTable table = {{nullptr, nullptr, nullptr}, prologue, initialize, sync, summary,
                                           open, close, terminate};
    static PlugInIntf object = {&table};
    *out = (state.failGetter & (1u << (N - 1))) ? nullptr : &object;
    return noErr;
  }
};

}  // namespace

extern "C" {
// C linkage and default visibility keep the plain names available for look-up at run time.
__attribute__((visibility("default"))) recording::State* RecordingPanelsState() { return &state; }
__attribute__((visibility("default"))) OSStatus GetPaperOutputPanelInterface(PlugInIntf** out) {
  return RecordingPanel<1>::get(out);
}
__attribute__((visibility("default"))) OSStatus GetSpecialPagesPanelInterface(PlugInIntf** out) {
  return RecordingPanel<2>::get(out);
}
__attribute__((visibility("default"))) OSStatus GetImageOptionsPanelInterface(PlugInIntf** out) {
  return RecordingPanel<3>::get(out);
}
__attribute__((visibility("default"))) OSStatus GetJobNotesPanelInterface(PlugInIntf** out) {
  return RecordingPanel<4>::get(out);
}
__attribute__((visibility("default"))) OSStatus GetBookletWatermarkPanelInterface(PlugInIntf** out) {
  return RecordingPanel<5>::get(out);
}
__attribute__((visibility("default"))) OSStatus GetAdvancedPanelInterface(PlugInIntf** out) {
  return RecordingPanel<6>::get(out);
}
}
