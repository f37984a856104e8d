// The dynamic radio-button finishing dialogs: their choices (one table per
// dialog, in the order the dialog lists them), their handlers and what OK
// writes into the panel's context.
//
// No process-wide state.
#include "paperoutput/finishing/DynamicFinishingDialogs.h"

#include <string>

#include "paperoutput/PaperOutputContext.h"
#include "paperoutput/finishing/FinishingDialog.h"
#include "services/LocalizedText.h"
#include "services/PPDAccess.h"

namespace {

// Runs six radio-button dialogs from tables: a Dialog row says which choices to show, which
// context field takes the result and what else changes with it. runDynamicDialog filters the
// choices, describes them to CreateFinishingDialog in a dictionary, and copies the radios it gets
// back into the array radiosOf picks for the kind. While the modal loop runs, handleDialogEvent
// switches off the other radios on a click and ends the loop on OK or Cancel. After OK the radios
// are matched to the choices by index, so both must stay in the same order.
struct Choice {
  SInt32 id;             // control ID number, signature 'Vshl'
  CFStringRef titleKey;  // "Localizable" key of the radio's title
  const char* image;     // picture of the choice
  SInt32 value;          // the finishing value the choice stands for
  CFStringRef feature;   // installed feature the choice needs, or NULL
};

// Only the last row depends on a feature. Without it the dialog has three choices and the fourth
// slot of oneStapleRadios stays null. That array holds four, so a fifth row would also need a
// larger array, as radios beyond its size are not copied.
const Choice kOneStapleChoices[] = {
    {1001, CFSTR("Portrait - Top Left or Landscape - Top Right"), "ProductionFinishing_1St_TLTR.gif", kStaple1TopLeft,
     nullptr},
    {1003, CFSTR("Portrait - Bottom Left or Landscape - Top Left"), "ProductionFinishing_1St_BLTL.gif",
     kStaple1BottomLeft, nullptr},
    {1005, CFSTR("Portrait - Top Right or Landscape - Bottom Right"), "ProductionFinishing_1St_TRBR.gif",
     kStaple1TopRight, nullptr},
    {1008, CFSTR("Portrait - Bottom Right or Landscape - Bottom Left"), "ProductionFinishing_1St_BRBL.gif",
     kStaple1BottomRight, CFSTR("1StapleBR")},
};
const Choice kTwoStaplesChoices[] = {
    {1101, CFSTR("Portrait - Left or Landscape - Top"), "ProductionFinishing_2St_LT.gif", kStaple2Left, nullptr},
    {1107, CFSTR("Portrait - Right or Landscape - Bottom"), "ProductionFinishing_2St_RB.gif", kStaple2Right, nullptr},
};
const Choice kCenterStapleChoices[] = {
    {1801, CFSTR("Portrait - Left or Landscape - Top"), "ProductionFinishing_CtSt_LT.gif", kCenterStapleLeft, nullptr},
    {1803, CFSTR("Portrait - Top or Landscape - Right"), "ProductionFinishing_CtSt_TR.gif", kCenterStapleTop, nullptr},
    {1805, CFSTR("Portrait - Bottom or Landscape - Left"), "ProductionFinishing_CtSt_BL.gif", kCenterStapleBottom,
     nullptr},
    {1807, CFSTR("Portrait - Right or Landscape - Bottom"), "ProductionFinishing_CtSt_RB.gif", kCenterStapleRight,
     nullptr},
};
// The images name the two-hole punch; three and four holes put "3Hp" and
// "4Hp" in place of "2Hp".
const Choice kHolePunchChoices[] = {
    {1902, CFSTR("Portrait - Left or Landscape - Top"), "ProductionFinishing_2Hp_LT.gif", kHolePunchLeft, nullptr},
    {1904, CFSTR("Portrait - Top or Landscape - Right"), "ProductionFinishing_2Hp_TR.gif", kHolePunchTop, nullptr},
    {1906, CFSTR("Portrait - Bottom or Landscape - Left"), "ProductionFinishing_2Hp_BL.gif", kHolePunchBottom,
     nullptr},
    {1908, CFSTR("Portrait - Right or Landscape - Bottom"), "ProductionFinishing_2Hp_RB.gif", kHolePunchRight,
     nullptr},
};
const Choice kBindChoices[] = {
    {1201, CFSTR("Portrait - Left or Landscape - Top"), "ProductionFinishing_Bnd_LT.gif", kBindLeftOrTop, nullptr},
    {1203, CFSTR("Portrait - Right or Landscape - Bottom"), "ProductionFinishing_Bnd_RB.gif", kBindRightOrBottom,
     nullptr},
};
const Choice kFoldChoices[] = {
    {1301, CFSTR("C Tri-Fold"), "ProductionFinishing_C_Fold.gif", kFoldCTriFold, nullptr},
    {1303, CFSTR("Z Tri-Fold"), "ProductionFinishing_Z_Fold.gif", kFoldZTriFold, nullptr},
};

// The finishing value fields a confirmed position clears.
enum Clear : unsigned {
  // Each row of kDialogs leaves out the bit of its own field. The clearing happens after the
  // result is stored, so including that bit would wipe the choice just made.
  kClearStaple1 = 1u << 0,
  kClearStaple2 = 1u << 1,
  kClearCenter = 1u << 2,
  kClearHolePunch = 1u << 3,
  kClearZFold = 1u << 4,
  kClearFold = 1u << 5,
  kClearBind = 1u << 6,
};

enum class Kind { oneStaple, twoStaples, centerStaple, holePunch, bind, fold };

// One dialog: its window title, choices and what OK writes.
struct Dialog {
  Kind kind;
  CFStringRef titleKey;
  const Choice* choices;
  size_t choiceCount;
  // A pointer to member, so that one function can read and write the right field for every kind.
  SInt32 _PaperOutputContext::*field;
  // Stored only if no radio is on and no unoffered two-staple edge is being kept.
  SInt32 noneValue;           // the result when no choice is on
  SInt32 option;              // FinishingOptions of a position
  unsigned clears;            // fields a position sets to 0
  bool squareFoldTrimOff;     // a position turns square fold and trim off
  bool noPositionIsUnset;     // with no position FinishingOptions becomes 0x80000000
  CFStringRef helpPage;       // NULL: none
  // The three staple rows share one handler, which works out the kind from the context's radios.
  EventHandlerProcPtr handler;
};

// Rows are found by kind, so their order matters only for the fallback in dialogOf. The hole-punch
// row has no title because its title depends on the hole count and comes from kHolePunchTitles.
const Dialog kDialogs[] = {
    {Kind::oneStaple, CFSTR("1 Staple"), kOneStapleChoices, std::size(kOneStapleChoices),
     &_PaperOutputContext::FinishingStaple1Value, 0, kFinishingOneStaple,
     kClearStaple2 | kClearCenter | kClearHolePunch | kClearZFold | kClearFold | kClearBind, true, false,
     CFSTR("paper_output/finishing/db_1_staple_d.htm"), finishingStapleEventHandler},
    {Kind::twoStaples, CFSTR("2 Staples"), kTwoStaplesChoices, std::size(kTwoStaplesChoices),
     &_PaperOutputContext::FinishingStaple2Value, 0, kFinishingTwoStaples,
     kClearStaple1 | kClearCenter | kClearHolePunch | kClearZFold | kClearFold | kClearBind, false, false,
     CFSTR("paper_output/finishing/db_2_staples_d.htm"), finishingStapleEventHandler},
    {Kind::centerStaple, CFSTR("Center Staple"), kCenterStapleChoices, std::size(kCenterStapleChoices),
     &_PaperOutputContext::FinishingStapleCenterValue, 0, kFinishingCenterStaple,
     kClearStaple1 | kClearStaple2 | kClearHolePunch | kClearZFold | kClearFold | kClearBind, true, false, nullptr,
     finishingStapleEventHandler},
    {Kind::holePunch, nullptr, kHolePunchChoices, std::size(kHolePunchChoices),
     &_PaperOutputContext::FinishingHolePunchValue, kHolePunchNone, kFinishingHolePunch,
     kClearStaple1 | kClearStaple2 | kClearCenter | kClearZFold | kClearFold | kClearBind, true, false,
     CFSTR("paper_output/finishing/db_2_3_or_4_hole_punch_d.htm"), finishingHolePunchEventHandler},
    {Kind::bind, CFSTR("Bind"), kBindChoices, std::size(kBindChoices), &_PaperOutputContext::FinishingBindValue,
     kBindNone, kFinishingBind, kClearStaple1 | kClearStaple2 | kClearCenter | kClearHolePunch | kClearZFold | kClearFold,
     false, true, CFSTR("paper_output/finishing/db_bind_d.htm"), finishingBindEventHandler},
    {Kind::fold, CFSTR("Fold"), kFoldChoices, std::size(kFoldChoices), &_PaperOutputContext::FinishingFoldValue,
     kFoldNoneCode, kFinishingTriFold,
     kClearStaple1 | kClearStaple2 | kClearCenter | kClearHolePunch | kClearZFold | kClearBind, false, true,
     CFSTR("paper_output/finishing/db_folding_d.htm"), finishingFoldEventHandler},
};

// The hole-punch dialog's title key per hole code 3, 4, 5.
const CFStringRef kHolePunchTitles[] = {CFSTR("2 Hole Punch"), CFSTR("3 Hole Punch"), CFSTR("4 Hole Punch")};

// The first row is a fallback for a kind without a row; all six kinds have one at present.
const Dialog& dialogOf(Kind kind) {
  for (const Dialog& d : kDialogs)
    if (d.kind == kind) return d;
  return kDialogs[0];
}

// The context's radio field of the dialog and its size.
ControlRef* radiosOf(_FinishingContext* c, Kind kind, size_t* count) {
  // The count is the size of the array, not the number of radios on show. Slots beyond the offered
  // choices are null, so callers test each one before use.
  switch (kind) {
    case Kind::oneStaple: *count = std::size(c->oneStapleRadios); return c->oneStapleRadios;
    case Kind::twoStaples: *count = std::size(c->twoStaplesRadios); return c->twoStaplesRadios;
    case Kind::centerStaple: *count = std::size(c->centerStapleRadios); return c->centerStapleRadios;
    case Kind::holePunch: *count = std::size(c->holePunchRadios); return c->holePunchRadios;
    case Kind::bind: *count = std::size(c->bindRadios); return c->bindRadios;
    case Kind::fold: *count = std::size(c->foldRadios); return c->foldRadios;
  }
  *count = 0;
  return nullptr;
}

// The choices offered: those whose feature (if any) is installed.
std::vector<const Choice*> offeredChoices(const Dialog& d) {
  // The pointers lead into the static tables and stay valid after the vector is gone. Filtering
  // keeps the table order, but an index into this list may differ from the table's index once a
  // row has been dropped.
  std::vector<const Choice*> out;
  for (size_t i = 0; i < d.choiceCount; ++i)
    if (!d.choices[i].feature || getInstalledFeature(d.choices[i].feature)) out.push_back(&d.choices[i]);
  return out;
}

// For code 4, "ProductionFinishing_2Hp_LT.gif" becomes "ProductionFinishing_3Hp_LT.gif", since
// code 4 means three holes. The replacement has the same length, and a name without "2Hp" comes
// back unchanged.
std::string holePunchImage(const char* image, SInt32 holes) {
  std::string name = image;
  const char* count = holes == kHolePunchThreeHoles ? "3Hp" : holes == kHolePunchFourHoles ? "4Hp" : "2Hp";
  if (size_t at = name.find("2Hp"); at != std::string::npos) name.replace(at, 3, count);
  return name;
}

// Runs the window handler's common part for a dialog kind.
OSStatus handleDialogEvent(EventRef event, _FinishingContext* c, Kind kind, CFStringRef helpPage) {
  if (!c) return eventNotHandledErr;
  const UInt32 eventClass = GetEventClass(event);
  const UInt32 eventKind = GetEventKind(event);
  if (eventClass == kEventClassControl && eventKind == kEventControlHit) {
    ControlRef hit = FinishingEventControl(event);
    ControlID id{};
    if (!hit || GetControlID(hit, &id) != noErr || id.signature != kFinishingShellSignature) return eventNotHandledErr;
    size_t count = 0;
    ControlRef* radios = radiosOf(c, kind, &count);
    bool mine = false;
    // Membership is settled before anything is changed, so a click on another control with the
    // same signature does not clear the current choice. Null slots cannot match, because hit is
    // known to be non-null.
    for (size_t i = 0; i < count; ++i) mine = mine || radios[i] == hit;
    if (!mine) return eventNotHandledErr;
    // Only the other radios are switched off; the clicked one is not set here. The event is then
    // reported as not handled so that it can continue to other handlers.
    for (size_t i = 0; i < count; ++i)
      if (radios[i] && radios[i] != hit) SetControl32BitValue(radios[i], 0);
    return eventNotHandledErr;
  }
  if (eventClass != kEventClassCommand || eventKind != kEventCommandProcess) return eventNotHandledErr;
  switch (FinishingEventCommand(event)) {
    case kFinishingOKCommand: FinishingDialogEnd(c, true); return noErr;
    case kFinishingCancelCommand: FinishingDialogEnd(c, false); return noErr;
    case kFinishingHelpCommand:
      // A dialog without a page still answers noErr, so the help command stops here either way.
      if (helpPage) FinishingDialogHelp(c, helpPage);
      return noErr;
    default: return eventNotHandledErr;
  }
}

// Writes 0 to each selected field, whatever noneValue that field's own dialog uses.
void clearFields(_PaperOutputContext* p, unsigned clears) {
  if (clears & kClearStaple1) p->FinishingStaple1Value = 0;
  if (clears & kClearStaple2) p->FinishingStaple2Value = 0;
  if (clears & kClearCenter) p->FinishingStapleCenterValue = 0;
  if (clears & kClearHolePunch) p->FinishingHolePunchValue = 0;
  if (clears & kClearZFold) p->FinishingZFoldValue = 0;
  if (clears & kClearFold) p->FinishingFoldValue = 0;
  if (clears & kClearBind) p->FinishingBindValue = 0;
}

// A ticket's top or bottom two-staple edge: not offered by the dialog,
// kept when the user chooses no other.
bool isUnofferedTwoStaples(SInt32 value) { return value == kStaple2Top || value == kStaple2Bottom; }

// The holes argument is read only for the hole-punch kind, where it must be 3, 4 or 5 because it
// indexes the title table unchecked. RunModalHolePunchFinishingDialog makes that check, and the
// other callers pass 0.
OSStatus runDynamicDialog(const Dialog& d, _PaperOutputContext* p, SInt32 holes) {
  if (!p) return paramErr;
  _FinishingContext c{};
  c.bundle = p->bundle;
  const std::vector<const Choice*> choices = offeredChoices(d);
  // Code 3 gives index 0, "2 Hole Punch", and code 5 gives index 2, "4 Hole Punch".
  const CFStringRef titleKey = d.kind == Kind::holePunch ? kHolePunchTitles[holes - kHolePunchTwoHoles] : d.titleKey;

  CFStringRef title = CopyLocalizedFormattedString(c.bundle, titleKey);
  CFMutableArrayRef titles = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  CFMutableArrayRef buttons = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  CFMutableArrayRef images = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  std::vector<ControlID> ids;
  for (const Choice* choice : choices) {
    if (CFStringRef t = CopyLocalizedFormattedString(c.bundle, choice->titleKey)) {
      // The array retains what is appended, so the local reference is released straight away; the
      // image names and button titles below follow the same pattern.
      CFArrayAppendValue(titles, t);
      CFRelease(t);
    }
    const std::string image = d.kind == Kind::holePunch ? holePunchImage(choice->image, holes) : choice->image;
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, image.c_str(), kCFStringEncodingUTF8);
    CFArrayAppendValue(images, name);
    CFRelease(name);
    ids.push_back({kFinishingShellSignature, choice->id});
  }
  for (CFStringRef key : {CFSTR("OK"), CFSTR("Cancel")}) {
    if (CFStringRef t = CopyLocalizedFormattedString(c.bundle, key)) {
      CFArrayAppendValue(buttons, t);
      CFRelease(t);
    }
  }
  CFMutableDictionaryRef description = CreateFinishingDescription();
  if (title) CFDictionarySetValue(description, kDynamicWindowTitleKey, title);
  CFDictionarySetValue(description, kDynamicTitlesKey, titles);
  CFDictionarySetValue(description, kDynamicButtonTitlesKey, buttons);
  CFDictionarySetValue(description, kDynamicImageFileNamesKey, images);
  // This is a bare pointer into the vector's storage. The vector must not grow after this line and
  // has to outlive every use of the description.
  CFDictionarySetValue(description, kDynamicControlIDsKey, ids.data());

  WindowRef window = nullptr;
  OSStatus status = CreateFinishingDialog(CFArrayGetCount(titles), description, c.bundle, p->window, &window);
  // The window is tested rather than the status, so a window that comes back together with an
  // error is still disposed of. In that case it is never shown and the building error is what the
  // caller gets.
  if (window) {
    c.window = window;
    c.drawNormalImageFirst = true;
    EventHandlerUPP windowUPP = NewEventHandlerUPP(d.handler);
    EventHandlerUPP drawUPP = NewEventHandlerUPP(DrawHandler);
    static const EventTypeSpec kWindowEvents[] = {{kEventClassControl, kEventControlHit},
                                                  {kEventClassCommand, kEventCommandProcess}};
    static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
    OSStatus installed = InstallWindowEventHandler(window, windowUPP, GetEventTypeCount(kWindowEvents),
                                                   kWindowEvents, &c, nullptr);
    auto panes = static_cast<CFArrayRef>(CFDictionaryGetValue(description, kDynamicUserPanesKey));
    auto radios = static_cast<CFArrayRef>(CFDictionaryGetValue(description, kDynamicRadioButtonsKey));
    for (CFIndex i = 0; panes && i < CFArrayGetCount(panes); ++i) {
      auto pane = static_cast<ControlRef>(const_cast<void*>(CFArrayGetValueAtIndex(panes, i)));
      installed = InstallControlEventHandler(pane, drawUPP, 1, kDrawEvents, &c, nullptr);
    }
    size_t fieldCount = 0;
    // The radios must be in the context before the loop starts, because the handlers look for the
    // clicked control there and stapleKindOf tells the staple dialogs apart by it. The copy stops
    // at the shorter of the returned list and the array.
    ControlRef* field = radiosOf(&c, d.kind, &fieldCount);
    for (CFIndex i = 0; radios && i < CFArrayGetCount(radios) && size_t(i) < fieldCount; ++i)
      field[i] = static_cast<ControlRef>(const_cast<void*>(CFArrayGetValueAtIndex(radios, i)));

    if (status == noErr) {
      // The initial choice: the one of the current value, else the first.
      const SInt32 current = p->*d.field;
      for (size_t i = 0; i < fieldCount; ++i)
        if (field[i]) SetControl32BitValue(field[i], 0);
      // Starting at 0 makes the first choice the default when the current value matches nothing,
      // as with a bottom-right staple whose feature is not installed. With all four staple choices
      // offered, a current value of kStaple1TopRight gives index 2.
      size_t chosen = 0;
      for (size_t i = 0; i < choices.size() && i < fieldCount; ++i)
        if (choices[i]->value == current) chosen = i;
      // For a top or bottom two-staple edge no radio is switched on, so the user does not see a
      // position that differs from the stored one.
      const bool keepUnoffered = d.kind == Kind::twoStaples && isUnofferedTwoStaples(current);
      if (field[chosen] && !keepUnoffered) SetControl32BitValue(field[chosen], 1);

      ShowWindow(window);
      // Only the OK command clears this, so the block below is skipped however else the loop ends.
      c.cancelled = true;
      RunAppModalLoopForWindow(window);

      if (!c.cancelled) {
        SInt32 result = d.noneValue;
        bool position = false;
        // The first radio found on decides the result; field[i] belongs to choices[i], the
        // filtered list, not to row i of the table.
        for (size_t i = 0; i < choices.size() && i < fieldCount; ++i) {
          if (field[i] && GetControl32BitValue(field[i])) {
            result = choices[i]->value;
            position = true;
            break;
          }
        }
        // Keeping the old edge counts as a position, so the option and the clearing below apply
        // just as they do for a clicked radio.
        if (!position && keepUnoffered) {
          result = current;
          position = true;
        }
        // The field is written even without a position, and then receives noneValue. The hole
        // count below is likewise stored in both cases.
        p->*d.field = result;
        if (d.kind == Kind::holePunch) p->FinishingHolePunchOptions = holes;
        // Confirming the left edge in the two-staples dialog, for example, stores kStaple2Left,
        // sets the option to kFinishingTwoStaples and zeroes the one-staple, centre, hole-punch,
        // Z-fold, fold and bind values. Square fold and trim stay as they were, because that row's
        // flag is false.
        if (position) {
          p->FinishingOptions = d.option;
          clearFields(p, d.clears);
          if (d.squareFoldTrimOff) {
            p->squareFoldEnabled = false;
            p->trimEnabled = false;
          }
        } else if (d.noPositionIsUnset) {
          // Only the bind and fold rows get here. The staple and hole-punch dialogs leave
          // FinishingOptions at its old value when no radio is on.
          p->FinishingOptions = kFinishingBindWithoutPosition;
        }
      }
      // From here on the result tells only about installing handlers, so a cancelled run and a
      // confirmed one return the same status. A caller cannot tell them apart by it.
      status = installed;
    }
    // The panes release their image names as they go; the arrays after.
    DisposeWindow(window);
    // The UPPs can go only once the window and its controls, whose handlers use them, are gone.
    DisposeEventHandlerUPP(windowUPP);
    DisposeEventHandlerUPP(drawUPP);
  }
  // These two arrays were put into the description while the dialog was built and are released
  // here. They have to be looked up before the description itself is released.
  if (auto panes = static_cast<CFArrayRef>(CFDictionaryGetValue(description, kDynamicUserPanesKey))) CFRelease(panes);
  if (auto radios = static_cast<CFArrayRef>(CFDictionaryGetValue(description, kDynamicRadioButtonsKey)))
    CFRelease(radios);
  if (title) CFRelease(title);
  CFRelease(titles);
  CFRelease(buttons);
  CFRelease(images);
  CFRelease(description);
  return status;
}

// Which dynamic dialog the context belongs to, from its radio fields.
Kind stapleKindOf(const _FinishingContext* c) {
  // This works because the context starts zero-filled and one run fills the array of a single
  // kind. Centre staple is the remaining case, so it is also the answer while no radios have been
  // copied yet.
  if (c->oneStapleRadios[0]) return Kind::oneStaple;
  if (c->twoStaplesRadios[0]) return Kind::twoStaples;
  return Kind::centerStaple;
}

}  // namespace

OSStatus finishingStapleEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  // Checked here as well as in handleDialogEvent, because stapleKindOf reads the context first.
  if (!c) return eventNotHandledErr;
  const Kind kind = stapleKindOf(c);
  // The centre-staple dialog has no help page of its own.
  CFStringRef page = kind == Kind::centerStaple ? nullptr : dialogOf(kind).helpPage;
  return handleDialogEvent(event, c, kind, page);
}

// One help page serves two, three and four holes, so the handler needs no hole count. Null user
// data is caught in handleDialogEvent.
OSStatus finishingHolePunchEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  return handleDialogEvent(event, static_cast<_FinishingContext*>(userData), Kind::holePunch,
                           dialogOf(Kind::holePunch).helpPage);
}

OSStatus finishingBindEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  return handleDialogEvent(event, static_cast<_FinishingContext*>(userData), Kind::bind, dialogOf(Kind::bind).helpPage);
}

OSStatus finishingFoldEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  return handleDialogEvent(event, static_cast<_FinishingContext*>(userData), Kind::fold, dialogOf(Kind::fold).helpPage);
}

OSStatus RunModal1StapleFinishingDialog(_PaperOutputContext* context) {
  return runDynamicDialog(dialogOf(Kind::oneStaple), context, 0);
}
OSStatus RunModal2StaplesFinishingDialog(_PaperOutputContext* context) {
  return runDynamicDialog(dialogOf(Kind::twoStaples), context, 0);
}
OSStatus RunModalCenterStapleFinishingDialog(_PaperOutputContext* context) {
  return runDynamicDialog(dialogOf(Kind::centerStaple), context, 0);
}
OSStatus RunModalBindFinishingDialog(_PaperOutputContext* context) {
  return runDynamicDialog(dialogOf(Kind::bind), context, 0);
}
OSStatus RunModalHolePunchFinishingDialog(SInt32 holes, _PaperOutputContext* context) {
  // Rejects codes such as 2 or 6 before any window is built, since they would index outside
  // kHolePunchTitles.
  if (holes < kHolePunchTwoHoles || holes > kHolePunchFourHoles) return paramErr;
  return runDynamicDialog(dialogOf(Kind::holePunch), context, holes);
}
OSStatus RunModalFoldFinishingDialog(_PaperOutputContext* context) {
  return runDynamicDialog(dialogOf(Kind::fold), context, 0);
}
