// The colour swatch: a small colour well showing one RGB colour inside a
// bevel button. A click, or the space bar while it has the keyboard focus,
// opens the colour picker; colours dropped on it are taken; pressing the
// mouse in the colour and moving drags the colour away. When the user
// changes its colour it sends a command event carrying its command ID to
// itself, from where it travels on to its window.
//
// A view class ("com.orvel.colorswatch") on the view framework
// (TView); the control kind is {'cSwh', 'cSwh'}; control data 'colr' is
// the colour (6 bytes). The colour a drag carries is looked up once per
// drag over the swatch: remembered from its DragEnter until it leaves or is
// dropped, so a later drag never sees an earlier one's answer (drag
// references may be reused).
//
// Process-wide state (ColorSwatch.cpp): whether the class is registered.
#pragma once

#include "platform/ui.h"
#include "platform/ui/HIFramework.h"

#define kColorSwatchClassID CFSTR("com.orvel.colorswatch")

enum {
  kColorSwatchSignature = 'cSwh',
  kColorSwatchKind = 'cSwh',
  kColorSwatchColorTag = 'colr',
  kColorSwatchControlKindTag = 'kind',
  // The whole swatch (its button) and the colour inside it.
  kColorSwatchButtonPart = 10,
  kColorSwatchColorPart = 26
};

class ColorSwatch final : public TView {
 public:
  // The construction procedure of the class.
  static OSStatus Construct(HIObjectRef object, TObject** out);
  // Registers the class when needed, makes a swatch of the colour and, for
  // a window, adds it to the window's root view (embeds it in a window
  // that does not composite) and sets its frame. The first failing status.
  static OSStatus Create(WindowRef window, const CGRect* frame, RGBColor color, ControlRef* out);
  // The swatch behind a control; NULL for any other control.
  static ColorSwatch* Of(ControlRef control);

  const RGBColor& color() const { return color_; }
  bool dragHilite() const { return dragHilite_; }
  ControlPartCode focusPart() const { return focusPart_; }

 protected:
  explicit ColorSwatch(HIViewRef view);
  ~ColorSwatch() override = default;

  OSStatus Initialize(TCarbonEvent& initEvent) override;
  ControlKind GetKind() override;
  UInt32 GetBehaviors() override;
  OSStatus ControlHit(ControlPartCode part, UInt32 modifiers) override;
  void Draw(CGContextRef context) override;
  OSStatus GetData(OSType tag, ControlPartCode part, Size bufferSize, Size* outSize, void* buffer) override;
  OSStatus GetRegion(ControlPartCode part, HIRect* outBounds) override;
  ControlPartCode HitTest(const HIPoint& where) override;
  OSStatus SetData(OSType tag, ControlPartCode part, Size size, const void* data) override;
  ControlPartCode SetFocusPart(ControlPartCode desiredFocus, Boolean focusEverything) override;
  OSStatus TextInput(TCarbonEvent& event) override;
  OSStatus Track(TCarbonEvent& event, ControlPartCode* outPartHit) override;
  OSStatus GetSizeConstraints(HISize* outMin, HISize* outMax) override;
  Boolean DragEnter(DragRef drag) override;
  Boolean DragLeave(DragRef drag) override;
  OSStatus DragReceive(DragRef drag) override;

 private:
  // The colour the drag carries (a 'colr' flavour of 6 bytes on any item);
  // looked up on the drag's DragEnter and kept until it ends here.
  bool colorOfDrag(DragRef drag, RGBColor* out);
  void endDrag();
  void sendColorChanged();
  void dragColor();

  RGBColor color_{0, 0, 0};
  bool dragHilite_ = false;
  ControlPartCode focusPart_ = 0;
  // The present drag's answer.
  bool dragKnown_ = false;
  bool dragHasColor_ = false;
  RGBColor dragColor_{0, 0, 0};
};

// The swatch's interface: creation, and its colour as control data 'colr'.
OSStatus HIColorSwatchCreate(WindowRef window, const CGRect* frame, RGBColor color, ControlRef* out);
OSStatus HIColorSwatchGetColor(ControlRef control, RGBColor* out);
OSStatus HIColorSwatchSetColor(ControlRef control, RGBColor color);
