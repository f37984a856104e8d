// The main event queue: events posted from any thread, served on the main
// thread by the main run loop (the queue is a version 0 run-loop source in
// the common modes).
//
// Process-wide state: the main queue (mainQueue), made on first use.
#include <cstdio>
#include <deque>
#include <iterator>
#include <mutex>

#include "platform/cf/CFRunLoop.h"
#include "platform/ui/EventImpl.h"

// Holds posted events in descending priority order and hands them to the dispatcher on the main
// run loop. post takes a reference under the mutex and signals the source; the run loop then calls
// performQueue, and serve pops events one at a time and dispatches them with the mutex released,
// so handlers may post, remove or flush. The C functions at the end check their arguments and
// forward to the one queue.
struct OpaqueEventQueueRef {
  struct Entry {
    EventPriority priority;
    EventRef event;  // retained by the queue
  };

  OpaqueEventQueueRef();
  OSStatus post(EventRef event, EventPriority priority);
  bool remove(EventRef event);
  bool contains(EventRef event);
  size_t count();
  void flush();
  void serve();

  std::mutex mutex;
  std::deque<Entry> entries;
  CFRunLoopSourceRef source = nullptr;
};

namespace {

void performQueue(void* info) { static_cast<OpaqueEventQueueRef*>(info)->serve(); }

OpaqueEventQueueRef& mainQueue() {
  // The first use may come from a posting thread: initialisation of a local static is thread-safe,
  // and the source goes to the main run loop whichever thread gets here first.
  static OpaqueEventQueueRef queue;
  return queue;
}

}  // namespace

OpaqueEventQueueRef::OpaqueEventQueueRef() {
  CFRunLoopSourceContext context = {};
  context.version = 0;
  context.info = this;
  context.perform = performQueue;
  source = CFRunLoopSourceCreate(nullptr, 0, &context);
  if (source) {
    CFRunLoopAddSource(CFRunLoopGetMain(), source, kCFRunLoopCommonModes);
  } else {
    std::fprintf(stderr, "ui: the main event queue could not make its run-loop source\n");
  }
}

// An event can be queued once at a time. The search for its place runs from the back: with
// priorities 2, 1, 0 queued, a new 1 passes the 0, stops at the equal 1 and gives 2, 1, new 1, 0.
OSStatus OpaqueEventQueueRef::post(EventRef event, EventPriority priority) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (const Entry& e : entries)
      if (e.event == event) return eventAlreadyPostedErr;
    RetainEvent(event);
    // Higher priorities go before lower ones; the same priority keeps the
    // posting order.
    auto it = entries.end();
    while (it != entries.begin() && std::prev(it)->priority < priority) --it;
    entries.insert(it, Entry{priority, event});
  }
  if (source) {
    CFRunLoopSourceSignal(source);
    // Signalling only marks the source as ready; a sleeping run loop must also be woken or the
    // event would wait for some other activity.
    CFRunLoopWakeUp(CFRunLoopGetMain());
  }
  return noErr;
}

bool OpaqueEventQueueRef::remove(EventRef event) {
  EventRef found = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->event == event) {
        found = it->event;
        entries.erase(it);
        break;
      }
    }
  }
  // Released after the lock is dropped, because the last release destroys the event and releases
  // the objects in its parameters. From here on the pointer only tells whether something was
  // found.
  if (found) ReleaseEvent(found);
  return found != nullptr;
}

bool OpaqueEventQueueRef::contains(EventRef event) {
  std::lock_guard<std::mutex> lock(mutex);
  for (const Entry& e : entries)
    if (e.event == event) return true;
  return false;
}

size_t OpaqueEventQueueRef::count() {
  std::lock_guard<std::mutex> lock(mutex);
  return entries.size();
}

void OpaqueEventQueueRef::flush() {
  std::deque<Entry> gone;
  {
    std::lock_guard<std::mutex> lock(mutex);
    gone.swap(entries);
  }
  for (const Entry& e : gone) ReleaseEvent(e.event);
}

// Sends the events that were queued when serving began; events posted by
// their handlers wait for the next pass.
void OpaqueEventQueueRef::serve() {
  // The budget bounds one pass. With 3 events queued and a handler that posts another, 3 are
  // served and the one left over is signalled for below, so a handler that keeps posting cannot
  // hold up the run loop.
  size_t budget = count();
  while (budget-- > 0) {
    EventRef event = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // A handler may have removed or flushed events since they were counted.
      if (entries.empty()) break;
      event = entries.front().event;
      entries.pop_front();
    }
    EventTargetRef target = nullptr;
    EventTargetRef posted = nullptr;
    // A post target that is no longer registered, or has retired since the posting, gives way to
    // the user focus target.
    if (ui::readParam(event, kEventParamPostTarget, typeEventTargetRef, &posted) && ui::targetIsLive(posted))
      target = posted;
    if (!target) target = GetUserFocusEventTarget();
    ui::dispatchEvent(event, target);
    // This is the reference post took; it kept the event alive while it was queued and dispatched.
    ReleaseEvent(event);
  }
  // The run loop clears the signal before it calls serve, so events still queued need a new one.
  if (count() > 0 && source) CFRunLoopSourceSignal(source);
}

extern "C" {

EventQueueRef GetMainEventQueue(void) { return &mainQueue(); }

EventQueueRef GetCurrentEventQueue(void) { return &mainQueue(); }

OSStatus PostEventToQueue(EventQueueRef inQueue, EventRef inEvent, EventPriority inPriority) {
  if (inQueue != &mainQueue() || !ui::eventIsValid(inEvent)) return paramErr;
  if (inPriority < kEventPriorityLow || inPriority > kEventPriorityHigh) return paramErr;
  return inQueue->post(inEvent, inPriority);
}

OSStatus RemoveEventFromQueue(EventQueueRef inQueue, EventRef inEvent) {
  if (inQueue != &mainQueue() || !ui::eventIsValid(inEvent)) return paramErr;
  if (inQueue->remove(inEvent)) return noErr;
  return eventNotInQueueErr;
}

Boolean IsEventInQueue(EventQueueRef inQueue, EventRef inEvent) {
  if (inQueue != &mainQueue() || !inEvent) return false;
  return inQueue->contains(inEvent);
}

ItemCount GetNumEventsInQueue(EventQueueRef inQueue) {
  if (inQueue != &mainQueue()) return 0;
  return inQueue->count();
}

OSStatus FlushEventQueue(EventQueueRef inQueue) {
  if (inQueue != &mainQueue()) return paramErr;
  inQueue->flush();
  return noErr;
}

}  // extern "C"
