// A small C++ framework for custom views, over HIObject subclassing:
// TCarbonEvent wraps an event, TObject an HIObject instance, TView a custom
// view whose behaviour is a set of virtual operations, each fed from the
// toolkit event it answers.
//
// A subclass registers its class once (TObject::RegisterSubclass with its
// construction procedure, which makes the C++ object) and creates views
// with TObject::Create (HIObjectCreate). The framework owns the C++ object
// the procedure makes and deletes it when the view goes away.
//
// Event to operation (each is sent to the view alone unless said):
//   kEventHIObjectInitialize         Initialize (after the view class's own)
//   kEventControlDraw                Draw (kEventParamCGContextRef, may be NULL)
//   kEventControlHitTest             HitTest (kEventParamMouseLocation)
//   kEventControlGetPartBounds       GetRegion (kEventParamControlPartBounds)
//   kEventControlGetData / SetData   GetData / SetData
//   kEventControlSetFocusPart        SetFocusPart
//   kEventTextInputUnicodeForKeyEvent  TextInput, once the keyboard-focus
//                                    interface is active
//   kEventControlTrack               Track
//   kEventControlHit                 ControlHit
//   kEventControlGetSizeConstraints  GetSizeConstraints
//   kEventControlDragEnter/Within/Leave/Receive  DragEnter, DragWithin,
//                                    DragLeave, DragReceive, once the
//                                    drag-and-drop interface is active
//   kEventControlActivate/Deactivate, HiliteChanged, EnabledStateChanged:
//                                    a redraw, as the auto-invalidation
//                                    flags say (the event then goes on)
// An operation answering eventNotHandledErr lets the view's standard
// behaviour act.
#pragma once
// Four-character codes are multi-character constants, which GCC reports by
// default; they are this interface's vocabulary.
#pragma GCC system_header

#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Drag.h"
#include "platform/ui/HIObject.h"
#include "platform/ui/HITheme.h"
#include "platform/ui/HIView.h"

enum {
  kEventParamControlPartBounds = 'cpbd',
  kEventParamMinimumSize = 'mnsz',
  kEventParamMaximumSize = 'mxsz'
};

// An event: borrowed (the first constructor) or made and owned.
class TCarbonEvent {
 public:
  explicit TCarbonEvent(EventRef event);
  TCarbonEvent(UInt32 eventClass, UInt32 eventKind);
  ~TCarbonEvent();
  TCarbonEvent(const TCarbonEvent&) = delete;
  TCarbonEvent& operator=(const TCarbonEvent&) = delete;

  UInt32 GetClass() const { return GetEventClass(event_); }
  UInt32 GetKind() const { return GetEventKind(event_); }
  EventTime GetTime() const { return GetEventTime(event_); }
  void SetTime(EventTime time) { SetEventTime(event_, time); }
  EventRef GetEventRef() const { return event_; }

  OSStatus GetParameter(EventParamName name, EventParamType type, ByteCount size, void* data) const;
  OSStatus SetParameter(EventParamName name, EventParamType type, ByteCount size, const void* data);
  // A parameter of exactly sizeof(T) bytes.
  template <typename T>
  OSStatus GetParameter(EventParamName name, EventParamType type, T* out) const {
    return GetParameter(name, type, sizeof(T), out);
  }
  template <typename T>
  OSStatus SetParameter(EventParamName name, EventParamType type, const T& value) {
    return SetParameter(name, type, sizeof(T), &value);
  }

  OSStatus SendTo(EventTargetRef target, OptionBits options = 0);

 private:
  EventRef event_;
  bool owned_;
};

class TObject {
 public:
  // Makes the C++ object for a new HIObject of the class.
  typedef OSStatus (*ConstructProc)(HIObjectRef object, TObject** outObject);

  virtual ~TObject();

  HIObjectRef GetObjectRef() const { return object_; }
  EventTargetRef GetEventTarget() const { return HIObjectGetEventTarget(object_); }

  // Registers the class (a subclass of the view class); the events every
  // TView answers are in its list.
  static OSStatus RegisterSubclass(CFStringRef classID, CFStringRef baseClassID, ConstructProc construct);
  // HIObjectCreate; initEvent may be NULL.
  static OSStatus Create(CFStringRef classID, EventRef initEvent, HIObjectRef* outObject);

 protected:
  explicit TObject(HIObjectRef object);
  // After the base class's initialisation; a failure destroys the object.
  virtual OSStatus Initialize(TCarbonEvent& initEvent);
  // Every event of the class's list other than the construction ones.
  virtual OSStatus HandleEvent(EventHandlerCallRef callRef, TCarbonEvent& event);

 private:
  static OSStatus ObjectEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
  HIObjectRef object_;
};

class TView : public TObject {
 public:
  // The interfaces a view turns on for itself.
  enum Interface {
    kDragAndDrop = 'drag',
    kKeyboardFocus = 'focu'
  };
  // What changes redraw the view by themselves.
  enum {
    kAutoInvalidateOnActivate = 1 << 0,
    kAutoInvalidateOnHilite = 1 << 1,
    kAutoInvalidateOnEnable = 1 << 2,
    kAutoInvalidateOnValueChange = 1 << 3,
    kAutoInvalidateOnTitleChange = 1 << 4
  };

  HIViewRef GetViewRef() const { return reinterpret_cast<HIViewRef>(GetObjectRef()); }
  WindowRef GetOwner() const { return GetControlOwner(GetViewRef()); }
  HIRect Bounds() const;
  HIRect Frame() const;
  OSStatus SetFrame(const HIRect& frame) { return HIViewSetFrame(GetViewRef(), &frame); }
  ControlPartCode GetHilite() const { return GetControlHilite(GetViewRef()); }
  bool IsActive() const { return IsControlActive(GetViewRef()); }
  bool IsEnabled() const { return IsControlEnabled(GetViewRef()); }
  void Hilite(ControlPartCode part) { HiliteControl(GetViewRef(), part); }
  OSStatus Invalidate() { return HIViewSetNeedsDisplay(GetViewRef(), true); }

  OSStatus ActivateInterface(Interface interface);
  bool IsInterfaceActive(Interface interface) const;
  void ChangeAutoInvalidateFlags(OptionBits flagsToSet, OptionBits flagsToClear);
  OptionBits GetAutoInvalidateFlags() const { return autoInvalidate_; }

 protected:
  explicit TView(HIViewRef view);
  ~TView() override;

  // Sets the view's features to GetBehaviors().
  OSStatus Initialize(TCarbonEvent& initEvent) override;
  OSStatus HandleEvent(EventHandlerCallRef callRef, TCarbonEvent& event) override;

  virtual ControlKind GetKind() = 0;
  virtual UInt32 GetBehaviors();
  virtual OSStatus ControlHit(ControlPartCode part, UInt32 modifiers);
  virtual void Draw(CGContextRef context);
  virtual OSStatus GetData(OSType tag, ControlPartCode part, Size bufferSize, Size* outSize, void* buffer);
  // The part's rectangle in the view's own coordinates.
  virtual OSStatus GetRegion(ControlPartCode part, HIRect* outBounds);
  virtual ControlPartCode HitTest(const HIPoint& where);
  virtual OSStatus SetData(OSType tag, ControlPartCode part, Size size, const void* data);
  // Answers the part that has the focus afterwards.
  virtual ControlPartCode SetFocusPart(ControlPartCode desiredFocus, Boolean focusEverything);
  virtual OSStatus TextInput(TCarbonEvent& event);
  // *outPartHit: the part the tracking ended on (0: nothing was hit).
  virtual OSStatus Track(TCarbonEvent& event, ControlPartCode* outPartHit);
  virtual OSStatus GetSizeConstraints(HISize* outMin, HISize* outMax);
  // Answers whether the view would accept the drop.
  virtual Boolean DragEnter(DragRef drag);
  virtual Boolean DragWithin(DragRef drag);
  virtual Boolean DragLeave(DragRef drag);
  virtual OSStatus DragReceive(DragRef drag);

 private:
  OSStatus dragEvent(TCarbonEvent& event);
  OptionBits autoInvalidate_ = 0;
  bool dragInterface_ = false;
  bool focusInterface_ = false;
};
