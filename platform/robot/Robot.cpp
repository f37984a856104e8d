// The robot: the toolkit's modal observer and the answerer of user
// notifications while it lives, playing queued steps against windows.
//
// Process-wide state: currentRobot, the robot that acts now (robots nest;
// each remembers the one before it). Only the main thread reads or writes
// it, except the notification responder, which is handed its robot as its
// refcon.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/cf/Object.h"
#include "platform/robot.h"
#include "platform/robot/ListSteps.h"
#include "platform/ui/Automation.h"

namespace robot {

namespace {

using Clock = std::chrono::steady_clock;

Robot::Impl* currentRobot = nullptr;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

cf::Ref<const __CFString> makeString(const std::string& utf8) {
  return cf::Ref<const __CFString>::adopt(cf::createStringFromUTF8(utf8));
}

std::string utf8(CFStringRef s) { return s ? cf::stringToUTF8(s) : std::string(); }

// Why a person could not use the control, or the toolkit's status.
std::string refusal(ControlRef control, OSStatus status) {
  if (!IsValidControlHandle(control)) return "the control is gone";
  if (!IsControlVisible(control)) return "the control is hidden";
  if (!IsControlEnabled(control)) return "the control is disabled";
  if (!IsControlActive(control)) return "the control is inactive";
  if (status == windowWrongStateErr) return "another window's modal loop blocks its window";
  return "the toolkit refused it (status " + std::to_string(status) + ")";
}

std::string joinQuoted(const std::vector<std::string>& texts) {
  if (texts.empty()) return "none";
  std::string s;
  for (const std::string& t : texts) s += (s.empty() ? "" : ", ") + quoted(t);
  return s;
}

// The 1-based index of the item in the menu, or 0.
MenuItemIndex resolveItem(MenuRef menu, const Item& item) {
  UInt16 count = CountMenuItems(menu);
  if (item.byIndex()) return item.index() >= 1 && item.index() <= count ? static_cast<MenuItemIndex>(item.index()) : 0;
  std::vector<std::string> texts = menuItemTexts(menu);
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == item.text()) return static_cast<MenuItemIndex>(i + 1);
  return 0;
}

CFOptionFlags responseFor(Button button) {
  switch (button) {
    case Button::Default: return kCFUserNotificationDefaultResponse;
    case Button::Alternate: return kCFUserNotificationAlternateResponse;
    case Button::Other: return kCFUserNotificationOtherResponse;
    case Button::Cancel: return kCFUserNotificationCancelResponse;
  }
  return kCFUserNotificationCancelResponse;
}

}  // namespace

struct Robot::Impl final : ui::automation::ModalObserver {
  // A window being played: a modal loop, or a perform() call.
  struct Session {
    uint64_t id = 0;
    WindowRef window = nullptr;
    std::string name;
    bool modal = false;
    bool answered = false;  // steps were found for it
    Steps steps;
    size_t next = 0;        // the next step to run
    bool waiting = false;   // steps[waitStep] is a wait still going on
    size_t waitStep = 0;
    Clock::time_point deadline;
    int busy = 0;           // steps of this session running now
    bool ended = false;     // its loop ended while a step ran
  };
  struct Queued {
    std::string window;
    Steps steps;
  };
  struct PendingColor {
    std::optional<RGBColor> color;  // nullopt: cancel
    uint64_t owner;
    std::string step;
  };
  struct PendingFile {
    std::vector<std::string> paths;  // none: cancel
    bool save;                       // an answer for a put-file dialog
    uint64_t owner;
    std::string step;
  };
  struct PendingAnswer {
    Button button;
    std::string header;
    uint64_t owner;  // the session whose step queued it; 0: the robot
    std::string step;
  };
  enum class Outcome { Done, Waiting, Failed };

  Impl(FailureMode m, Reporter r) : mode(m), reporter(std::move(r)) {}

  // ---- Hooks ------------------------------------------------------------
  void install() {
    previous = currentRobot;
    currentRobot = this;
    previousObserver = ui::automation::modalObserver();
    ui::automation::setModalObserver(this);
    PlatformGetUserNotificationResponder(&previousResponder, &previousResponderRefcon);
    PlatformSetUserNotificationResponder(&Impl::respondTrampoline, this);
    PlatformGetColorPickerResponder(&previousColorResponder, &previousColorRefcon);
    PlatformSetColorPickerResponder(&Impl::colorTrampoline, this);
    PlatformGetNavResponder(&previousNavResponder, &previousNavRefcon);
    PlatformSetNavResponder(&Impl::fileTrampoline, this);
    previousFailureHandler = ui::automation::failureHandler();
    if (mode == FailureMode::Record) installFailureHandler();
  }

  void installFailureHandler() {
    ui::automation::setFailureHandler([this](const std::string& message) { record(message); });
  }

  void uninstall() {
    // Whatever was in force before this robot comes back: an outer robot's
    // hooks, or those somebody else installed.
    ui::automation::setModalObserver(previousObserver);
    PlatformSetUserNotificationResponder(previousResponder, previousResponderRefcon);
    PlatformSetColorPickerResponder(previousColorResponder, previousColorRefcon);
    PlatformSetNavResponder(previousNavResponder, previousNavRefcon);
    ui::automation::setFailureHandler(previousFailureHandler);
    currentRobot = previous;
  }

  // ---- Failures -----------------------------------------------------------
  bool onMainThread() const { return std::this_thread::get_id() == mainThread; }

  void failWith(const std::string& message) {
    failed = true;
    if (!onMainThread()) {
      std::lock_guard<std::mutex> lock(mutex);
      deferred.push_back(message);
      return;
    }
    ui::automation::fail(message);
  }

  // Failures found on other threads are reported on the main thread.
  void flushDeferred() {
    std::vector<std::string> messages;
    {
      std::lock_guard<std::mutex> lock(mutex);
      messages.swap(deferred);
    }
    for (const std::string& m : messages) ui::automation::fail(m);
  }

  // The failure handler of FailureMode::Record.
  void record(const std::string& message) {
    std::fprintf(stderr, "robot: %s\n", message.c_str());
    {
      std::lock_guard<std::mutex> lock(mutex);
      failures.push_back(message);
    }
    failed = true;
    if (reporter) reporter(message);
    if (onMainThread()) quitAll();
  }

  void quitAll() {
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
      if ((*it)->modal && IsValidWindowPtr((*it)->window)) QuitAppModalLoopForWindow((*it)->window);
  }

  void failStep(const Session& s, const Step& step, const std::string& reason, size_t remainingFrom) {
    failWith("window " + quoted(s.name) + ": " + step.describe() + ": " + reason +
             " (remaining: " + s.steps.describe(remainingFrom) + ")");
  }

  // Removes the queued answers of the session; answers their steps.
  template <typename Queue>
  static std::vector<std::string> takeOwnedBy(Queue& queue, uint64_t owner) {
    std::vector<std::string> steps;
    for (auto it = queue.begin(); it != queue.end();) {
      if (it->owner == owner) {
        steps.push_back(it->step);
        it = queue.erase(it);
      } else {
        ++it;
      }
    }
    return steps;
  }

  // Answers queued by the session's steps that no notification took.
  void reportUnusedAnswers(const Session& s) {
    std::vector<std::string> unused;
    {
      std::lock_guard<std::mutex> lock(mutex);
      unused = takeOwnedBy(answers, s.id);
    }
    std::vector<std::string> unusedColors = takeOwnedBy(colorAnswers, s.id);
    std::vector<std::string> unusedFiles = takeOwnedBy(fileAnswers, s.id);
    if (failed) return;
    for (const std::string& step : unusedFiles)
      failWith("window " + quoted(s.name) + ": " + step + ": no file dialog appeared for it");
    for (const std::string& step : unused)
      failWith("window " + quoted(s.name) + ": " + step + ": no notification appeared for it");
    for (const std::string& step : unusedColors)
      failWith("window " + quoted(s.name) + ": " + step + ": no colour picker appeared for it");
  }

  // ---- Matching windows -----------------------------------------------------
  void claim(Session& s) {
    std::string nib;
    if (CFStringRef n = ui::automation::copyWindowName(s.window)) {
      nib = utf8(n);
      CFRelease(n);
    }
    std::string title;
    CFStringRef t = nullptr;
    if (CopyWindowTitleAsCFString(s.window, &t) == noErr && t) {
      title = utf8(t);
      CFRelease(t);
    }
    for (auto it = queued.begin(); it != queued.end(); ++it) {
      if ((!nib.empty() && it->window == nib) || (!title.empty() && it->window == title)) {
        s.steps = std::move(it->steps);
        s.answered = true;
        queued.erase(it);
        return;
      }
    }
    for (const Answerer& answerer : answerers) {
      Steps steps;
      if (answerer(s.window, s.name, &steps)) {
        s.steps = std::move(steps);
        s.answered = true;
        return;
      }
    }
  }

  Session* find(WindowRef window) {
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
      if ((*it)->window == window && !(*it)->ended) return it->get();
    return nullptr;
  }

  void erase(Session* s) {
    for (auto it = sessions.begin(); it != sessions.end(); ++it)
      if (it->get() == s) {
        sessions.erase(it);
        return;
      }
  }

  // ---- ModalObserver ----------------------------------------------------------
  void modalLoopStarted(WindowRef window) override {
    flushDeferred();
    auto s = std::make_unique<Session>();
    s->id = nextSessionID++;
    s->window = window;
    s->name = windowName(window);
    s->modal = true;
    if (!failed) claim(*s);
    sessions.push_back(std::move(s));
    snapshotModal(window, "shown");
  }

  // A picture of a modal window for snapshotModalWindows.
  void snapshotModal(WindowRef window, const char* moment) {
    if (snapshotDir.empty() || !IsValidWindowPtr(window)) return;
    std::string file = snapshotDir + "/" + snapshotFileName(++snapshotCount, windowName(window), moment);
    std::string why;
    if (!saveWindowPNG(window, file, &why)) failWith("window " + quoted(windowName(window)) + ": " + why);
  }

  bool modalLoopIdle(WindowRef window) override {
    flushDeferred();
    Session* s = find(window);
    if (!s) {
      modalLoopStarted(window);
      s = find(window);
    }
    if (failed) {
      QuitAppModalLoopForWindow(window);
      return true;
    }
    if (!s->answered) {
      failWith("window " + quoted(s->name) + " is running modally and nothing answers it (queued: " +
               describeQueued() + ")");
      return true;
    }
    if (s->waiting) {
      // The loop itself waits a short step for work between polls.
      poll(*s);
      return true;
    }
    if (s->next < s->steps.list().size()) {
      advance(*s);
      return true;
    }
    failWith("window " + quoted(s->name) + " is still open after its steps (queued: " + s->steps.describe() + ")");
    return true;
  }

  void modalLoopEnded(WindowRef window) override {
    flushDeferred();
    snapshotModal(window, "closing");
    Session* s = find(window);
    if (!s) return;
    if (!failed && s->answered && (s->waiting || s->next < s->steps.list().size()))
      failWith("window " + quoted(s->name) + " closed before its steps were done (remaining: " +
               s->steps.describe(s->waiting ? s->waitStep : s->next) + ")");
    reportUnusedAnswers(*s);
    if (s->busy) {
      s->ended = true;
    } else {
      erase(s);
    }
  }

  // ---- Steps --------------------------------------------------------------------
  // Runs the session's next step.
  void advance(Session& s) {
    size_t index = s.next++;
    const Step& step = s.steps.list()[index];
    ++s.busy;
    Outcome outcome = execute(s, step, index);
    --s.busy;
    if (outcome == Outcome::Waiting) {
      s.waiting = true;
      s.waitStep = index;
    }
    if (s.ended && !s.busy) erase(&s);
  }

  // Checks the condition of the session's wait step.
  Outcome poll(Session& s) {
    const Step& step = s.steps.list()[s.waitStep];
    std::string unmet;
    bool holds = false;
    if (step.kind == Step::Kind::WaitEnabled) {
      ControlRef control = findControl(s.window, *step.target);
      std::optional<bool> enabled = isEnabled(control);
      holds = enabled && *enabled == step.flag;
      unmet = !control ? "there is no control " + step.target->describe() + " in the window"
                       : std::string("the control is still ") + (step.flag ? "disabled" : "enabled");
    } else {
      ++s.busy;
      holds = step.condition && step.condition(s.window);
      --s.busy;
      unmet = "the condition does not hold";
    }
    if (holds) {
      s.waiting = false;
      return Outcome::Done;
    }
    if (Clock::now() >= s.deadline) {
      s.waiting = false;
      char secs[32];
      std::snprintf(secs, sizeof secs, "%g", step.seconds);
      failStep(s, step, std::string("gave up after ") + secs + " s: " + unmet, s.next);
      return Outcome::Failed;
    }
    return Outcome::Waiting;
  }

  Outcome execute(Session& s, const Step& step, size_t index) {
    const size_t rest = index + 1;
    ControlRef control = nullptr;
    if (step.target) {
      control = findControl(s.window, *step.target);
      if (!control && step.kind != Step::Kind::WaitEnabled) {
        failStep(s, step, "there is no control " + step.target->describe() + " in the window", rest);
        return Outcome::Failed;
      }
    }
    auto fails = [&](const std::string& reason) {
      failStep(s, step, reason, rest);
      return Outcome::Failed;
    };
    auto checked = [&](bool holds, const std::string& found) { return holds ? Outcome::Done : fails(found); };

    switch (step.kind) {
      case Step::Kind::Click: {
        OSStatus st = ui::automation::click(control, static_cast<ControlPartCode>(step.number));
        return st == noErr ? Outcome::Done : fails(refusal(control, st));
      }
      case Step::Kind::Type:
      case Step::Kind::Append:
      case Step::Kind::Paste:
        return enterText(s, step, control, fails);
      case Step::Kind::Choose:
        return choose(step, control, fails);
      case Step::Kind::Command:
        sendCommand(s.window, static_cast<UInt32>(step.number));
        return failed ? Outcome::Failed : Outcome::Done;
      case Step::Kind::Key: {
        OSStatus st = ui::automation::pressKey(s.window, static_cast<UInt32>(step.number));
        return st == noErr ? Outcome::Done : fails("the toolkit refused the key (status " + std::to_string(st) + ")");
      }
      case Step::Kind::ExpectText: {
        std::optional<std::string> text = textOf(control);
        return checked(text == step.text, "the text is " + quoted(text.value_or("")));
      }
      case Step::Kind::ExpectValue: {
        std::optional<SInt32> value = valueOf(control);
        return checked(value && *value == step.number, "the value is " + std::to_string(value.value_or(0)));
      }
      case Step::Kind::ExpectEnabled:
        return checked(isEnabled(control) == step.flag,
                       std::string("the control is ") + (step.flag ? "disabled" : "enabled"));
      case Step::Kind::ExpectActive:
        return checked(isActive(control) == step.flag,
                       std::string("the control is ") + (step.flag ? "inactive" : "active"));
      case Step::Kind::ExpectVisible:
        return checked(isVisible(control) == step.flag,
                       std::string("the control is ") + (step.flag ? "hidden" : "visible"));
      case Step::Kind::ExpectItems: {
        if (std::optional<std::vector<std::string>> items = comboItemsOf(control))
          return checked(*items == step.texts, "the items are " + joinQuoted(*items));
        MenuRef menu = menuOf(control);
        if (!menu) return fails("the control has no menu");
        std::vector<std::string> texts = menuItemTexts(menu);
        return checked(texts == step.texts, "the items are " + joinQuoted(texts));
      }
      case Step::Kind::ExpectSelected: {
        if (!menuOf(control)) return fails("the control has no menu");
        std::optional<std::string> chosen = selectedItemOf(control);
        return checked(chosen == step.text,
                       chosen ? "the chosen item is " + quoted(*chosen) : std::string("no item is chosen"));
      }
      case Step::Kind::WaitEnabled:
      case Step::Kind::WaitUntil: {
        s.waitStep = index;
        s.waiting = true;
        s.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(step.seconds > 0 ? step.seconds : 0));
        Outcome outcome = poll(s);
        return outcome;
      }
      case Step::Kind::Call:
        if (step.action) step.action(s.window);
        return failed ? Outcome::Failed : Outcome::Done;
      case Step::Kind::Answer: {
        std::lock_guard<std::mutex> lock(mutex);
        answers.push_back({step.button, step.text, s.id, step.describe()});
        return Outcome::Done;
      }
      case Step::Kind::AnswerColor:
        colorAnswers.push_back({step.flag ? std::optional<RGBColor>(step.color) : std::nullopt, s.id, step.describe()});
        return Outcome::Done;
      case Step::Kind::AnswerFile:
        fileAnswers.push_back({step.texts, step.flag, s.id, step.describe()});
        return Outcome::Done;
      case Step::Kind::DropColor: {
        OSErr err = dropColor(control, step.color);
        if (err == dragNotAcceptedErr) return fails("the control refused the drop");
        return err == noErr ? (failed ? Outcome::Failed : Outcome::Done) : fails(refusal(control, err));
      }
      case Step::Kind::Drag: {
        ControlRef to = findControl(s.window, *step.destination);
        if (!to) return fails("there is no control " + step.destination->describe() + " in the window");
        DragGesture g = dragFrom(control, to);
        if (g.click != noErr) return fails(refusal(control, g.click));
        if (!g.started) return fails("the control started no drag");
        if (g.drop != noErr) return fails("the destination refused the drop (status " + std::to_string(g.drop) + ")");
        return failed ? Outcome::Failed : Outcome::Done;
      }
      case Step::Kind::ChooseFont: {
        std::string why = chooseFont(step.text, static_cast<double>(step.number));
        return why.empty() ? (failed ? Outcome::Failed : Outcome::Done) : fails(why);
      }
      case Step::Kind::CloseFontPanel: {
        std::string why = closeFontPanel();
        return why.empty() ? (failed ? Outcome::Failed : Outcome::Done) : fails(why);
      }
      case Step::Kind::Snapshot: {
        std::string why;
        return saveWindowPNG(s.window, step.text, &why) ? Outcome::Done : fails(why);
      }
      case Step::Kind::ClickRow:
      case Step::Kind::ClickHeader:
      case Step::Kind::ExpectRow: {
        std::string why = step.kind == Step::Kind::ExpectRow ? lists::expectRow(control, static_cast<int>(step.number), step.texts)
                          : step.path.empty()                 ? std::string("no row or column given")
                          : step.kind == Step::Kind::ClickRow
                              ? lists::clickRow(control, step.path[0], step.flag, step.number == 2)
                              : lists::clickHeader(control, step.path[0]);
        return why.empty() ? (failed ? Outcome::Failed : Outcome::Done) : fails(why);
      }
    }
    return fails("unknown step");
  }

  template <typename Fails>
  Outcome enterText(Session& s, const Step& step, ControlRef field, Fails& fails) {
    ControlKind kind{};
    if (GetControlKind(field, &kind) == noErr && kind.kind == kControlKindClock) return typeIntoClock(s, step, field, fails);
    cf::Ref<const __CFString> text = makeString(step.text);
    // Focus first (typing nothing only focuses), then place the selection:
    // all of the text to replace it, its end to append.
    OSStatus st = ui::automation::typeText(field, CFSTR(""));
    if (st == paramErr) return fails("the control is not a text field");
    if (st != noErr) return fails(refusal(field, st));
    ControlEditTextSelectionRec selection{0, 32767};
    if (step.kind == Step::Kind::Append) selection.selStart = 32767;
    st = SetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof selection, &selection);
    if (st != noErr) return fails("the control is not a text field");
    if (step.kind == Step::Kind::Paste) {
      st = ui::automation::pasteText(field, text.get());
    } else if (step.text.empty()) {
      // Replacing with nothing: delete the selected text.
      st = step.kind == Step::Kind::Type ? ui::automation::pressKey(s.window, kBackspaceCharCode) : noErr;
    } else {
      st = ui::automation::typeText(field, text.get());
    }
    if (st != noErr) return fails(refusal(field, st));
    return failed ? Outcome::Failed : Outcome::Done;
  }

  // A clock is typed as a person does: a click on its first field, then
  // each character as a key press ("14:05", "12/27/2026").
  template <typename Fails>
  Outcome typeIntoClock(Session& s, const Step& step, ControlRef clock, Fails& fails) {
    if (step.kind != Step::Kind::Type) return fails("a clock can only be typed into");
    OSStatus st = ui::automation::click(clock, 0);
    if (st != noErr) return fails(refusal(clock, st));
    ControlRef focus = nullptr;
    GetKeyboardFocus(s.window, &focus);
    if (focus != clock) return fails("the clock takes no typing");
    cf::Ref<const __CFString> keys = makeString(step.text);
    for (CFIndex i = 0; i < CFStringGetLength(keys.get()); ++i) {
      st = ui::automation::pressCharacter(s.window, CFStringGetCharacterAtIndex(keys.get(), i));
      if (st != noErr && st != eventNotHandledErr) return fails(refusal(clock, st));
      if (failed) return Outcome::Failed;
    }
    return failed ? Outcome::Failed : Outcome::Done;
  }

  template <typename Fails>
  Outcome choose(const Step& step, ControlRef control, Fails& fails) {
    if (comboItemsOf(control)) {
      if (step.path.size() != 1) return fails("a combo box's list has no submenus: give one item");
      std::string why = lists::chooseComboItem(control, step.path[0]);
      return why.empty() ? (failed ? Outcome::Failed : Outcome::Done) : fails(why);
    }
    MenuRef menu = menuOf(control);
    if (!menu) return fails("the control has no menu");
    if (step.path.empty()) return fails("no item given");
    MenuItemIndex index = 0;
    for (size_t i = 0; i < step.path.size(); ++i) {
      index = resolveItem(menu, step.path[i]);
      if (!index)
        return fails("there is no item " + step.path[i].describe() + " in the menu (items: " +
                     joinQuoted(menuItemTexts(menu)) + ")");
      if (i + 1 < step.path.size()) {
        MenuRef submenu = nullptr;
        if (GetMenuItemHierarchicalMenu(menu, index, &submenu) != noErr || !submenu)
          return fails("the item " + step.path[i].describe() + " has no submenu");
        menu = submenu;
      }
    }
    OSStatus st = step.path.size() == 1 ? ui::automation::choosePopupItem(control, index)
                                        : ui::automation::chooseMenuItem(menu, index);
    if (st == paramErr)
      return fails("the item " + step.path.back().describe() +
                   " cannot be chosen (disabled, a separator or a section header)");
    if (st != noErr) return fails(refusal(control, st));
    return failed ? Outcome::Failed : Outcome::Done;
  }

  // A command-process event, as a menu key-equivalent sends one: to the
  // window's keyboard focus, else the window.
  static void sendCommand(WindowRef window, UInt32 commandID) {
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeUserEvent, &event) != noErr)
      return;
    HICommand command{};
    command.commandID = commandID;
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    SendEventToEventTarget(event, focus ? GetControlEventTarget(focus) : GetWindowEventTarget(window));
    ReleaseEvent(event);
  }

  // ---- Notifications --------------------------------------------------------------
  static CFOptionFlags respondTrampoline(const PlatformUserNotification* n, void* refcon) {
    return static_cast<Impl*>(refcon)->respond(*n);
  }

  CFOptionFlags respond(const PlatformUserNotification& n) {
    Notification seen;
    seen.isAlert = n.isAlert != 0;
    seen.header = utf8(n.alertHeader);
    seen.message = utf8(n.alertMessage);
    seen.defaultButton = utf8(n.defaultButtonTitle);
    seen.alternateButton = utf8(n.alternateButtonTitle);
    seen.otherButton = utf8(n.otherButtonTitle);
    seen.flags = n.flags;
    seen.answer = Button::Cancel;

    std::string what = std::string(seen.isAlert ? "alert " : "notice ") +
                       (seen.header.empty() ? "with no header" : quoted(seen.header));
    std::string problem;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!failed) {
        if (answers.empty()) {
          problem = what + " appeared and nothing answers it (message: " +
                    ((n.flags & kPlatformUserNotificationSecretMessageFlag) ? std::string("withheld, it is secret")
                                                                            : quoted(seen.message)) +
                    ")";
        } else {
          PendingAnswer a = answers.front();
          answers.pop_front();
          bool exists = a.button == Button::Default || a.button == Button::Cancel ||
                        (a.button == Button::Alternate && n.alternateButtonTitle) ||
                        (a.button == Button::Other && n.otherButtonTitle);
          if (!a.header.empty() && a.header != seen.header) {
            problem = what + " appeared instead of the one " + a.step + " awaits";
          } else if (!exists) {
            problem = what + " has no " + buttonName(a.button) + " button (" + a.step + ")";
          } else {
            seen.answer = a.button;
          }
        }
      }
      notifications.push_back(seen);
    }
    if (!problem.empty()) failWith(problem);
    return responseFor(seen.answer);
  }

  // ---- Colour pickers ---------------------------------------------------------------
  static Boolean colorTrampoline(const char* prompt, const RGBColor*, RGBColor* chosen, void* refcon) {
    return static_cast<Impl*>(refcon)->respondColor(prompt ? prompt : "", chosen);
  }

  bool respondColor(const std::string& prompt, RGBColor* chosen) {
    if (failed) return false;
    if (colorAnswers.empty()) {
      failWith("colour picker " + quoted(prompt) + " appeared and nothing answers it");
      return false;
    }
    PendingColor answer = colorAnswers.front();
    colorAnswers.pop_front();
    if (!answer.color) return false;
    *chosen = *answer.color;
    return true;
  }

  // ---- File dialogs -----------------------------------------------------------------
  static Boolean fileTrampoline(const PlatformNavRequest* request, CFArrayRef* outPaths, void* refcon) {
    return static_cast<Impl*>(refcon)->respondFile(*request, outPaths);
  }

  bool respondFile(const PlatformNavRequest& request, CFArrayRef* outPaths) {
    if (failed) return false;
    const std::string what = ui::nav::describe(request);
    if (fileAnswers.empty()) {
      failWith(what + " appeared and nothing answers it");
      return false;
    }
    PendingFile answer = fileAnswers.front();
    fileAnswers.pop_front();
    if (answer.paths.empty()) return false;
    const bool put = request.kind == kPlatformNavPutFile;
    if (answer.save != put) {
      failWith(answer.step + ": the dialog is a " + what);
      return false;
    }
    std::string why = ui::nav::refusal(request, answer.paths);
    if (!why.empty()) {
      failWith(answer.step + ": " + what + ": " + why);
      return false;
    }
    CFMutableArrayRef paths = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const std::string& p : answer.paths) CFArrayAppendValue(paths, makeString(p).get());
    *outPaths = paths;
    return true;
  }

  // ---- Descriptions -----------------------------------------------------------------
  std::string describeQueued() const {
    std::string s;
    for (const Queued& q : queued) s += (s.empty() ? "" : "; ") + ("window " + quoted(q.window) + ": " + q.steps.describe());
    std::lock_guard<std::mutex> lock(mutex);
    for (const PendingAnswer& a : answers)
      if (a.owner == 0) s += (s.empty() ? "" : "; ") + a.step;
    return s.empty() ? "nothing" : s;
  }

  // ---- State ------------------------------------------------------------------------
  const FailureMode mode;
  const Reporter reporter;
  const std::thread::id mainThread = std::this_thread::get_id();
  Impl* previous = nullptr;
  ui::automation::ModalObserver* previousObserver = nullptr;
  PlatformUserNotificationResponder previousResponder = nullptr;
  void* previousResponderRefcon = nullptr;
  PlatformColorPickerResponder previousColorResponder = nullptr;
  void* previousColorRefcon = nullptr;
  // Main thread only, as the picker is.
  std::deque<PendingColor> colorAnswers;
  PlatformNavResponder previousNavResponder = nullptr;
  void* previousNavRefcon = nullptr;
  // Main thread only, as the file dialogs are.
  std::deque<PendingFile> fileAnswers;
  std::function<void(const std::string&)> previousFailureHandler;

  std::deque<Queued> queued;
  std::vector<Answerer> answerers;
  // Outermost first; Session objects keep their address while nested
  // loops come and go.
  std::vector<std::unique_ptr<Session>> sessions;
  uint64_t nextSessionID = 1;
  // snapshotModalWindows: the folder (empty: no pictures) and the pictures
  // taken so far.
  std::string snapshotDir;
  unsigned snapshotCount = 0;

  std::atomic<bool> failed{false};
  // Guards what notifications from other threads touch.
  mutable std::mutex mutex;
  std::deque<PendingAnswer> answers;
  std::vector<Notification> notifications;
  std::vector<std::string> failures;
  std::vector<std::string> deferred;
};

Robot::Robot(FailureMode mode, Reporter reporter) : impl_(std::make_unique<Impl>(mode, std::move(reporter))) {
  impl_->install();
}

Robot::~Robot() {
  Impl& r = *impl_;
  r.flushDeferred();
  if (!r.failed) {
    for (const Impl::Queued& q : r.queued)
      r.failWith("steps queued for window " + quoted(q.window) + " were never run: " + q.steps.describe());
    std::vector<std::string> unused;
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      for (const Impl::PendingAnswer& a : r.answers) unused.push_back(a.step);
    }
    for (const std::string& step : unused) r.failWith(step + ": no notification appeared for it");
    for (const Impl::PendingColor& c : r.colorAnswers) r.failWith(c.step + ": no colour picker appeared for it");
    for (const Impl::PendingFile& f : r.fileAnswers) r.failWith(f.step + ": no file dialog appeared for it");
  }
  r.uninstall();
}

void Robot::queue(std::string window, Steps steps) {
  impl_->queued.push_back({std::move(window), std::move(steps)});
}

void Robot::answer(Button button, std::string expectedHeader) {
  Step step;
  step.kind = Step::Kind::Answer;
  step.button = button;
  step.text = std::move(expectedHeader);
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->answers.push_back({step.button, step.text, 0, step.describe()});
}

void Robot::load(const Script& script) {
  for (const Step& step : script.answers.list()) answer(step.button, step.text);
  for (const ScriptWindow& w : script.windows) queue(w.window, w.steps);
}

void Robot::addAnswerer(Answerer answerer) { impl_->answerers.push_back(std::move(answerer)); }

void Robot::snapshotModalWindows(std::string directory) { impl_->snapshotDir = std::move(directory); }

bool Robot::perform(WindowRef window, const Steps& steps) {
  Impl& r = *impl_;
  r.flushDeferred();
  if (r.failed) return false;
  Impl::Session s;
  s.id = r.nextSessionID++;
  s.window = window;
  s.name = windowName(window);
  s.answered = true;
  s.steps = steps;
  // Serves what the last step posted, as the main event loop would.
  auto serve = [] {
    for (int i = 0; i < 10000 && CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource; ++i) {
    }
  };
  while (!r.failed && (s.waiting || s.next < s.steps.list().size())) {
    if (s.waiting) {
      if (r.poll(s) == Impl::Outcome::Waiting) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.005, true);
    } else {
      r.advance(s);
      serve();
    }
    r.flushDeferred();
  }
  r.reportUnusedAnswers(s);
  return !r.failed;
}

std::string Robot::describeQueued() const { return impl_->describeQueued(); }

std::vector<std::string> Robot::failures() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->failures;
}

bool Robot::failed() const { return impl_->failed; }

std::vector<Notification> Robot::notifications() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->notifications;
}

void fail(const std::string& message) {
  if (currentRobot) {
    currentRobot->failWith(message);
  } else {
    ui::automation::fail(message);
  }
}

}  // namespace robot
