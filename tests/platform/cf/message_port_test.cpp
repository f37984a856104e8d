// Message ports: requests and replies between a worker thread and this one,
// order, copies of payloads, time-outs, invalidation, names, and requests
// served on the sender's own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cf.h"
#include "support/cf_test_support.h"

namespace {

using testsupport::InfoCounter;

using namespace std::chrono_literals;

// The caller owns the returned data. Tests release it themselves, while a handler hands it back as
// its reply and leaves the release to the port.
CFDataRef makeData(const std::string& bytes) {
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
}

std::string bytesOf(CFDataRef data) {
  // A missing reply turns into visible text, so a test can tell it from an empty payload, which
  // gives "".
  if (!data) return "(null)";
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), CFDataGetLength(data));
}

// A port name no other test uses.
std::string uniqueName(const char* what) {
  // One counter serves all values of `what`: the first two calls, with "worker" and "dup", would
  // give names ending in "worker.0" and "dup.1". It is atomic so that names can be made on several
  // threads.
  static std::atomic<int> counter{0};
  return std::string("test.messageport.") + what + "." + std::to_string(counter++);
}

// Keeps a port name both as a std::string and as the CFString made from it. The destructor gives
// up the one reference held in `ref`, so copying is deleted: a copy would release it a second
// time.
struct Name {
  explicit Name(const std::string& text) : text(text) {
    ref = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  }
  ~Name() { CFRelease(ref); }
  Name(const Name&) = delete;
  Name& operator=(const Name&) = delete;
  std::string text;
  CFStringRef ref;
};

// A condition the test opens; waits are bounded so that nothing hangs.
class Gate {
 public:
  // The flag changes under the lock, so a waiter cannot check it, miss the notification and then
  // sleep. A gate is never closed again: once open, later calls of pass() return at once.
  void open() {
    std::lock_guard<std::mutex> lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  // Called by a callout: reports that it arrived, then waits for open().
  void pass() {
    std::unique_lock<std::mutex> lock(m_);
    arrived_ = true;
    // Both directions share one condition variable, so everybody is woken and each waiter checks
    // its own flag.
    cv_.notify_all();
    // The wait gives up the lock, which lets open() and isOpen() in. After ten seconds the callout
    // simply goes on, without telling anyone that the gate stayed shut.
    cv_.wait_for(lock, 10s, [this] { return open_; });
  }
  // False means that no callout arrived within ten seconds. An arrival is remembered, so it does
  // not matter whether it comes before or after this call.
  bool waitArrived() {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, 10s, [this] { return arrived_; });
  }
  bool isOpen() {
    std::lock_guard<std::mutex> lock(m_);
    return open_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
  bool arrived_ = false;
};

using Handler = std::function<CFDataRef(CFMessagePortRef local, SInt32 msgid, CFDataRef data)>;

// Bridges the C callback to a std::function. The context's info must point to a Handler that
// outlives the port's last callout. Some tests below create ports with null or other info; that
// works because they never let such a port serve a message.
CFDataRef callHandler(CFMessagePortRef local, SInt32 msgid, CFDataRef data, void* info) {
  return (*static_cast<Handler*>(info))(local, msgid, data);
}

// A worker thread with its own run loop and a local port served on it.
class Worker {
 public:
  // Returns once the worker has published its port and scheduled the source, so remote() can find
  // the name straight away. Waiting on the future also makes the plain fields loop_, port_ and
  // id_, written by the worker, visible to this thread.
  explicit Worker(Handler handler) : name_(uniqueName("worker")), handler_(std::move(handler)) {
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    // Started in the body, not in the initializer list, because thread_ is declared before quit_,
    // loop_, port_ and id_. Their initial values are thus in place before run() writes to them.
    thread_ = std::thread([this, &ready] { run(ready); });
    EXPECT_EQ(started.wait_for(10s), std::future_status::ready);
  }
  ~Worker() { stop(); }

  void stop() {
    // Makes a second call harmless: some tests stop the worker themselves, and the destructor then
    // calls this again.
    if (!thread_.joinable()) return;
    // Set before the run loop is stopped, so that the worker sees it when the stop makes its
    // current run return.
    quit_ = true;
    CFRunLoopStop(loop_);
    // After the join no callout can still be running, so what the handler recorded can be read
    // without a lock.
    thread_.join();
  }

  // A new remote port to the worker's port; the caller releases it.
  CFMessagePortRef remote() const { return CFMessagePortCreateRemote(nullptr, name_.ref); }
  // Borrowed, not retained for the caller. The worker releases the port when its thread ends, so
  // this must not be used after stop().
  CFMessagePortRef port() const { return port_; }
  std::thread::id id() const { return id_; }
  const Name& name() const { return name_; }

 private:
  void run(std::promise<void>& ready) {
    loop_ = CFRunLoopGetCurrent();
    id_ = std::this_thread::get_id();
    // With no retain and release functions the port merely keeps the address of handler_. That
    // member outlives the thread, because the destructor joins before the members are destroyed.
    CFMessagePortContext ctx = {0, &handler_, nullptr, nullptr, nullptr};
    // Starts as true so that the check below proves creation wrote false, meaning the port has
    // taken the info into use.
    Boolean shouldFree = true;
    port_ = CFMessagePortCreateLocal(nullptr, name_.ref, &callHandler, &ctx, &shouldFree);
    EXPECT_FALSE(shouldFree);
    CFRunLoopSourceRef source = CFMessagePortCreateRunLoopSource(nullptr, port_, 0);
    CFRunLoopAddSource(loop_, source, kCFRunLoopDefaultMode);
    // The run loop holds its own reference to the source, so this one is no longer needed.
    CFRelease(source);
    // Comes last, after the port can be found and served. The promise lives on the constructor's
    // stack, so it must not be touched after this.
    ready.set_value();
    // A stop that falls between two runs is not seen by the next one. The half-second limit on
    // each run bounds the delay until quit_ is checked again.
    while (!quit_) {
      // Finished: the port was invalidated and its source is gone.
      if (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, false) == kCFRunLoopRunFinished)
        std::this_thread::sleep_for(5ms);
    }
    // A test or callout may have invalidated the port already; repeating it does no harm. The
    // release then gives up the reference from creation.
    CFMessagePortInvalidate(port_);
    CFRelease(port_);
  }

  Name name_;
  Handler handler_;
  std::thread thread_;
  std::atomic<bool> quit_{false};
  CFRunLoopRef loop_ = nullptr;
  CFMessagePortRef port_ = nullptr;
  std::thread::id id_;
};

SInt32 request(CFMessagePortRef remote, SInt32 msgid, const std::string& payload, std::string* reply,
               CFTimeInterval timeout = 10.0) {
  CFDataRef data = makeData(payload);
  CFDataRef answer = nullptr;
  // Passing a run loop mode is what makes the call wait for a reply. The 0.1 limits the sending
  // and `timeout` the wait for the answer.
  SInt32 status = CFMessagePortSendRequest(remote, msgid, data, 0.1, timeout, kCFRunLoopDefaultMode, &answer);
  CFRelease(data);
  // Written whatever the status is, so after a failed request the caller finds "(null)" and not
  // its old text.
  if (reply) *reply = bytesOf(answer);
  if (answer) CFRelease(answer);
  return status;
}

SInt32 sendOneWay(CFMessagePortRef remote, SInt32 msgid, CFDataRef data = nullptr) {
  // Without a reply mode the call returns once the message is queued, so the receive time-out of 0
  // plays no part.
  return CFMessagePortSendRequest(remote, msgid, data, 0.1, 0, nullptr, nullptr);
}

TEST(MessagePortThreads, RepliesMatchRequestsAndAreMadeOnTheWorker) {
  std::mutex m;
  std::vector<std::thread::id> threads;
  Worker worker([&](CFMessagePortRef, SInt32 msgid, CFDataRef data) {
    std::lock_guard<std::mutex> lock(m);
    threads.push_back(std::this_thread::get_id());
    // The reply holds both the id and the payload, so a reply given to the wrong request would
    // show: id 200 must yield "200:payload200".
    return makeData(std::to_string(msgid) + ":" + bytesOf(data));
  });
  CFMessagePortRef remote = worker.remote();
  ASSERT_NE(remote, nullptr);
  EXPECT_TRUE(CFMessagePortIsRemote(remote));
  for (int i = 200; i < 210; ++i) {
    std::string reply;
    EXPECT_EQ(request(remote, i, "payload" + std::to_string(i), &reply), kCFMessagePortSuccess);
    EXPECT_EQ(reply, std::to_string(i) + ":payload" + std::to_string(i));
  }
  // Joins the worker first, so `threads` is complete and can be read without the mutex. The id is
  // stored in the worker and stays readable after the join.
  worker.stop();
  ASSERT_EQ(threads.size(), 10u);
  for (auto id : threads) EXPECT_EQ(id, worker.id());
  CFRelease(remote);
}

TEST(MessagePortThreads, MixedOneWayAndWaitingMessagesKeepTheirOrder) {
  std::mutex m;
  std::vector<SInt32> seen;
  Worker worker([&](CFMessagePortRef, SInt32 msgid, CFDataRef) {
    std::lock_guard<std::mutex> lock(m);
    seen.push_back(msgid);
    return makeData(std::to_string(msgid));
  });
  CFMessagePortRef remote = worker.remote();
  ASSERT_NE(remote, nullptr);
  std::vector<SInt32> expected;
  for (SInt32 i = 0; i < 100; ++i) {
    expected.push_back(i);
    // Ids 0, 3, 6 up to 99 wait for a reply, 34 in all, and the other 66 are one-way. From 3 on,
    // each waiting request comes behind two queued messages and must not overtake them.
    if (i % 3 == 0) {
      std::string reply;
      EXPECT_EQ(request(remote, i, "", &reply), kCFMessagePortSuccess);
      EXPECT_EQ(reply, std::to_string(i));
    } else {
      EXPECT_EQ(sendOneWay(remote, i), kCFMessagePortSuccess);
    }
  }
  EXPECT_EQ(request(remote, 1000, "", nullptr), kCFMessagePortSuccess);  // everything before it is served
  expected.push_back(1000);
  // The worker is still running here, so the list is compared under the lock its handler uses.
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(seen, expected);
  CFRelease(remote);
}

TEST(MessagePortThreads, PayloadsAreCopiedBothWays) {
  Gate gate;
  std::string received;
  CFDataRef keptReply = makeData("reply");
  // Each id has its own part: 1 blocks the worker, 2 records its payload, 3 replies with data the
  // test also keeps, and 4 gets no reply data. The return type is spelled out because the branches
  // return both a CFDataRef and nullptr.
  Worker worker([&](CFMessagePortRef, SInt32 msgid, CFDataRef data) -> CFDataRef {
    if (msgid == 1) gate.pass();
    if (msgid == 2) received = bytesOf(data);
    // The extra reference is for the port to release. The test's own reference stays, so the count
    // can be checked at the end.
    if (msgid == 3) return static_cast<CFDataRef>(CFRetain(keptReply));
    return nullptr;
  });
  CFMessagePortRef remote = worker.remote();
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(sendOneWay(remote, 1), kCFMessagePortSuccess);
  // Once message 1 has arrived, the worker is stuck in its callout, so message 2 is sure to stay
  // queued while its bytes are changed.
  ASSERT_TRUE(gate.waitArrived());
  // Message 2 waits in the queue while the sender changes its bytes.
  CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
  CFDataAppendBytes(data, reinterpret_cast<const UInt8*>("before"), 6);
  EXPECT_EQ(sendOneWay(remote, 2, data), kCFMessagePortSuccess);
  // The sender's buffer now reads "Xefore". A port that shared it with the queue would deliver
  // that text and not "before".
  CFDataGetMutableBytePtr(data)[0] = 'X';
  gate.open();

  CFDataRef answer = nullptr;
  EXPECT_EQ(CFMessagePortSendRequest(remote, 3, nullptr, 0.1, 10.0, kCFRunLoopDefaultMode, &answer),
            kCFMessagePortSuccess);
  // Equal bytes in a different object show that the sender gets a copy of the reply.
  EXPECT_NE(answer, keptReply);
  EXPECT_EQ(bytesOf(answer), "reply");
  // The reply to message 3 can reach this thread before the worker has released the callout's
  // data. Message 4 is served after that, so the retain count checked below has settled.
  EXPECT_EQ(request(remote, 4, "", nullptr), kCFMessagePortSuccess);  // message 3 is finished with
  EXPECT_EQ(received, "before");
  EXPECT_EQ(CFGetRetainCount(keptReply), 1);  // the port released the callout's reply
  if (answer) CFRelease(answer);
  CFRelease(data);
  CFRelease(keptReply);
  CFRelease(remote);
}

TEST(MessagePortThreads, SlowCalloutGivesReceiveTimeoutAndItsLateReplyIsDropped) {
  Gate gate;
  Worker worker([&](CFMessagePortRef, SInt32 msgid, CFDataRef) {
    if (msgid == 7) gate.pass();
    return makeData("late reply of " + std::to_string(msgid));
  });
  CFMessagePortRef remote = worker.remote();
  ASSERT_NE(remote, nullptr);
  std::string reply = "untouched";
  // The worker sits at the closed gate and cannot answer, so the 0.03 seconds run out however fast
  // the machine is.
  EXPECT_EQ(request(remote, 7, "", &reply, 0.03), kCFMessagePortReceiveTimeout);
  // No answer was stored, and the helper replaced the old text with "(null)".
  EXPECT_EQ(reply, "(null)");
  // The sender has given up, yet its message is still delivered.
  EXPECT_TRUE(gate.waitArrived());
  gate.open();
  // The worker first finishes message 7, whose reply no longer has a waiter. This request must
  // receive the text for 8 and not that leftover.
  EXPECT_EQ(request(remote, 8, "", &reply), kCFMessagePortSuccess);
  EXPECT_EQ(reply, "late reply of 8");
  CFRelease(remote);
}

// How the port of a waiting sender becomes invalid.
enum class Invalidation { LocalFromAnotherThread, RemoteFromAnotherThread, CalloutInvalidatesItsPort };

struct WaitCase {
  // Also becomes the last part of the test's name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  Invalidation how;
};

class MessagePortWaiting : public testing::TestWithParam<WaitCase> {};

TEST_P(MessagePortWaiting, InvalidationWakesTheWaitingSender) {
  const Invalidation how = GetParam().how;
  Gate gate;
  Worker worker([&](CFMessagePortRef local, SInt32, CFDataRef) {
    // The callout still returns a reply after this, but the port is already invalid, so the sender
    // must get the error and not the data.
    if (how == Invalidation::CalloutInvalidatesItsPort) CFMessagePortInvalidate(local);
    else gate.pass();
    return makeData("reply");
  });
  CFMessagePortRef remote = worker.remote();
  ASSERT_NE(remote, nullptr);
  // The request waits on a thread of its own so that this one can invalidate the port. Its 20
  // seconds exceed the ten allowed below, so a plain time-out cannot pass for a wake-up.
  auto sender = std::async(std::launch::async, [remote] { return request(remote, 5, "", nullptr, 20.0); });
  if (how != Invalidation::CalloutInvalidatesItsPort) {
    // The callout's arrival proves that the request was sent before the port becomes invalid. That
    // is why the sender is told "became invalid" and not "is invalid".
    ASSERT_TRUE(gate.waitArrived());
    CFMessagePortInvalidate(how == Invalidation::LocalFromAnotherThread ? worker.port() : remote);
  }
  ASSERT_EQ(sender.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(gate.isOpen());  // woken by the invalidation, not by a reply
  EXPECT_EQ(sender.get(), kCFMessagePortBecameInvalidError);
  // The remote port ends up invalid in all three cases, even where the local port was the one
  // invalidated.
  EXPECT_FALSE(CFMessagePortIsValid(remote));
  // A send that starts after the invalidation gets a different status from the one that was
  // already waiting.
  EXPECT_EQ(sendOneWay(remote, 6), kCFMessagePortIsInvalid);
  // Lets go a callout still held at the gate; otherwise stop() would have to sit out the gate's
  // ten-second limit.
  gate.open();
  worker.stop();
  CFRelease(remote);
}

INSTANTIATE_TEST_SUITE_P(Ways, MessagePortWaiting,
                         testing::Values(WaitCase{"LocalFromAnotherThread", Invalidation::LocalFromAnotherThread},
                                         WaitCase{"RemoteFromAnotherThread", Invalidation::RemoteFromAnotherThread},
                                         WaitCase{"CalloutInvalidatesItsPort",
                                                  Invalidation::CalloutInvalidatesItsPort}),
                         [](const testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

// Global because the invalidation callback is a plain function pointer and its lambda cannot
// capture, atomic because the worker thread does the counting.
std::atomic<int> freedPortInvalidations{0};

TEST(MessagePortThreads, PortInARunLoopOutlivesItsCreatorUntilTheThreadEnds) {
  // The counter outlives the test, so a repeated run in the same process must start from zero.
  freedPortInvalidations = 0;
  Name name(uniqueName("released"));
  std::promise<CFRunLoopRef> ready;
  auto loopReady = ready.get_future();
  std::atomic<bool> quit{false};
  Handler handler = [](CFMessagePortRef, SInt32, CFDataRef) { return makeData("still here"); };
  std::thread t([&] {
    CFMessagePortContext ctx = {0, &handler, nullptr, nullptr, nullptr};
    CFMessagePortRef port = CFMessagePortCreateLocal(nullptr, name.ref, &callHandler, &ctx, nullptr);
    CFMessagePortSetInvalidationCallBack(port, [](CFMessagePortRef, void*) { ++freedPortInvalidations; });
    CFRunLoopSourceRef source = CFMessagePortCreateRunLoopSource(nullptr, port, 0);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    CFRelease(source);
    CFRelease(port);  // the run loop keeps it
    // Handed over after the source is in the loop, so the first request already finds someone to
    // serve it.
    ready.set_value(CFRunLoopGetCurrent());
    while (!quit) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, false);
  });
  ASSERT_EQ(loopReady.wait_for(10s), std::future_status::ready);
  CFRunLoopRef workerLoop = loopReady.get();
  CFMessagePortRef remote = CFMessagePortCreateRemote(nullptr, name.ref);
  EXPECT_NE(remote, nullptr);
  std::string reply;
  EXPECT_EQ(request(remote, 1, "", &reply), kCFMessagePortSuccess);
  EXPECT_EQ(reply, "still here");
  // The creator has given up its reference, yet the port has served a request and has not been
  // invalidated.
  EXPECT_EQ(freedPortInvalidations.load(), 0);
  quit = true;
  // The loop belongs to the thread and is borrowed here, so it is stopped before the join and not
  // used afterwards.
  CFRunLoopStop(workerLoop);
  t.join();
  // The thread's end freed the port: its name is free and the remote is dead.
  EXPECT_EQ(freedPortInvalidations.load(), 1);
  EXPECT_FALSE(CFMessagePortIsValid(remote));
  EXPECT_EQ(CFMessagePortCreateRemote(nullptr, name.ref), nullptr);
  EXPECT_EQ(sendOneWay(remote, 2), kCFMessagePortIsInvalid);
  if (remote) CFRelease(remote);
}

// ---- ports on this thread ----

// A local port on the current thread that records what it serves.
struct LocalPort {
  // With `schedule` false the port exists and has a name, but no run loop serves it. If the name
  // is taken, `port` stays null, which the tests check.
  explicit LocalPort(const std::string& portName, bool schedule) : name(portName) {
    // The handler captures `this`, and the context below stores the handler's address, so the
    // object must stay where it was built.
    handler = [this](CFMessagePortRef, SInt32 msgid, CFDataRef) {
      served.push_back(msgid);
      return makeData("re " + std::to_string(msgid));
    };
    CFMessagePortContext ctx = {0, &handler, nullptr, nullptr, nullptr};
    port = CFMessagePortCreateLocal(nullptr, name.ref, &callHandler, &ctx, nullptr);
    if (schedule && port) {
      CFRunLoopSourceRef source = CFMessagePortCreateRunLoopSource(nullptr, port, 0);
      CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
      CFRelease(source);
    }
  }
  ~LocalPort() {
    if (!port) return;
    // A run loop that holds the source can keep the port alive beyond the release. Invalidating
    // first makes sure no callout reaches the handler and the list once they are destroyed.
    CFMessagePortInvalidate(port);
    CFRelease(port);
  }
  Name name;
  Handler handler;
  CFMessagePortRef port = nullptr;
  std::vector<SInt32> served;
};

TEST(MessagePortSameThread, RequestIsServedInlineAfterTheMessagesBeforeIt) {
  LocalPort local(uniqueName("inline"), true);
  ASSERT_NE(local.port, nullptr);
  CFMessagePortRef remote = CFMessagePortCreateRemote(nullptr, local.name.ref);
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(sendOneWay(remote, 1), kCFMessagePortSuccess);
  EXPECT_EQ(sendOneWay(remote, 2), kCFMessagePortSuccess);
  EXPECT_TRUE(local.served.empty());  // one-way: queued, not served
  std::string reply;
  // The thread that waits is also the one that serves the port, so sleeping would block the
  // callout it waits for. The request instead serves the queue in place: 1, 2, then its own 3.
  EXPECT_EQ(request(remote, 3, "", &reply, 1.0), kCFMessagePortSuccess);
  EXPECT_EQ(reply, "re 3");
  EXPECT_EQ(local.served, (std::vector<SInt32>{1, 2, 3}));
  // What comes after is served by the run loop, as usual.
  EXPECT_EQ(sendOneWay(remote, 4), kCFMessagePortSuccess);
  // The last argument ends the run after one handled source, so this returns when message 4 is
  // served and does not last five seconds.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(local.served, (std::vector<SInt32>{1, 2, 3, 4}));
  CFRelease(remote);
}

TEST(MessagePortSameThread, PortNobodyServesGivesReceiveTimeout) {
  LocalPort local(uniqueName("unserved"), false);
  ASSERT_NE(local.port, nullptr);
  std::string reply;
  // Sent through the local port itself, without a remote. No source exists for it yet, so the
  // request is not served in place and times out.
  EXPECT_EQ(request(local.port, 1, "", &reply, 0.02), kCFMessagePortReceiveTimeout);
  // Served once a run loop takes the port; the late reply goes nowhere.
  CFRunLoopSourceRef source = CFMessagePortCreateRunLoopSource(nullptr, local.port, 0);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  // The time-out did not take message 1 out of the queue, so the first run still serves it.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(local.served, (std::vector<SInt32>{1}));
  CFRelease(source);
}

TEST(MessagePortSameThread, RunLoopServesOneMessagePerSourceHandled) {
  LocalPort local(uniqueName("oneeach"), true);
  ASSERT_NE(local.port, nullptr);
  for (SInt32 i = 0; i < 3; ++i) EXPECT_EQ(sendOneWay(local.port, i), kCFMessagePortSuccess);
  for (size_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true), kCFRunLoopRunHandledSource);
    // If one firing emptied the whole queue, the size would already be 3 after the first run.
    EXPECT_EQ(local.served.size(), i);
  }
  // With the queue empty the source must not fire again. The result is a time-out and not
  // "finished", because the source is still in the mode.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true), kCFRunLoopRunTimedOut);
}

// ---- names, validity, context ----

TEST(MessagePortNames, DuplicateLocalNameIsRefusedUntilTheFirstIsInvalidated) {
  LocalPort first(uniqueName("dup"), false);
  ASSERT_NE(first.port, nullptr);
  // Starts as false so that the true expected below must come from the refused creation. It tells
  // the caller that the info was not taken over.
  Boolean shouldFree = false;
  CFMessagePortContext ctx = {0, nullptr, nullptr, nullptr, nullptr};
  EXPECT_EQ(CFMessagePortCreateLocal(nullptr, first.name.ref, &callHandler, &ctx, &shouldFree), nullptr);
  EXPECT_TRUE(shouldFree);
  EXPECT_TRUE(CFEqual(CFMessagePortGetName(first.port), first.name.ref));
  EXPECT_FALSE(CFMessagePortIsRemote(first.port));

  CFMessagePortInvalidate(first.port);
  // Invalidation alone frees the name: `first` still holds its reference to the old port. The flag
  // goes from true back to false.
  CFMessagePortRef second = CFMessagePortCreateLocal(nullptr, first.name.ref, &callHandler, &ctx, &shouldFree);
  EXPECT_NE(second, nullptr);
  EXPECT_FALSE(shouldFree);
  if (second) CFRelease(second);
}

TEST(MessagePortNames, RemoteNeedsALiveLocalPort) {
  Name missing(uniqueName("missing"));
  EXPECT_EQ(CFMessagePortCreateRemote(nullptr, missing.ref), nullptr);
  EXPECT_EQ(CFMessagePortCreateRemote(nullptr, nullptr), nullptr);
  {
    // Builds its own string object with the same text, so the lookup must go by the content of the
    // name and not by its address.
    LocalPort local(missing.text, false);
    CFMessagePortRef remote = CFMessagePortCreateRemote(nullptr, missing.ref);
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(CFEqual(CFMessagePortGetName(remote), missing.ref));
    CFRelease(remote);
  }
  EXPECT_EQ(CFMessagePortCreateRemote(nullptr, missing.ref), nullptr);  // freed with the port
}

TEST(MessagePortNames, AnonymousLocalPortsDoNotCollide) {
  CFMessagePortRef a = CFMessagePortCreateLocal(nullptr, nullptr, &callHandler, nullptr, nullptr);
  CFMessagePortRef b = CFMessagePortCreateLocal(nullptr, nullptr, &callHandler, nullptr, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Without a name there is nothing to register, so both ports can exist side by side. A null
  // context is accepted too.
  EXPECT_EQ(CFMessagePortGetName(a), nullptr);
  CFRelease(a);
  CFRelease(b);
}

struct InvalidationLog {
  int calls = 0;
  CFMessagePortRef port = nullptr;
  // The invalidation callback receives the info of the port's context, here the log itself. The
  // port is stored for comparison and not retained.
  static void note(CFMessagePortRef ms, void* info) {
    auto* log = static_cast<InvalidationLog*>(info);
    ++log->calls;
    log->port = ms;
  }
};

TEST(MessagePortValidity, InvalidatedPortRefusesEverySendAtOnce) {
  InvalidationLog log;
  Name name(uniqueName("invalid"));
  CFMessagePortContext ctx = {0, &log, nullptr, nullptr, nullptr};
  CFMessagePortRef local = CFMessagePortCreateLocal(nullptr, name.ref, &callHandler, &ctx, nullptr);
  ASSERT_NE(local, nullptr);
  CFMessagePortSetInvalidationCallBack(local, &InvalidationLog::note);
  EXPECT_EQ(CFMessagePortGetInvalidationCallBack(local), &InvalidationLog::note);
  CFMessagePortRef remote = CFMessagePortCreateRemote(nullptr, name.ref);
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(sendOneWay(remote, 1), kCFMessagePortSuccess);  // queued, then dropped by the invalidation

  CFMessagePortInvalidate(local);
  CFMessagePortInvalidate(local);
  // The second invalidation found the port already invalid and did not call back again.
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.port, local);
  EXPECT_FALSE(CFMessagePortIsValid(local));
  EXPECT_FALSE(CFMessagePortIsValid(remote));
  EXPECT_EQ(CFMessagePortCreateRunLoopSource(nullptr, local, 0), nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(request(remote, 2, "", nullptr, 30.0), kCFMessagePortIsInvalid);
  // Ten seconds is far below the 30-second time-out, so an immediate refusal is told apart from a
  // wait even on a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(sendOneWay(remote, 3), kCFMessagePortIsInvalid);
  EXPECT_EQ(sendOneWay(nullptr, 3), kCFMessagePortIsInvalid);
  EXPECT_EQ(CFMessagePortCreateRemote(nullptr, name.ref), nullptr);

  // A callback set on a port that is already invalid runs at once.
  CFMessagePortSetInvalidationCallBack(local, &InvalidationLog::note);
  EXPECT_EQ(log.calls, 2);
  CFRelease(remote);
  CFRelease(local);
  EXPECT_EQ(log.calls, 2);  // freeing an invalid port does not call it again
}

TEST(MessagePortValidity, PayloadThatIsNotDataIsATransportError) {
  LocalPort local(uniqueName("transport"), false);
  ASSERT_NE(local.port, nullptr);
  // The cast gets a string past the compiler, so the type has to be checked at run time. The port
  // is still valid, so the payload alone causes the error.
  EXPECT_EQ(CFMessagePortSendRequest(local.port, 1, reinterpret_cast<CFDataRef>(CFSTR("text")), 0.1, 0, nullptr,
                                     nullptr),
            kCFMessagePortTransportError);
}

TEST(MessagePortContext, InfoIsRetainedForThePortsLifeAndReturned) {
  InfoCounter counter;
  Name name(uniqueName("context"));
  CFMessagePortContext ctx = {0, &counter, &InfoCounter::retain, &InfoCounter::release, nullptr};
  CFMessagePortRef port = CFMessagePortCreateLocal(nullptr, name.ref, &callHandler, &ctx, nullptr);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(counter.retains, 1);
  CFMessagePortContext got = {};
  CFMessagePortGetContext(port, &got);
  EXPECT_EQ(got.info, &counter);
  EXPECT_EQ(got.release, &InfoCounter::release);

  // A refused duplicate keeps nothing.
  Boolean shouldFree = false;
  EXPECT_EQ(CFMessagePortCreateLocal(nullptr, name.ref, &callHandler, &ctx, &shouldFree), nullptr);
  EXPECT_TRUE(shouldFree);
  EXPECT_EQ(counter.retains, 1);

  CFMessagePortRef remote = CFMessagePortCreateRemote(nullptr, name.ref);
  CFMessagePortGetContext(remote, &got);
  // `got` still held the local port's info from the call above, so null here shows that a remote
  // port overwrites it.
  EXPECT_EQ(got.info, nullptr);
  CFRelease(remote);
  CFRelease(port);
  // The port was not invalidated by hand, so freeing it is what gives back the one retain taken at
  // creation.
  EXPECT_EQ(counter.releases, 1);
}

TEST(MessagePortSource, LocalPortHasOneSourceAndRemoteNone) {
  LocalPort local(uniqueName("source"), false);
  ASSERT_NE(local.port, nullptr);
  CFRunLoopSourceRef a = CFMessagePortCreateRunLoopSource(nullptr, local.port, 0);
  CFRunLoopSourceRef b = CFMessagePortCreateRunLoopSource(nullptr, local.port, 0);
  EXPECT_NE(a, nullptr);
  // Both calls yield the same source, but each adds a reference, hence the two releases at the
  // end. Those references also let the source be examined after the port is invalid.
  EXPECT_EQ(a, b);
  CFMessagePortRef remote = CFMessagePortCreateRemote(nullptr, local.name.ref);
  EXPECT_EQ(CFMessagePortCreateRunLoopSource(nullptr, remote, 0), nullptr);
  CFMessagePortInvalidate(local.port);
  EXPECT_FALSE(CFRunLoopSourceIsValid(a));
  CFRelease(remote);
  CFRelease(a);
  CFRelease(b);
}

}  // namespace
