// The worker task that fetches the printer's paper list, and both ends of
// its message protocol (see PrinterStockBiDi.h for the messages).
//
// Process-wide state owned here (main thread only, but for the task's own
// start record):
//   gMessagePort    the worker's port as the main thread sees it
//   params          the running worker: host, port, the print dialog's
//                   window (as a window identity), the main port and its
//                   run-loop source, the task, and the record it shares
//                   with the task
//   theFetch        the fetch the worker runs (a test may replace it)
//   theObserver     who is told of every message
//                   (both atomic: the task reads them)
//   theNextToken    the counter of window-identity tokens
#include "stock/PrinterStockBiDi.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "stock/PrinterStockFetch.h"

CFMessagePortRef gMessagePort = nullptr;

namespace {

constexpr PropertyCreator kIdentityCreator = 'VPDE';
constexpr PropertyTag kIdentityTag = 'bdWi';
// 205 waits 120 ticks, 208 60 ticks.
constexpr double kReportLaterDelay = 2.0;
constexpr double kNoticeLaterDelay = 1.0;

// What the main thread and the task share. The main thread asks the task to
// end through it, also before the task has a port anyone could send 201 to.
struct WorkerShared {
  CFStringRef mainPortName = nullptr;    // owned
  CFStringRef workerPortName = nullptr;  // owned
  SInt32 port = 0;
  std::atomic<bool> endRequested{false};
  // Read by libcups while it connects, so a plain int; written through
  // std::atomic_ref.
  int cancel = 0;

  WorkerShared() = default;
  WorkerShared(const WorkerShared&) = delete;
  WorkerShared& operator=(const WorkerShared&) = delete;
  ~WorkerShared() {
    if (mainPortName) CFRelease(mainPortName);
    if (workerPortName) CFRelease(workerPortName);
  }
};

struct Params {
  CFStringRef host = nullptr;           // retained
  CFDataRef windowPayload = nullptr;    // the print dialog's window
  WindowRef window = nullptr;
  CFMessagePortRef mainPort = nullptr;  // owned
  CFRunLoopSourceRef mainSource = nullptr;
  MPTaskID task = nullptr;
  std::shared_ptr<WorkerShared> shared;
};
Params params;

std::atomic<PrinterStockFetchProc> theFetch{nullptr};
std::atomic<PrinterStockMessageObserver> theObserver{nullptr};

void observe(SInt32 msgid, CFDataRef data) {
  if (PrinterStockMessageObserver observer = theObserver.load()) observer(msgid, data);
}
UInt64 theNextToken = 1;

// The task's start record (the parameter of its entry).
struct WorkerStart {
  std::shared_ptr<WorkerShared> shared;
};

// The worker's port info, on the task only.
struct WorkerState {
  CFMessagePortRef mainRemote = nullptr;  // owned
  std::shared_ptr<WorkerShared> shared;
  enum class LastFetch { None, Failed, Succeeded } lastFetch = LastFetch::None;
  bool ended = false;
};

CFStringRef newUUIDString() {
  CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
  CFStringRef text = uuid ? CFUUIDCreateString(kCFAllocatorDefault, uuid) : nullptr;
  if (uuid) CFRelease(uuid);
  return text;
}

CFDataRef newUTF8Data(CFStringRef text) {
  if (!text) return nullptr;
  CFIndex length = CFStringGetLength(text), used = 0;
  CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0, &used);
  std::unique_ptr<UInt8[]> bytes(new UInt8[used > 0 ? used : 1]);
  CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, bytes.get(), used, &used);
  return CFDataCreate(kCFAllocatorDefault, bytes.get(), used);
}

// The bytes of a message as text, by their length (they carry no NUL).
CFStringRef newStringFromData(CFDataRef data) {
  if (!data || CFDataGetLength(data) <= 0) return nullptr;
  return CFStringCreateWithBytes(kCFAllocatorDefault, CFDataGetBytePtr(data), CFDataGetLength(data),
                                 kCFStringEncodingUTF8, false);
}

// ---- Main thread ------------------------------------------------------------

// A 'VPDE' event of kind to the window the payload names, or without a
// payload to the print dialog's window; nothing for a window that is gone.
void notifyWindow(UInt32 kind, CFDataRef payload) {
  WindowRef window = PrinterStockWindowFromPayload(payload ? payload : params.windowPayload);
  if (!window) return;
  EventRef event = nullptr;
  if (CreateEvent(kCFAllocatorDefault, kEventClassPrinterStock, kind, GetCurrentEventTime(), kEventAttributeNone,
                  &event) != noErr)
    return;
  SendEventToEventTarget(event, GetWindowEventTarget(window));
  ReleaseEvent(event);
}

void workerIntroduced(CFDataRef data) {
  CFStringRef name = newStringFromData(data);
  CFMessagePortRef remote = name ? CFMessagePortCreateRemote(kCFAllocatorDefault, name) : nullptr;
  if (name) CFRelease(name);
  if (!remote) return;
  if (gMessagePort) CFRelease(gMessagePort);
  gMessagePort = remote;
  CFMessagePortSendRequest(gMessagePort, kPrinterStockFetchMessage, nullptr, kPrinterStockSendTimeout, 0, nullptr,
                           nullptr);
  // Every worker's introduction starts a fetch, so the status says so.
  gPrinterStockBiDiStatus = kPrinterStockFetchInProgress;
}

// Ends the running worker's main port: nothing it sends arrives any more,
// and a request it waits on fails at once.
void closeMainPort() {
  if (params.mainSource) {
    CFRunLoopSourceInvalidate(params.mainSource);
    CFRelease(params.mainSource);
    params.mainSource = nullptr;
  }
  if (params.mainPort) {
    CFMessagePortInvalidate(params.mainPort);
    CFRelease(params.mainPort);
    params.mainPort = nullptr;
  }
}

void clearParams() {
  closeMainPort();
  if (params.host) CFRelease(params.host);
  if (params.windowPayload) CFRelease(params.windowPayload);
  params.host = nullptr;
  params.windowPayload = nullptr;
  params.window = nullptr;
  params.task = nullptr;
  params.shared.reset();
}

// ---- Worker -----------------------------------------------------------------------

bool endRequested(const WorkerState& state) { return state.shared->endRequested.load(); }

void sendToMain(WorkerState& state, SInt32 msgid, CFDataRef data) {
  if (endRequested(state)) return;
  CFMessagePortSendRequest(state.mainRemote, msgid, data, kPrinterStockSendTimeout, 0, nullptr, nullptr);
}

// A synchronous request to the main thread; the reply (the caller releases
// it) or NULL when none came in time.
CFDataRef askMain(WorkerState& state, SInt32 msgid) {
  if (endRequested(state)) return nullptr;
  CFDataRef reply = nullptr;
  if (CFMessagePortSendRequest(state.mainRemote, msgid, nullptr, kPrinterStockSendTimeout,
                               kPrinterStockReplyTimeout, kCFRunLoopDefaultMode, &reply) != kCFMessagePortSuccess)
    return nullptr;
  return reply;
}

// Sleeps for seconds, waking early when the worker is being ended.
void pause(WorkerState& state, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!endRequested(state) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void reportLastFetch(WorkerState& state, CFDataRef payload) {
  bool succeeded = state.lastFetch == WorkerState::LastFetch::Succeeded;
  sendToMain(state, succeeded ? kPrinterStockFetchDoneMessage : kPrinterStockFetchFailedMessage, payload);
}

void fetch(WorkerState& state, CFDataRef payload) {
  CFDataRef reply = askMain(state, kPrinterStockCopyHostMessage);
  CFStringRef host = newStringFromData(reply);
  if (reply) CFRelease(reply);
  if (endRequested(state)) {
    if (host) CFRelease(host);
    return;
  }
  OSStatus status = paramErr;
  if (host) {
    PrinterStockFetchProc proc = theFetch.load();
    if (!proc) proc = RetrievePrinterStockLibrary;
    status = proc(host, state.shared->port, &state.shared->cancel);
    CFRelease(host);
  } else {
    std::fprintf(stderr, "ServerThreadEntryPoint: the printer's address did not arrive; no fetch\n");
  }
  if (endRequested(state)) return;
  state.lastFetch = status == noErr ? WorkerState::LastFetch::Succeeded : WorkerState::LastFetch::Failed;
  sendToMain(state, status == noErr ? kPrinterStockFetchDoneMessage : kPrinterStockFetchFailedMessage, payload);
}

void reportStatus(WorkerState& state, CFDataRef payload) {
  CFDataRef reply = askMain(state, kPrinterStockCopyStatusMessage);
  if (endRequested(state)) {
    if (reply) CFRelease(reply);
    return;
  }
  if (reply && CFDataGetLength(reply) == static_cast<CFIndex>(sizeof(SInt32))) {
    SInt32 status;
    std::memcpy(&status, CFDataGetBytePtr(reply), sizeof status);
    sendToMain(state, status == kPrinterStockFetchDone ? kPrinterStockFetchDoneMessage
                                                       : kPrinterStockFetchFailedMessage,
               payload);
  } else {
    // No status came: what this worker knows of its own fetches answers.
    reportLastFetch(state, payload);
  }
  if (reply) CFRelease(reply);
}

void endWorker(WorkerState& state) {
  state.ended = true;
  CFRunLoopStop(CFRunLoopGetCurrent());
}

}  // namespace

// ---- Window identities -------------------------------------------------------------

CFDataRef CreatePrinterStockWindowPayload(WindowRef window) {
  if (!window || !IsValidWindowPtr(window)) return nullptr;
  UInt64 token = 0;
  if (GetWindowProperty(window, kIdentityCreator, kIdentityTag, sizeof token, nullptr, &token) != noErr ||
      token == 0) {
    token = theNextToken++;
    if (SetWindowProperty(window, kIdentityCreator, kIdentityTag, sizeof token, &token) != noErr) return nullptr;
  }
  PrinterStockWindowIdentity identity{reinterpret_cast<uintptr_t>(window), token};
  return CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(&identity), sizeof identity);
}

WindowRef PrinterStockWindowFromPayload(CFDataRef payload) {
  if (!payload || CFDataGetLength(payload) != static_cast<CFIndex>(sizeof(PrinterStockWindowIdentity)))
    return nullptr;
  PrinterStockWindowIdentity identity;
  std::memcpy(&identity, CFDataGetBytePtr(payload), sizeof identity);
  auto window = reinterpret_cast<WindowRef>(static_cast<uintptr_t>(identity.window));
  if (!window || !IsValidWindowPtr(window)) return nullptr;
  UInt64 token = 0;
  if (GetWindowProperty(window, kIdentityCreator, kIdentityTag, sizeof token, nullptr, &token) != noErr ||
      token != identity.token)
    return nullptr;
  return window;
}

// ---- Start and end ------------------------------------------------------------------

OSStatus MySpawnThread(CFBundleRef bundle, CFStringRef host, SInt32 port, WindowRef window) {
  if (!host) return paramErr;
  if (params.task) MyRemoveThread();
  clearParams();
  // A list fetched for an earlier worker and never taken is not this
  // printer's.
  DiscardFetchedPrinterStockList();

  auto shared = std::make_shared<WorkerShared>();
  shared->port = port;
  CFStringRef bundleID = bundle ? CFBundleGetIdentifier(bundle) : nullptr;
  CFStringRef mainUUID = newUUIDString(), workerUUID = newUUIDString();
  if (!mainUUID || !workerUUID) {
    if (mainUUID) CFRelease(mainUUID);
    if (workerUUID) CFRelease(workerUUID);
    return memFullErr;
  }
  shared->mainPortName =
      CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@.MainThread-%d-%@"),
                               bundleID ? bundleID : CFSTR("com.orvel.print.pde"),
                               static_cast<int>(reinterpret_cast<uintptr_t>(MPCurrentTaskID())), mainUUID);
  shared->workerPortName =
      CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("com.orvel.print.pde.Thread-%@"), workerUUID);
  CFRelease(mainUUID);
  CFRelease(workerUUID);
  if (!shared->mainPortName || !shared->workerPortName) return memFullErr;

  params.host = static_cast<CFStringRef>(CFRetain(host));
  params.window = window;
  params.windowPayload = CreatePrinterStockWindowPayload(window);
  CFMessagePortContext context = {0, &params, nullptr, nullptr, nullptr};
  Boolean shouldFree = false;
  params.mainPort = CFMessagePortCreateLocal(kCFAllocatorDefault, shared->mainPortName, MainThreadResponseHandler,
                                             &context, &shouldFree);
  params.mainSource =
      params.mainPort ? CFMessagePortCreateRunLoopSource(kCFAllocatorDefault, params.mainPort, 0) : nullptr;
  if (!params.mainSource) {
    std::fprintf(stderr, "MySpawnThread: the main thread's port cannot be made\n");
    clearParams();
    return memFullErr;
  }
  CFRunLoopAddSource(CFRunLoopGetCurrent(), params.mainSource, kCFRunLoopDefaultMode);

  auto* start = new (std::nothrow) WorkerStart{shared};
  if (!start) {
    clearParams();
    return memFullErr;
  }
  MPTaskID task = nullptr;
  // The default stack: the network and name-resolution calls need more than
  // a small one.
  OSStatus status = MPCreateTask(ServerThreadEntryPoint, start, 0, nullptr, nullptr, nullptr, 0, &task);
  if (status != noErr) {
    delete start;
    clearParams();
    return status;
  }
  params.task = task;
  params.shared = shared;
  return noErr;
}

MPTaskID PrinterStockWorkerTask() { return params.task; }

OSStatus MyRemoveThread(MPTaskID task) {
  if (!params.task) return noErr;
  if (task && task != params.task) return noErr;
  std::shared_ptr<WorkerShared> shared = params.shared;
  shared->endRequested.store(true);
  std::atomic_ref<int>(shared->cancel).store(1);
  // Nothing the worker still sends is to arrive, and a reply it waits for
  // is refused at once.
  closeMainPort();
  // A worker that has its port gets 201; one that has not yet made it sees
  // the request once it has and ends before it introduces itself.
  if (CFMessagePortRef worker = CFMessagePortCreateRemote(kCFAllocatorDefault, shared->workerPortName)) {
    CFMessagePortSendRequest(worker, kPrinterStockEndWorkerMessage, nullptr, kPrinterStockSendTimeout, 0, nullptr,
                             nullptr);
    CFRelease(worker);
  }
  OSStatus status = noErr;
  if (!PlatformWaitForTask(params.task, kPrinterStockWorkerEndTimeout)) {
    std::fprintf(stderr, "MyRemoveThread: the printer paper-list task did not end within %g s\n",
                 kPrinterStockWorkerEndTimeout);
    status = kMPTimeoutErr;
  }
  clearParams();
  return status;
}

OSStatus SendMessageToThread(SInt32 msgid, CFDataRef data) {
  // The worker ends only with the pane (MyRemoveThread): a dialog that stops
  // showing a fetch leaves the worker serving the next request.
  if (msgid == kPrinterStockEndWorkerMessage) return noErr;
  if (gMessagePort)
    CFMessagePortSendRequest(gMessagePort, msgid, data, kPrinterStockSendTimeout, 0, nullptr, nullptr);
  return noErr;
}

void SetPrinterStockFetchProc(PrinterStockFetchProc fetch) { theFetch.store(fetch); }

void SetPrinterStockMessageObserver(PrinterStockMessageObserver observer) { theObserver.store(observer); }

// ---- The task -----------------------------------------------------------------------

OSStatus ServerThreadEntryPoint(void* parameter) {
  std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
  if (!start || !start->shared) return paramErr;
  WorkerState state;
  state.shared = start->shared;
  start.reset();

  state.mainRemote = CFMessagePortCreateRemote(kCFAllocatorDefault, state.shared->mainPortName);
  if (!state.mainRemote) return noErr;
  CFMessagePortContext context = {0, &state, nullptr, nullptr, nullptr};
  Boolean shouldFree = false;
  CFMessagePortRef port = CFMessagePortCreateLocal(kCFAllocatorDefault, state.shared->workerPortName,
                                                   ProcessClientRequest, &context, &shouldFree);
  CFRunLoopSourceRef source = port ? CFMessagePortCreateRunLoopSource(kCFAllocatorDefault, port, 0) : nullptr;
  if (source) {
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    // Asked to end before its port existed: it never introduces itself.
    if (!endRequested(state)) {
      CFDataRef name = newUTF8Data(state.shared->workerPortName);
      sendToMain(state, kPrinterStockWorkerReadyMessage, name);
      if (name) CFRelease(name);
      while (!state.ended && !endRequested(state)) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0e10, false);
    }
    CFRunLoopSourceInvalidate(source);
    CFRelease(source);
  }
  if (port) {
    CFMessagePortInvalidate(port);
    CFRelease(port);
  }
  CFRelease(state.mainRemote);
  return noErr;
}

// ---- The two port callbacks ----------------------------------------------------------

CFDataRef MainThreadResponseHandler(CFMessagePortRef, SInt32 msgid, CFDataRef data, void*) {
  observe(msgid, data);
  switch (msgid) {
    case kPrinterStockWorkerReadyMessage:
      workerIntroduced(data);
      return nullptr;
    case kPrinterStockCopyHostMessage:
      return newUTF8Data(params.host);
    case kPrinterStockFetchFailedMessage:
      gPrinterStockBiDiStatus = kPrinterStockFetchFailed;
      notifyWindow(kEventPrinterStockFetchFinished, data);
      return nullptr;
    case kPrinterStockFetchDoneMessage:
      AdoptFetchedPrinterStockList();
      gPrinterStockBiDiStatus = kPrinterStockFetchDone;
      notifyWindow(kEventPrinterStockFetchFinished, data);
      return nullptr;
    case kPrinterStockCopyStatusMessage: {
      SInt32 status = gPrinterStockBiDiStatus;
      CFDataRef reply = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(&status), sizeof status);
      notifyWindow(kEventPrinterStockNoticeAnswered, nullptr);
      return reply;
    }
    case kPrinterStockNoticeMessage:
      notifyWindow(kEventPrinterStockNoticeAnswered, data);
      return nullptr;
    default:
      return nullptr;
  }
}

CFDataRef ProcessClientRequest(CFMessagePortRef, SInt32 msgid, CFDataRef data, void* info) {
  auto* state = static_cast<WorkerState*>(info);
  if (!state || state->ended) return nullptr;
  observe(msgid, data);
  switch (msgid) {
    case kPrinterStockFetchMessage:
      fetch(*state, data);
      break;
    case kPrinterStockEndWorkerMessage:
      endWorker(*state);
      break;
    case kPrinterStockReportLaterMessage:
      pause(*state, kReportLaterDelay);
      reportLastFetch(*state, data);
      break;
    case kPrinterStockReportStatusMessage:
      reportStatus(*state, data);
      break;
    case kPrinterStockNoticeLaterMessage:
      pause(*state, kNoticeLaterDelay);
      sendToMain(*state, kPrinterStockNoticeMessage, data);
      break;
    default:
      break;
  }
  return nullptr;
}
