// CreateFinishingDialog, the image-name property of the panes and their
// draw handler.
//
// Process-wide state: gImageNameDisposeUPP, the dispose handler that
// releases a pane's image name (made on first use, main thread only).
#include "paperoutput/finishing/FinishingDialog.h"

#include "paperoutput/finishing/FinishingWindow.h"

#include <algorithm>

#include "services/ImageImportManager.h"

namespace {

// Builds a radio-button dialog by stretching a template window, and lets each image pane carry the
// name of the picture it draws. CreateFinishingDialog works down the window one choice at a time,
// using the last pane and radio rectangles as the starting point for the next, then places the
// buttons from the final size. A picture's name goes from the description's array into a property
// of the pane through SetFinishingImageName, and DrawHandler reads it back with
// GetFinishingImageName. A dispose handler gives up the pane's reference when the pane goes.
EventHandlerUPP gImageNameDisposeUPP = nullptr;

#define kNormalImage CFSTR("ProductionFinishing_Normal.gif")

// Marks a pane that carries the dispose handler.
constexpr OSType kImageDisposeHandlerTag = 'dHnd';

SInt16 height(const Rect& r) { return static_cast<SInt16>(r.bottom - r.top); }
SInt16 width(const Rect& r) { return static_cast<SInt16>(r.right - r.left); }

// Gives up the pane's reference and then drops the property, so a second call finds nothing and
// cannot release the name twice. For a pane without a name the read fails and nothing is released.
void releaseImageName(ControlRef pane) {
  CFStringRef name = nullptr;
  if (GetControlProperty(pane, kFinishingImagePropertyCreator, kFinishingImagePropertyTag, sizeof name, nullptr,
                         &name) == noErr &&
      name)
    CFRelease(name);
  RemoveControlProperty(pane, kFinishingImagePropertyCreator, kFinishingImagePropertyTag);
}

OSStatus imageNameDisposeHandler(EventHandlerCallRef, EventRef, void* userData) {
  releaseImageName(static_cast<ControlRef>(userData));
  // Answering "not handled" lets the rest of the disposal go on; this handler has only dropped the
  // name.
  return eventNotHandledErr;
}

// A Boolean property on the pane records that the handler is installed, so repeated name changes
// do not pile up handlers. The mark is written last: after a failed install it is still absent and
// the next call tries again.
OSStatus ensureDisposeHandler(ControlRef pane) {
  Boolean has = false;
  if (GetControlProperty(pane, kFinishingImagePropertyCreator, kImageDisposeHandlerTag, sizeof has, nullptr, &has) ==
          noErr &&
      has)
    return noErr;
  if (!gImageNameDisposeUPP) gImageNameDisposeUPP = NewEventHandlerUPP(imageNameDisposeHandler);
  static const EventTypeSpec kDispose[] = {{kEventClassControl, kEventControlDispose}};
  OSStatus status = InstallControlEventHandler(pane, gImageNameDisposeUPP, 1, kDispose, pane, nullptr);
  if (status != noErr) return status;
  has = true;
  return SetControlProperty(pane, kFinishingImagePropertyCreator, kImageDisposeHandlerTag, sizeof has, &has);
}

// A missing key and a value of another CF type both give null, which the callers take as "no
// titles" or "no images". The value must still be a CF object, since CFGetTypeID reads it.
CFArrayRef arrayFor(CFDictionaryRef description, CFStringRef key) {
  const void* value = CFDictionaryGetValue(description, key);
  return value && CFGetTypeID(value) == CFArrayGetTypeID() ? static_cast<CFArrayRef>(value) : nullptr;
}

// Accepts a null array, an index out of range and an entry that is not a string, so an array
// shorter than the number of choices just leaves the later ones without a title or image. The
// string is borrowed from the array.
CFStringRef stringAt(CFArrayRef array, CFIndex index) {
  if (!array || index < 0 || index >= CFArrayGetCount(array)) return nullptr;
  const void* value = CFArrayGetValueAtIndex(array, index);
  return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// The best rectangle at the control's left and top, centred vertically on
// the pane.
Rect centredOnPane(ControlRef radio, const Rect& pane) {
  Rect best;
  GetBestControlRect(radio, &best, nullptr);
  Rect r = best;
  // Half of each height is taken separately, in whole units. A pane from 20 to 120 and a best
  // height of 18 give a top of 20 + 50 - 9 = 61 and a bottom of 79.
  r.top = static_cast<SInt16>(pane.top + height(pane) / 2 - height(best) / 2);
  r.bottom = static_cast<SInt16>(r.top + height(best));
  SetControlBounds(radio, &r);
  return r;
}

void setContentWidth(WindowRef window, Rect* content, SInt16 newWidth) {
  // The content rectangle is in screen coordinates while newWidth is a distance inside the window:
  // with the left edge at 300, a width of 260 puts the right edge at 560. The caller's rectangle
  // changes too, so later steps start from the new size.
  content->right = static_cast<SInt16>(content->left + newWidth);
  SetWindowBounds(window, kWindowContentRgn, content);
}

// Keeps the size of `size`, placed with the given right and bottom edges.
Rect placedAt(const Rect& size, SInt16 right, SInt16 bottom) {
  Rect r;
  r.right = right;
  r.bottom = bottom;
  r.left = static_cast<SInt16>(right - width(size));
  r.top = static_cast<SInt16>(bottom - height(size));
  return r;
}

}  // namespace

CFMutableDictionaryRef CreateFinishingDescription() {
  return CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, nullptr);
}

OSStatus SetFinishingImageName(ControlRef pane, CFStringRef fileName) {
  if (!pane) return paramErr;
  releaseImageName(pane);
  if (!fileName) return noErr;
  // The handler goes on before the name is stored. The other way round, a failed install would
  // leave a retained name on the pane with nothing to release it.
  OSStatus status = ensureDisposeHandler(pane);
  if (status != noErr) return status;
  CFRetain(fileName);
  status = SetControlProperty(pane, kFinishingImagePropertyCreator, kFinishingImagePropertyTag, sizeof fileName,
                              &fileName);
  // The reference was taken for the pane; when the property could not be stored, nobody else holds
  // it.
  if (status != noErr) CFRelease(fileName);
  return status;
}

CFStringRef GetFinishingImageName(ControlRef pane, OSStatus* status) {
  CFStringRef name = nullptr;
  // A null pane becomes paramErr without a property read, and status may be null when the caller
  // does not need the reason.
  OSStatus s = pane ? GetControlProperty(pane, kFinishingImagePropertyCreator, kFinishingImagePropertyTag,
                                         sizeof name, nullptr, &name)
                    : paramErr;
  if (status) *status = s;
  return s == noErr ? name : nullptr;
}

OSStatus CreateFinishingDialog(SInt32 count, CFMutableDictionaryRef description, CFBundleRef bundle, WindowRef parent,
                               WindowRef* outWindow) {
  if (!description || !outWindow) return paramErr;
  WindowRef window = nullptr;
  OSStatus status = CreateFinishingNibWindow(bundle, kFinishingTemplateWindow, &window);
  if (status != noErr) return status;

  // Controls are the window's, not reference-counted objects: the arrays
  // hold them without retaining them.
  CFMutableArrayRef panes = CFArrayCreateMutable(kCFAllocatorDefault, 0, nullptr);
  CFMutableArrayRef radios = CFArrayCreateMutable(kCFAllocatorDefault, 0, nullptr);
  Rect W;
  GetWindowBounds(window, kWindowContentRgn, &W);

  // 2. Title and the template's controls.
  if (const void* title = CFDictionaryGetValue(description, kDynamicWindowTitleKey);
      title && CFGetTypeID(title) == CFStringGetTypeID())
    SetWindowTitleWithCFString(window, static_cast<CFStringRef>(title));
  ControlRef ok = FinishingControl(window, kFinishingShellSignature, kTemplateOKButtonID);
  ControlRef cancel = FinishingControl(window, kFinishingShellSignature, kTemplateCancelButtonID);
  ControlRef help = FinishingControl(window, kFinishingShellSignature, kTemplateHelpButtonID);
  ControlRef pane = FinishingControl(window, kFinishingShellSignature, kTemplateFirstPaneID);
  ControlRef radio = FinishingControl(window, kFinishingShellSignature, kTemplateFirstRadioID);
  // The zeroed rectangles stand in for template controls that are not found, so the arithmetic
  // further down still has a width and height of 0 to work with.
  Rect H{}, O{}, C{};
  if (help) GetControlBounds(help, &H);
  if (ok) GetControlBounds(ok, &O);
  if (cancel) GetControlBounds(cancel, &C);

  // 3. Button titles and their best sizes.
  if (CFArrayRef buttonTitles = arrayFor(description, kDynamicButtonTitlesKey)) {
    if (CFStringRef t = stringAt(buttonTitles, 0); t && ok) SetControlTitleWithCFString(ok, t);
    if (CFStringRef t = stringAt(buttonTitles, 1); t && cancel) SetControlTitleWithCFString(cancel, t);
    // The best size depends on the title, so it is asked for after the titles are set. Only O and
    // C change here; the buttons themselves move at the end.
    if (ok) GetBestControlRect(ok, &O, nullptr);
    if (cancel) GetBestControlRect(cancel, &C, nullptr);
  }

  CFArrayRef titles = arrayFor(description, kDynamicTitlesKey);
  CFArrayRef images = arrayFor(description, kDynamicImageFileNamesKey);
  // This is a plain pointer and not a CF object, hence no type check. It must lead to at least
  // count entries, since the loop reads up to ids[count - 1]. When the key is absent the radios
  // get the ID 0/0.
  const auto* ids = static_cast<const ControlID*>(CFDictionaryGetValue(description, kDynamicControlIDsKey));
  const ControlID noID{0, 0};

  // 4. The first pane.
  Rect P{};
  if (pane) {
    GetControlBounds(pane, &P);
    CFArrayAppendValue(panes, pane);
    SetFinishingImageName(pane, stringAt(images, 0));
  }

  // 5. The first radio.
  Rect R{};
  if (radio) {
    if (CFStringRef t = stringAt(titles, 0)) SetControlTitleWithCFString(radio, t);
    CFArrayAppendValue(radios, radio);
    SetControlID(radio, ids ? &ids[0] : &noID);
    R = centredOnPane(radio, P);
    setContentWidth(window, &W, static_cast<SInt16>(R.right + 20));
  }

  // 6. Every further choice.
  for (SInt32 i = 1; i < count; ++i) {
    // The window grows before the new controls are made, by the taller of pane and radio plus a
    // gap of 20. With a pane 100 high and a radio 18 high, each further choice adds 120.
    W.bottom = static_cast<SInt16>(W.bottom + std::max(height(P), height(R)) + 20);
    SetWindowBounds(window, kWindowContentRgn, &W);

    const SInt16 paneHeight = height(P);
    // P moves on even if the pane below cannot be created, so the radio and the later choices keep
    // their rows. A pane from 20 to 120 is followed by one from 140 to 240.
    P.top = static_cast<SInt16>(P.bottom + 20);
    P.bottom = static_cast<SInt16>(P.top + paneHeight);
    ControlRef newPane = nullptr;
    if (CreateUserPaneControl(window, &P, kControlSupportsEmbedding, &newPane) == noErr && newPane) {
      CFArrayAppendValue(panes, newPane);
      if (images) SetFinishingImageName(newPane, stringAt(images, i));
    }

    Rect at = R;
    at.top = static_cast<SInt16>(R.bottom + 20);
    at.bottom = static_cast<SInt16>(at.top + height(R));
    ControlRef newRadio = nullptr;
    // After a failure R keeps the previous radio's place. The next turn can still use it, because
    // centredOnPane takes the vertical position from P.
    if (CreateRadioButtonControl(window, &at, CFSTR(""), 0, true, &newRadio) != noErr || !newRadio) continue;
    const ControlSize small = kControlSizeSmall;
    // Size and font are set before centredOnPane asks for the best rectangle, since both change
    // the room the title takes.
    SetControlData(newRadio, kControlEntireControl, kControlSizeTag, sizeof small, &small);
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask;
    style.font = kControlFontSmallSystemFont;
    SetControlFontStyle(newRadio, &style);
    CFArrayAppendValue(radios, newRadio);
    if (CFStringRef t = stringAt(titles, i)) SetControlTitleWithCFString(newRadio, t);
    SetControlID(newRadio, ids ? &ids[i] : &noID);
    R = centredOnPane(newRadio, P);
    setContentWidth(window, &W, static_cast<SInt16>(R.right + 20));
  }

  // 7. The buttons below the choices.
  const SInt16 Ww = width(W), Wh = height(W);
  // Controls are placed in the window's own coordinates, so width and height count here, not W's
  // edges. In a window 400 by 300, an OK button of 70 by 20 spans 310 to 380 across and 260 to 280
  // down, and Cancel ends at 302.
  Rect okAt = placedAt(O, static_cast<SInt16>(Ww - 20), static_cast<SInt16>(Wh - 20));
  Rect cancelAt = placedAt(C, static_cast<SInt16>(okAt.left - 8), okAt.bottom);
  Rect helpAt = H;
  helpAt.bottom = static_cast<SInt16>(Wh - 18);
  helpAt.top = static_cast<SInt16>(helpAt.bottom - height(H));

  // 8. Overlaps.
  if (help && helpAt.right > cancelAt.left) {
    cancelAt.left = static_cast<SInt16>(helpAt.right + 40);
    cancelAt.right = static_cast<SInt16>(cancelAt.left + width(C));
  }
  if (cancelAt.right > okAt.left) {
    okAt.left = static_cast<SInt16>(cancelAt.right + 8);
    okAt.right = static_cast<SInt16>(okAt.left + width(O));
  }
  if (okAt.right > Ww) setContentWidth(window, &W, static_cast<SInt16>(okAt.right + 20));
  if (ok) SetControlBounds(ok, &okAt);
  if (cancel) SetControlBounds(cancel, &cancelAt);
  if (help) SetControlBounds(help, &helpAt);

  // 9. Centred on the print dialog; the outputs.
  status = RepositionWindow(window, parent, kWindowCenterOnParentWindow);
  CFDictionarySetValue(description, kDynamicOKButtonKey, ok);
  CFDictionarySetValue(description, kDynamicCancelButtonKey, cancel);
  CFDictionarySetValue(description, kDynamicHelpButtonKey, help);
  CFDictionarySetValue(description, kDynamicUserPanesKey, panes);
  CFDictionarySetValue(description, kDynamicRadioButtonsKey, radios);
  *outWindow = window;
  return status;
}

OSStatus DrawHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* context = static_cast<_FinishingContext*>(userData);
  ControlRef pane = FinishingEventControl(event);
  OSStatus status = noErr;
  CFStringRef name = GetFinishingImageName(pane, &status);
  if (!name) return status != noErr ? status : eventNotHandledErr;
  if (context && context->drawNormalImageFirst) {
    DrawImage(kNormalImage, pane, false);
    DrawImage(name, pane, true);
  } else {
    DrawImage(name, pane, false);
  }
  return noErr;
}
