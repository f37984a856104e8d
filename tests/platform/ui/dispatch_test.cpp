// Event dispatch: handler order on one target, propagation up the
// containment, results that stop an event, CallNextEventHandler, handler
// removal during dispatch, the standard handlers at the end of the chain,
// hit-to-command translation and the main event queue.
#include <atomic>
#include <thread>

#include "UiTestSupport.h"
#include "platform/cf/CFRunLoop.h"

using namespace uitest;

namespace {

// Class and kind of a made-up event. Tests that use the pair see the calls of the handlers they
// install themselves, so the logs can be compared whole.
constexpr UInt32 kTestClass = 'VPDE';
constexpr UInt32 kTestKind = 'Tst1';

class DispatchTest : public WindowTest {
 protected:
  // Installs one recorder for one event type and gives back the handler reference for later
  // removal or type changes. The recorder's address travels as user data, so the recorder must
  // live for as long as its handler can still be called.
  EventHandlerRef install(EventTargetRef target, Recorder& r, UInt32 cls = kTestClass, UInt32 kind = kTestKind) {
    EventTypeSpec s = spec(cls, kind);
    EventHandlerRef ref = nullptr;
    EXPECT_EQ(noErr, InstallEventHandler(target, Recorder::handle, 1, &s, &r, &ref));
    return ref;
  }
  // One log shared by the recorders of a test. Each appends its name when called, so the vector
  // shows the order of calls across different targets.
  std::vector<std::string> log;
};

TEST_F(DispatchTest, HandlersOnOneTargetRunNewestFirst) {
  Recorder first{"first", &log}, second{"second", &log}, third{"third", &log};
  install(GetWindowEventTarget(window), first);
  install(GetWindowEventTarget(window), second);
  install(GetWindowEventTarget(window), third);
  // The three recorders keep their default answer, so the event passes through all of them and the
  // send itself reports not handled.
  EXPECT_EQ(eventNotHandledErr, sendNew(GetWindowEventTarget(window), kTestClass, kTestKind));
  EXPECT_EQ((std::vector<std::string>{"third", "second", "first"}), log);
}

// One answer from the newest handler and what must follow from it: whether the older handlers
// still run, and what the sender gets back.
struct StopCase {
  OSStatus newestAnswers;
  bool olderRuns;
  OSStatus sendAnswers;
};

class ResultStopsTest : public DispatchTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ResultStopsTest, AnyAnswerButNotHandledEndsTheEvent) {
  const StopCase& c = GetParam();
  // The newer recorder takes its answer from the case, while older and app keep the default and
  // would pass the event on.
  Recorder older{"older", &log}, newer{"newer", &log, c.newestAnswers};
  Recorder app{"app", &log};
  EventHandlerRef appRef = install(GetApplicationEventTarget(), app);
  install(GetWindowEventTarget(window), older);
  install(GetWindowEventTarget(window), newer);
  // With paramErr, for example, the sender gets paramErr back and the log holds just "newer". An
  // error code ends the event as noErr does, and it reaches the sender unchanged.
  EXPECT_EQ(c.sendAnswers, sendNew(GetWindowEventTarget(window), kTestClass, kTestKind));
  std::vector<std::string> expected{"newer"};
  if (c.olderRuns) {
    expected.push_back("older");
    expected.push_back("app");
  }
  EXPECT_EQ(expected, log);
  // The application target outlives the test's window, and the handler points at a recorder on
  // this stack frame. Left installed, it could be called in a later test with a dead pointer.
  RemoveEventHandler(appRef);
}

// One case passes the event on. The other three stop it with a success, an ordinary error and a
// cancel, and each comes back to the sender as it was given.
INSTANTIATE_TEST_SUITE_P(Results, ResultStopsTest,
                         ::testing::Values(StopCase{eventNotHandledErr, true, eventNotHandledErr},
                                           StopCase{noErr, false, noErr}, StopCase{paramErr, false, paramErr},
                                           StopCase{userCanceledErr, false, userCanceledErr}));

TEST_F(DispatchTest, UnhandledEventsTravelFromControlThroughEnclosingControlsToWindowAndApplication) {
  // The containment is button in inner in outer in window. One recorder sits on each level, so the
  // log spells out the route.
  ControlRef outer = pane(rect(0, 0, 200, 200));
  ControlRef inner = pane(rect(10, 10, 100, 100), outer);
  ControlRef button = pushButton("B", rect(20, 20, 40, 80), inner);
  Recorder rb{"button", &log}, ri{"inner", &log}, ro{"outer", &log}, rw{"window", &log}, ra{"app", &log};
  install(GetControlEventTarget(button), rb);
  install(GetControlEventTarget(inner), ri);
  install(GetControlEventTarget(outer), ro);
  install(GetWindowEventTarget(window), rw);
  EventHandlerRef appRef = install(GetApplicationEventTarget(), ra);

  EXPECT_EQ(eventNotHandledErr, sendNew(GetControlEventTarget(button), kTestClass, kTestKind));
  EXPECT_EQ((std::vector<std::string>{"button", "inner", "outer", "window", "app"}), log);

  log.clear();
  // Stopping in the middle shows that the walk upwards ends at the first control that answers.
  // Outer, window and application, which all ran a moment ago, must now be absent.
  ri.result = noErr;
  EXPECT_EQ(noErr, sendNew(GetControlEventTarget(button), kTestClass, kTestKind));
  EXPECT_EQ((std::vector<std::string>{"button", "inner"}), log);

  RemoveEventHandler(appRef);
}

TEST_F(DispatchTest, DontPropagateKeepsTheEventOnItsTarget) {
  ControlRef outer = pane(rect(0, 0, 200, 200));
  ControlRef button = pushButton("B", rect(20, 20, 40, 80), outer);
  Recorder rb{"button", &log}, ro{"outer", &log};
  install(GetControlEventTarget(button), rb);
  install(GetControlEventTarget(outer), ro);
  EventRef e = nullptr;
  ASSERT_EQ(noErr, CreateEvent(nullptr, kTestClass, kTestKind, 0, 0, &e));
  // Both recorders would pass the event on, so it is the option alone that keeps outer from
  // hearing it. Compare the same kind of nesting in the propagation test above.
  EXPECT_EQ(eventNotHandledErr, SendEventToEventTargetWithOptions(e, GetControlEventTarget(button),
                                                                  kEventTargetDontPropagate));
  ReleaseEvent(e);
  EXPECT_EQ((std::vector<std::string>{"button"}), log);
}

TEST_F(DispatchTest, HandlersOnlyHearTheirEventTypes) {
  Recorder r{"r", &log};
  // The handler starts out registered for another kind of the same class, so the first send
  // matches on class but not on kind and must leave the log empty.
  EventHandlerRef ref = install(GetWindowEventTarget(window), r, kTestClass, 'Tst2');
  sendNew(GetWindowEventTarget(window), kTestClass, kTestKind);
  EXPECT_TRUE(log.empty());

  EventTypeSpec added = spec(kTestClass, kTestKind);
  ASSERT_EQ(noErr, AddEventTypesToHandler(ref, 1, &added));
  sendNew(GetWindowEventTarget(window), kTestClass, kTestKind);
  EXPECT_EQ(1u, log.size());

  // Removing the added type must leave the original one in place. The first send below is no
  // longer heard and the second is.
  ASSERT_EQ(noErr, RemoveEventTypesFromHandler(ref, 1, &added));
  sendNew(GetWindowEventTarget(window), kTestClass, kTestKind);
  sendNew(GetWindowEventTarget(window), kTestClass, 'Tst2');
  // The log is not cleared along the way: one entry comes from the send after the type was added,
  // and one from the 'Tst2' send just above.
  EXPECT_EQ(2u, log.size());
}

// A handler that runs the rest of the chain from inside itself, with a log entry on either side.
// What the older handlers and the outer targets write therefore lands between "before" and
// "after".
struct PassingOn {
  std::vector<std::string>* log;
  OSStatus nextResult = 0;
  int calls = 0;
  static OSStatus handle(EventHandlerCallRef call, EventRef event, void* userData) {
    auto* p = static_cast<PassingOn*>(userData);
    p->log->push_back("before");
    // This runs the handlers still to come, on this target and on the ones around it, and returns
    // their answer. It is stored so that the test can tell it apart from the handler's own answer.
    p->nextResult = CallNextEventHandler(call, event);
    // A second call does not run the chain again.
    EXPECT_EQ(p->nextResult, CallNextEventHandler(call, event));
    p->log->push_back("after");
    ++p->calls;
    // A noErr from the chain is deliberately swapped for userCanceledErr. If both answers were
    // equal, the test could not show which of the two reaches the sender.
    return p->nextResult == noErr ? userCanceledErr : p->nextResult;
  }
};

TEST_F(DispatchTest, CallNextEventHandlerRunsTheRestOfTheChainOnceAndTheHandlerAnswers) {
  ControlRef button = pushButton("B");
  // The window's recorder answers noErr, which gives the inner call a result different from the
  // default.
  Recorder older{"older", &log}, win{"window", &log, noErr};
  install(GetControlEventTarget(button), older);
  install(GetWindowEventTarget(window), win);
  PassingOn p{&log};
  EventTypeSpec s = spec(kTestClass, kTestKind);
  // Installed after older on the same target, so it runs first and older is part of the rest of
  // the chain.
  ASSERT_EQ(noErr, InstallEventHandler(GetControlEventTarget(button), PassingOn::handle, 1, &s, &p, nullptr));

  // The rest of the chain answered noErr; the handler's own answer counts.
  EXPECT_EQ(userCanceledErr, sendNew(GetControlEventTarget(button), kTestClass, kTestKind));
  EXPECT_EQ(noErr, p.nextResult);
  // "older" and "window" appear once each although the handler called on twice. A chain that ran
  // again would have put them in the log a second time.
  EXPECT_EQ((std::vector<std::string>{"before", "older", "window", "after"}), log);
}

TEST_F(DispatchTest, CallNextEventHandlerRefusesAStaleCallRef) {
  EventRef e = nullptr;
  ASSERT_EQ(noErr, CreateEvent(nullptr, kTestClass, kTestKind, 0, 0, &e));
  int junk = 0;
  // The address of a local integer stands for a call reference that no dispatch in progress handed
  // out. It has to be recognised as foreign without being read as a real one.
  EXPECT_EQ(paramErr, CallNextEventHandler(reinterpret_cast<EventHandlerCallRef>(&junk), e));
  ReleaseEvent(e);
}

// A handler that removes the handler named in victim and passes the event on. The victim may be
// another handler or this one itself, as the next two tests show.
struct Remover {
  std::vector<std::string>* log;
  EventHandlerRef victim = nullptr;
  static OSStatus handle(EventHandlerCallRef, EventRef, void* userData) {
    auto* r = static_cast<Remover*>(userData);
    r->log->push_back("remover");
    // The removal must succeed on every call, so a second run with the same victim would fail here
    // as well as add a second log entry.
    EXPECT_EQ(noErr, RemoveEventHandler(r->victim));
    return eventNotHandledErr;
  }
};

TEST_F(DispatchTest, AHandlerRemovedDuringDispatchIsNotCalled) {
  Recorder victim{"victim", &log};
  // The victim goes in first, which makes it the older one. The remover then runs before it and
  // takes it away while the event is still on its way there.
  EventHandlerRef victimRef = install(GetWindowEventTarget(window), victim);
  Remover remover{&log, victimRef};
  EventTypeSpec s = spec(kTestClass, kTestKind);
  ASSERT_EQ(noErr, InstallEventHandler(GetWindowEventTarget(window), Remover::handle, 1, &s, &remover, nullptr));
  sendNew(GetWindowEventTarget(window), kTestClass, kTestKind);
  EXPECT_EQ((std::vector<std::string>{"remover"}), log);
  // Removing it again is refused, not a crash.
  EXPECT_EQ(paramErr, RemoveEventHandler(victimRef));
}

TEST_F(DispatchTest, AHandlerMayRemoveItselfWhileItRuns) {
  Remover self{&log};
  EventTypeSpec s = spec(kTestClass, kTestKind);
  // The new reference is written straight into self.victim, so by the time the event arrives the
  // handler knows its own reference and removes itself.
  ASSERT_EQ(noErr, InstallEventHandler(GetWindowEventTarget(window), Remover::handle, 1, &s, &self, &self.victim));
  sendNew(GetWindowEventTarget(window), kTestClass, kTestKind);
  sendNew(GetWindowEventTarget(window), kTestClass, kTestKind);
  // Two sends but one entry: the first call removed the handler, and the second send found none.
  EXPECT_EQ(1u, log.size());
}

// A handler that disposes a control in the middle of an event and then answers not handled, which
// would normally let the event go on.
struct Disposer {
  ControlRef victim;
  static OSStatus handle(EventHandlerCallRef, EventRef, void* userData) {
    DisposeControl(static_cast<Disposer*>(userData)->victim);
    return eventNotHandledErr;
  }
};

TEST_F(DispatchTest, ATargetDisposedByItsOwnHandlerEndsTheEventSafely) {
  ControlRef button = pushButton("B");
  Recorder older{"older", &log}, win{"window", &log};
  EventHandlerRef olderRef = install(GetControlEventTarget(button), older);
  install(GetWindowEventTarget(window), win);
  // The button's newest handler disposes the button that the event is being sent to. Two recorders
  // are still waiting, an older one on the button and one on the window.
  Disposer d{button};
  EventTypeSpec s = spec(kTestClass, kTestKind);
  ASSERT_EQ(noErr, InstallEventHandler(GetControlEventTarget(button), Disposer::handle, 1, &s, &d, nullptr));
  EXPECT_EQ(eventNotHandledErr, sendNew(GetControlEventTarget(button), kTestClass, kTestKind));
  // Neither recorder ran. Once the target is gone, the event neither continues with its older
  // handlers nor climbs to the window, even though the handler answered not handled.
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(IsValidControlHandle(button));
  // Disposing the control took its handlers with it, so the older reference is already invalid and
  // removing it is refused.
  EXPECT_EQ(paramErr, RemoveEventHandler(olderRef));
  EXPECT_EQ(nullptr, GetControlEventTarget(button));
}

TEST_F(DispatchTest, AControlHitBecomesTheControlsCommandAfterTheUsersHitHandlers) {
  ControlRef box = pane(rect(0, 0, 200, 200));
  ControlRef button = pushButton("OK", rect(10, 10, 30, 90), box);
  // The command ID is what the hit is turned into. Without one there is no command, as the test
  // after this one checks.
  ASSERT_EQ(noErr, SetControlCommandID(button, kHICommandOK));
  Recorder buttonHit{"button hit", &log}, windowHit{"window hit", &log};
  install(GetControlEventTarget(button), buttonHit, kEventClassControl, kEventControlHit);
  install(GetWindowEventTarget(window), windowHit, kEventClassControl, kEventControlHit);

  struct CommandSeen {
    std::vector<std::string>* log;
    HICommandExtended cmd{};
    static OSStatus handle(EventHandlerCallRef, EventRef e, void* ud) {
      auto* c = static_cast<CommandSeen*>(ud);
      // The command is copied out while the handler runs, because the test looks at it after the
      // click has returned and the event has ended.
      EXPECT_EQ(noErr, GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof c->cmd, nullptr,
                                         &c->cmd));
      c->log->push_back("window command");
      return eventNotHandledErr;
    }
  } seen{&log};
  EventTypeSpec s = spec(kEventClassCommand, kEventCommandProcess);
  ASSERT_EQ(noErr, InstallEventHandler(GetWindowEventTarget(window), CommandSeen::handle, 1, &s, &seen, nullptr));

  ASSERT_EQ(noErr, HIViewSimulateClick(button, kControlButtonPart, 0, nullptr));
  // The command comes between the two hit handlers. The button's own handler is asked first, then
  // the command is sent up to the window, and since that went unhandled the hit itself travels on
  // to the window.
  EXPECT_EQ((std::vector<std::string>{"button hit", "window command", "window hit"}), log);
  EXPECT_EQ(static_cast<UInt32>(kHICommandOK), seen.cmd.commandID);
  EXPECT_TRUE(seen.cmd.attributes & kHICommandFromControl);
  EXPECT_EQ(button, seen.cmd.source.control);

  // A hit the button's own handler takes is not turned into the command.
  log.clear();
  // With noErr the hit ends at the button's own handler, so the step that sends the command is not
  // reached and the window sees neither event.
  buttonHit.result = noErr;
  ASSERT_EQ(noErr, HIViewSimulateClick(button, kControlButtonPart, 0, nullptr));
  EXPECT_EQ((std::vector<std::string>{"button hit"}), log);
}

TEST_F(DispatchTest, AControlWithoutCommandIDReportsOnlyTheHit) {
  ControlRef button = pushButton("Plain");
  // Both recorders sit on the window, so a command sent for this button would show up in the log
  // next to the hit.
  Recorder hit{"hit", &log}, cmd{"command", &log};
  install(GetWindowEventTarget(window), hit, kEventClassControl, kEventControlHit);
  install(GetWindowEventTarget(window), cmd, kEventClassCommand, kEventCommandProcess);
  ASSERT_EQ(noErr, HIViewSimulateClick(button, 0, 0, nullptr));
  EXPECT_EQ((std::vector<std::string>{"hit"}), log);
}

TEST_F(DispatchTest, AnUnhandledCommandEndsUnhandled) {
  ControlRef button = pushButton("Go");
  SetControlCommandID(button, 'Vgo!');
  EventRef e = nullptr;
  ASSERT_EQ(noErr, CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &e));
  HICommand cmd{};
  cmd.commandID = 'Vgo!';
  SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof cmd, &cmd);
  // The command goes straight to the button that carries the same ID. Nobody takes it on the way
  // up, and the sender must learn that instead of getting a success.
  EXPECT_EQ(eventNotHandledErr, SendEventToEventTarget(e, GetControlEventTarget(button)));
  ReleaseEvent(e);
}

TEST_F(DispatchTest, SendingToADisposedWindowIsRefused) {
  // The target is fetched while the window still exists, since afterwards the lookup gives null.
  // It is this kept, outdated reference that the send must refuse.
  EventTargetRef target = GetWindowEventTarget(window);
  DisposeWindow(window);
  EXPECT_EQ(nullptr, GetWindowEventTarget(window));
  EventRef e = nullptr;
  ASSERT_EQ(noErr, CreateEvent(nullptr, kTestClass, kTestKind, 0, 0, &e));
  EXPECT_EQ(paramErr, SendEventToEventTarget(e, target));
  ReleaseEvent(e);
}

// ---- Parameters ---------------------------------------------------------

class EventParameterTest : public ::testing::Test {
 protected:
  // Each test starts with a fresh event that has no parameters set by the test. The fixture owns
  // the one reference and releases it in TearDown.
  void SetUp() override { ASSERT_EQ(noErr, CreateEvent(nullptr, kTestClass, kTestKind, 0, 0, &event)); }
  void TearDown() override { ReleaseEvent(event); }
  EventRef event = nullptr;
};

TEST_F(EventParameterTest, ParametersAreCopiedAndTyped) {
  SInt32 v = 1234;
  ASSERT_EQ(noErr, SetEventParameter(event, 'parm', typeSInt32, sizeof v, &v));
  v = 0;  // the event kept its own copy
  SInt32 out = 0;
  EventParamType actual = 0;
  ByteCount size = 0;
  ASSERT_EQ(noErr, GetEventParameter(event, 'parm', typeSInt32, &actual, sizeof out, &size, &out));
  EXPECT_EQ(1234, out);
  EXPECT_EQ(static_cast<EventParamType>(typeSInt32), actual);
  EXPECT_EQ(sizeof out, size);

  ByteCount queried = 0;
  // With no buffer and a size of zero the call is a query: it succeeds and reports the four bytes
  // needed. A caller can size its buffer this way.
  ASSERT_EQ(noErr, GetEventParameter(event, 'parm', typeSInt32, nullptr, 0, &queried, nullptr));
  EXPECT_EQ(sizeof(SInt32), queried);

  // A name that was not set and a type the value cannot be turned into give the same error, so the
  // code alone does not tell a caller which of them happened.
  EXPECT_EQ(eventParameterNotFoundErr, GetEventParameter(event, 'none', typeSInt32, nullptr, sizeof out, nullptr, &out));
  EXPECT_EQ(eventParameterNotFoundErr,
            GetEventParameter(event, 'parm', typeControlRef, nullptr, sizeof out, nullptr, &out));
  // The wild card accepts whatever type is stored, which is why this read succeeds where the
  // control type just failed.
  EXPECT_EQ(noErr, GetEventParameter(event, 'parm', typeWildCard, &actual, sizeof out, nullptr, &out));
}

// One number stored as one type and asked for as another. When works is false the value does not
// fit the wanted type, and expected is ignored.
struct Coercion {
  EventParamType storedType;
  int64_t stored;
  size_t storedSize;
  EventParamType wanted;
  size_t wantedSize;
  bool works;
  int64_t expected;
};

class CoercionTest : public EventParameterTest, public ::testing::WithParamInterface<Coercion> {};

TEST_P(CoercionTest, NumbersCoerceOnlyWhenTheValueFits) {
  const Coercion& c = GetParam();
  // The first storedSize bytes of the 64-bit field are handed over. On a little-endian machine
  // these are the low bytes, so they form the number in the smaller type.
  ASSERT_EQ(noErr, SetEventParameter(event, 'num ', c.storedType, c.storedSize, &c.stored));
  int64_t out = 0;
  OSStatus st = GetEventParameter(event, 'num ', c.wanted, nullptr, c.wantedSize, nullptr, &out);
  if (!c.works) {
    EXPECT_EQ(eventParameterNotFoundErr, st);
    return;
  }
  ASSERT_EQ(noErr, st);
  // The read fills just the low bytes of the zeroed out, so the value must be cut to the wanted
  // type before comparing. For -5 as a 32-bit number, out holds 4294967291, and the cast to
  // int32_t turns that back into -5.
  int64_t got = 0;
  if (c.wanted == typeSInt16) {
    got = static_cast<int16_t>(out);
  } else if (c.wanted == typeUInt16) {
    got = static_cast<uint16_t>(out);
  } else if (c.wanted == typeSInt32) {
    got = static_cast<int32_t>(out);
  } else if (c.wanted == typeUInt32) {
    got = static_cast<uint32_t>(out);
  } else {
    got = out;
  }
  EXPECT_EQ(c.expected, got);
}

// 70000 is above the 32767 a signed 16-bit number can hold, and -1 has no unsigned form, so both
// are refused. 0x80000000 must widen to positive 2147483648 rather than be sign-extended, and 300
// fits.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CoercionTest,
    ::testing::Values(Coercion{typeSInt16, -5, 2, typeSInt32, 4, true, -5},
                      Coercion{typeSInt32, 70000, 4, typeSInt16, 2, false, 0},
                      Coercion{typeSInt32, -1, 4, typeUInt32, 4, false, 0},
                      Coercion{typeUInt32, 0x80000000u, 4, typeSInt64, 8, true, 0x80000000LL},
                      Coercion{typeSInt32, 300, 4, typeUInt16, 2, true, 300}));

TEST_F(EventParameterTest, ASmallBufferGetsThePrefixAndTheFullSize) {
  const char text[] = "abcdef";
  ASSERT_EQ(noErr, SetEventParameter(event, 'txt ', typeChar, 6, text));
  // The last byte is a marker. The read is told of three bytes, so an 'X' still there afterwards
  // proves that nothing was written past them.
  char buf[4] = {0, 0, 0, 'X'};
  ByteCount size = 0;
  ASSERT_EQ(noErr, GetEventParameter(event, 'txt ', typeChar, nullptr, 3, &size, buf));
  // The reported size is that of the whole value, not of the part copied. A caller finds the
  // truncation by comparing it with its buffer, here 6 against 3, as the result is still noErr.
  EXPECT_EQ(6u, size);
  EXPECT_EQ(std::string("abc"), std::string(buf, 3));
  EXPECT_EQ('X', buf[3]);
}

TEST_F(EventParameterTest, CFParametersAreHeldByTheEventAndReadableAsUnicodeText) {
  CFStringRef s = cf::createStringFromUTF8("héllo");
  // Counts are compared with this starting value, so the test does not depend on what a new
  // string's retain count is.
  CFIndex before = CFGetRetainCount(s);
  ASSERT_EQ(noErr, SetEventParameter(event, 'str ', typeCFStringRef, sizeof s, &s));
  EXPECT_EQ(before + 1, CFGetRetainCount(s));

  UniChar chars[8] = {};
  ByteCount size = 0;
  ASSERT_EQ(noErr, GetEventParameter(event, 'str ', typeUnicodeText, nullptr, sizeof chars, &size, chars));
  // The accented letter is one UTF-16 unit, 0xE9, though two bytes in UTF-8. The text is therefore
  // five units or ten bytes, with no terminator counted.
  EXPECT_EQ(5 * sizeof(UniChar), size);
  EXPECT_EQ(0xE9, chars[1]);

  EventRef copy = CopyEvent(event);
  ASSERT_NE(nullptr, copy);
  // The copied event takes its own reference to the string, so either event can be released first
  // without leaving the other with a dead one.
  EXPECT_EQ(before + 2, CFGetRetainCount(s));
  ReleaseEvent(copy);
  ASSERT_EQ(noErr, RemoveEventParameter(event, 'str '));
  // Releasing the copy gave back one reference and removing the parameter gave back the other.
  // What is left is the test's own, released below.
  EXPECT_EQ(before, CFGetRetainCount(s));
  CFRelease(s);
}

// ---- The main queue -----------------------------------------------------

struct Served {
  // Filled in by handle in the order the events are served, one letter per event, along with the
  // thread that served the latest one.
  std::vector<std::string> labels;
  std::thread::id thread;
  static OSStatus handle(EventHandlerCallRef, EventRef e, void* ud) {
    auto* s = static_cast<Served*>(ud);
    UInt32 label = 0;
    GetEventParameter(e, 'labl', typeUInt32, nullptr, sizeof label, nullptr, &label);
    s->labels.push_back(std::string(1, static_cast<char>(label)));
    s->thread = std::this_thread::get_id();
    // Answering noErr ends the event here, so a queued event counts once and goes no further than
    // the window.
    return noErr;
  }
};

class QueueTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    EventTypeSpec s = spec(kTestClass, kTestKind);
    // The handler sits on the fixture's window, so an event reaches served if it is addressed to
    // that window or ends up there by way of the user focus.
    ASSERT_EQ(noErr, InstallEventHandler(GetWindowEventTarget(window), Served::handle, 1, &s, &served, nullptr));
  }
  void TearDown() override {
    // The main queue is shared by the whole process. Events a failed test left behind would
    // otherwise be served in the next one, so they go before the window does.
    FlushEventQueue(GetMainEventQueue());
    WindowTest::TearDown();
  }
  // Posts an event that carries a letter and names the window as its destination. The letter comes
  // back through Served, which makes the order of service readable.
  OSStatus post(char label, EventPriority priority) {
    EventRef e = nullptr;
    CreateEvent(nullptr, kTestClass, kTestKind, 0, 0, &e);
    UInt32 l = static_cast<UInt32>(label);
    SetEventParameter(e, 'labl', typeUInt32, sizeof l, &l);
    EventTargetRef target = GetWindowEventTarget(window);
    SetEventParameter(e, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
    OSStatus st = PostEventToQueue(GetMainEventQueue(), e, priority);
    // The queue keeps its own reference to a posted event, so the creator's can go at once, before
    // the event has been served.
    ReleaseEvent(e);
    return st;
  }
  // Runs the loop in slices of a hundredth of a second until count events are served, giving up
  // after 200 slices, about two seconds at most. It returns quietly either way, so callers must
  // check the result themselves.
  void runUntil(size_t count) {
    for (int i = 0; i < 200 && served.labels.size() < count; ++i)
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
  }
  Served served;
};

TEST_F(QueueTest, PostedEventsWaitForTheRunLoopAndGoToTheirPostTargetByPriority) {
  ASSERT_EQ(noErr, post('a', kEventPriorityStandard));
  ASSERT_EQ(noErr, post('b', kEventPriorityLow));
  ASSERT_EQ(noErr, post('c', kEventPriorityHigh));
  EXPECT_EQ(3u, GetNumEventsInQueue(GetMainEventQueue()));
  // Posting calls no handler by itself. The events sit in the queue until the run loop turns.
  EXPECT_TRUE(served.labels.empty());
  runUntil(3);
  // Posted as a, b, c with standard, low and high priority, they are served high first, then
  // standard, then low: c, a, b.
  EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), served.labels);
  EXPECT_EQ(0u, GetNumEventsInQueue(GetMainEventQueue()));
}

TEST_F(QueueTest, AnEventCanBeTakenBackBeforeItIsServed) {
  EventRef e = nullptr;
  CreateEvent(nullptr, kTestClass, kTestKind, 0, 0, &e);
  ASSERT_EQ(noErr, PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard));
  EXPECT_TRUE(IsEventInQueue(GetMainEventQueue(), e));
  // An event can be in the queue once at a time. The second post is refused and, as the count at
  // the end shows, leaves no extra reference behind.
  EXPECT_EQ(eventAlreadyPostedErr, PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard));
  EXPECT_EQ(noErr, RemoveEventFromQueue(GetMainEventQueue(), e));
  EXPECT_FALSE(IsEventInQueue(GetMainEventQueue(), e));
  EXPECT_EQ(eventNotInQueueErr, RemoveEventFromQueue(GetMainEventQueue(), e));
  // Taking the event back dropped the queue's reference, which leaves the one from CreateEvent for
  // this test to release.
  EXPECT_EQ(1u, GetEventRetainCount(e));
  ReleaseEvent(e);
}

TEST_F(QueueTest, EventsPostedFromAnotherThreadAreServedOnTheMainThread) {
  std::thread worker([this] { EXPECT_EQ(noErr, post('w', kEventPriorityStandard)); });
  // The worker is finished before the loop runs, so the event is certainly queued by then and the
  // worker is not touching the fixture while the main thread reads served.
  worker.join();
  runUntil(1);
  ASSERT_EQ(1u, served.labels.size());
  EXPECT_EQ(std::this_thread::get_id(), served.thread);
}

TEST_F(QueueTest, AnEventWhoseTargetWentAwayGoesToTheUserFocus) {
  WindowRef other = nullptr;
  Rect r = rect(0, 0, 10, 10);
  ASSERT_EQ(noErr, CreateNewWindow(kPlainWindowClass, 0, &r, &other));
  EventRef e = nullptr;
  CreateEvent(nullptr, kTestClass, kTestKind, 0, 0, &e);
  // The event is addressed to the second window, which has no recording handler. If served gets
  // it, it must have been sent on to the first window.
  EventTargetRef target = GetWindowEventTarget(other);
  SetEventParameter(e, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
  ASSERT_EQ(noErr, PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard));
  ReleaseEvent(e);
  // The window goes after the post but before the loop runs, so the event is queued with a
  // destination that no longer exists when its turn comes.
  DisposeWindow(other);
  ShowWindow(window);  // the active window is the user focus
  runUntil(1);
  EXPECT_EQ(1u, served.labels.size());
}

}  // namespace
