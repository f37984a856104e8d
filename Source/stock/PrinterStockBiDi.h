// The worker task that fetches the printer's paper list, and the messages
// it and the main thread exchange.
//
// The shell's first Open of a pane starts the task (MySpawnThread) with the
// host and port it parsed from the printer's device URI and the print
// dialog's window; its Close ends it (MyRemoveThread). The task and the main
// thread talk only through two message ports: the main port, served on the
// main run loop in the default mode (so a modal window's loop serves it
// too), and the worker's port, served on the task's own run loop one
// message at a time. Every send has a send time-out of 0.1 s; a synchronous
// request (202, 207) waits at most 2 s for its reply.
//
// Messages (ids of the message ports):
//   100 worker -> main  the worker's port name (UTF-8): the main thread opens
//                       gMessagePort, sets the status to 2 and sends 200
//   200 main -> worker  fetch (payload: optional window identity): 202, the
//                       IPP request, then 203 or 204 with the payload echoed
//   201 main -> worker  end the task; sent only by MyRemoveThread
//                       (SendMessageToThread drops it: the named-paper
//                       dialog stops showing a fetch, the worker stays)
//   202 worker -> main  synchronous; reply: the host, UTF-8 bytes
//   203 worker -> main  a fetch failed (payload echoed): status 1, 'VbdC'
//   204 worker -> main  a fetch succeeded (payload echoed): the fetched list
//                       is taken over, status 3, 'VbdC'
//   205 main -> worker  after 2 s, report the last fetch of this worker:
//                       204 when it succeeded, 203 otherwise
//   206 main -> worker  report the status: 207, then 204 when it is 3,
//                       203 otherwise
//   207 worker -> main  synchronous; reply: the status, 4-byte SInt32; also
//                       'VBpC' to the print dialog's window
//   208 main -> worker  after 1 s, send 209 (payload echoed)
//   209 worker -> main  'VBpC' to the window of the payload
// The worker ignores every other id it receives; the main thread answers
// ids it does not list with no reply.
//
// A window payload is a window identity (PrinterStockWindowIdentity): the
// main thread posts an answer only to a window that still exists and is
// the one the identity was made for; an answer for a window that is gone is
// dropped (the status word is still set). Without a payload the answer goes
// to the print dialog's window, again only while it exists.
//
// Time limits of the fetch itself (RetrievePrinterStockLibrary): see
// PrinterStockFetch.h.
//
// Process-wide state (main thread only), owned by PrinterStockBiDi.cpp:
//   gMessagePort  the worker's port as seen from the main thread; NULL until
//                 a worker introduced itself (100); later messages to a
//                 worker that ended fail silently
//   params        the running worker: host, port, the print dialog's
//                 window, the main port and the task (see the .cpp)
// gPrinterStockBiDiStatus and gPrinterStockListParams are in
// PrinterPaperList.h.
#pragma once

#include "platform/cf.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "stock/PrinterPaperList.h"

// Message ids.
enum : SInt32 {
  kPrinterStockWorkerReadyMessage = 100,
  kPrinterStockFetchMessage = 200,
  kPrinterStockEndWorkerMessage = 201,
  kPrinterStockCopyHostMessage = 202,
  kPrinterStockFetchFailedMessage = 203,
  kPrinterStockFetchDoneMessage = 204,
  kPrinterStockReportLaterMessage = 205,
  kPrinterStockReportStatusMessage = 206,
  kPrinterStockCopyStatusMessage = 207,
  kPrinterStockNoticeLaterMessage = 208,
  kPrinterStockNoticeMessage = 209,
};

// Events of class 'VPDE', without parameters, sent on the main thread.
enum : UInt32 {
  kEventClassPrinterStock = 'VPDE',
  // A fetch ended (status 1 or 3).
  kEventPrinterStockFetchFinished = 'VbdC',
  // A status query (207) or a delayed notice (209) was answered.
  kEventPrinterStockNoticeAnswered = 'VBpC',
};

// Time limits of the protocol, in seconds.
constexpr CFTimeInterval kPrinterStockSendTimeout = 0.1;
constexpr CFTimeInterval kPrinterStockReplyTimeout = 2.0;
// How long MyRemoveThread waits for the task to end.
constexpr double kPrinterStockWorkerEndTimeout = 5.0;

// The payload naming a window: the window reference and a token the window
// keeps as its property ('VPDE', 'bdWi'), so that a window made later at the
// same address is not taken for it. 16 bytes, host byte order.
struct PrinterStockWindowIdentity {
  UInt64 window;
  UInt64 token;
};
// A new payload naming window (the caller releases it); NULL for a window
// that does not exist.
CFDataRef CreatePrinterStockWindowPayload(WindowRef window);
// The window a payload names, while it exists; NULL for a window that is
// gone, a payload of another size, or NULL.
WindowRef PrinterStockWindowFromPayload(CFDataRef payload);

// Starts the worker task for the printer at host (retained) and port (the
// default IPP port when 0), announcing to window. A worker that is still
// running is ended first (one worker per process). Answers the status of
// creating the task; the status word then stays as it was.
OSStatus MySpawnThread(CFBundleRef bundle, CFStringRef host, SInt32 port, WindowRef window);
// Ends the worker, whether or not it has introduced itself yet, and waits
// for it (at most kPrinterStockWorkerEndTimeout): a fetch in progress is
// abandoned. Afterwards nothing of the task runs, and no message of it
// arrives. With task not NULL only the worker of that task is ended (a
// pane ends its own worker, not a later pane's). Answers 0, or
// kMPTimeoutErr (with a line on standard error) when the task did not end
// in time. Does nothing when no worker runs.
OSStatus MyRemoveThread(MPTaskID task = nullptr);
// The running worker's task, NULL when none runs.
MPTaskID PrinterStockWorkerTask();
// Sends msgid one-way with data (may be NULL) to the worker once it has
// introduced itself; nothing otherwise. 201 is not sent (see above).
// Answers 0.
OSStatus SendMessageToThread(SInt32 msgid, CFDataRef data);

// The task's entry; parameter is the start record MySpawnThread made (the
// task frees it).
OSStatus ServerThreadEntryPoint(void* parameter);
// The callbacks of the main port and the worker's port.
CFDataRef MainThreadResponseHandler(CFMessagePortRef port, SInt32 msgid, CFDataRef data, void* info);
CFDataRef ProcessClientRequest(CFMessagePortRef port, SInt32 msgid, CFDataRef data, void* info);

// The fetch the worker runs for 200: RetrievePrinterStockLibrary unless a
// test put another in its place (NULL puts it back). *cancel becomes
// non-zero when the worker is being ended; the fetch gives up soon after.
typedef OSStatus (*PrinterStockFetchProc)(CFStringRef host, SInt32 port, int* cancel);
void SetPrinterStockFetchProc(PrinterStockFetchProc fetch);

// Told of every message either port callback receives, on the thread that
// serves it, before it is acted on (a trace of the protocol); NULL removes
// it. Set it while no worker runs.
typedef void (*PrinterStockMessageObserver)(SInt32 msgid, CFDataRef data);
void SetPrinterStockMessageObserver(PrinterStockMessageObserver observer);

extern CFMessagePortRef gMessagePort;
