// View layout, tab panes and summary text views.
#include "services/ViewLayout.h"

#include <algorithm>

namespace {

SInt16 toCoordinate(long v) { return static_cast<SInt16>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

// The view's rectangle in the coordinates of its window's content view (the
// window-relative coordinates controls keep when they move between
// windows); false when it cannot be read.
bool contentRect(HIViewRef view, HIRect* rect) {
  if (HIViewGetBounds(view, rect) != noErr) return false;
  HIViewRef content = NULL;
  WindowRef window = HIViewGetWindow(view);
  if (window) HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
  return HIViewConvertRect(rect, view, content) == noErr;
}

OSStatus setBooleanData(ControlRef control, ResType tag, Boolean value) {
  return SetControlData(control, kControlEntireControl, tag, sizeof value, &value);
}

OSStatus setTextData(ControlRef control, CFStringRef text) {
  return SetControlData(control, kControlEntireControl, kYASTControlTextAsCFStringTag, sizeof text, &text);
}

// One axis of the best rectangle: both edges kept, one edge kept (the
// other follows the best size), or centred in the old extent.
void placeAxis(long oldLow, long oldHigh, long best, bool keepLow, bool keepHigh, long* low, long* high) {
  if (keepLow && keepHigh) {
    *low = oldLow;
    *high = oldHigh;
  } else if (keepLow) {
    *low = oldLow;
    *high = oldLow + best;
  } else if (keepHigh) {
    *low = oldHigh - best;
    *high = oldHigh;
  } else {
    *low = oldLow + (oldHigh - oldLow - best) / 2;
    *high = *low + best;
  }
}

// A shared offset moves the new extent, then grows by what the extent grew.
void shiftAxis(long* offset, long oldLow, long oldHigh, long* low, long* high) {
  if (!offset) return;
  *low += *offset;
  *high += *offset;
  *offset += (*high - *low) - (oldHigh - oldLow);
}

}  // namespace

OSStatus SetControlBestRect(ControlRef control, UInt32 flags, long* hOffset, long* vOffset) {
  if (!control) return noErr;
  Rect old;
  Rect best;
  GetControlBounds(control, &old);
  if (GetBestControlRect(control, &best, NULL) != noErr) return noErr;

  const long oldWidth = long(old.right) - old.left;
  const long bestWidth = long(best.right) - best.left;
  long bestHeight = long(best.bottom) - best.top;
  const bool keepLeft = flags & kBestRectKeepLeft, keepRight = flags & kBestRectKeepRight;
  // Both edges kept, the text wraps: as many more lines as it is wider than
  // the control. A control without width has nothing to wrap in and keeps
  // the height.
  if (keepLeft && keepRight && bestWidth > oldWidth && oldWidth > 0) bestHeight += bestHeight * bestWidth / oldWidth;

  long left, right, top, bottom;
  placeAxis(old.left, old.right, bestWidth, keepLeft, keepRight, &left, &right);
  placeAxis(old.top, old.bottom, bestHeight, flags & kBestRectKeepTop, flags & kBestRectKeepBottom, &top, &bottom);
  shiftAxis(hOffset, old.left, old.right, &left, &right);
  shiftAxis(vOffset, old.top, old.bottom, &top, &bottom);
  Rect bounds = {toCoordinate(top), toCoordinate(left), toCoordinate(bottom), toCoordinate(right)};
  SetControlBounds(control, &bounds);
  return noErr;
}

void SetOKCancelBestRects(ControlRef okButton, ControlRef cancelButton) {
  const UInt32 flags = kBestRectKeepRight | kBestRectKeepTop | kBestRectKeepBottom;
  long hOffset = 0;
  SetControlBestRect(okButton, flags, &hOffset, NULL);
  hOffset = -hOffset;
  SetControlBestRect(cancelButton, flags, &hOffset, NULL);
}

OSStatus AppendViewFromWindowAndUnpack(HIViewRef pane, WindowRef nibWindow, HIViewID id, float* y) {
  if (!pane || !nibWindow || !y) return paramErr;
  HIViewRef container = NULL;
  OSStatus status = HIViewFindByID(HIViewGetRoot(nibWindow), id, &container);
  if (status != noErr) return status;
  if (!container) return errUnknownControl;

  HIRect from, to;
  if (!contentRect(container, &from) || !contentRect(pane, &to)) return paramErr;
  status = HIViewMoveBy(container, to.origin.x - from.origin.x, to.origin.y + *y - from.origin.y);
  if (status != noErr) return status;
  *y += static_cast<float>(from.size.height);

  status = noErr;
  HIViewRef next = NULL;
  for (HIViewRef view = HIViewGetFirstSubview(container); view; view = next) {
    next = HIViewGetNextView(view);
    HIRect placed;
    if (!contentRect(view, &placed)) return paramErr;
    status = HIViewAddSubview(pane, view);
    if (status != noErr) break;
    // Moving keeps the window-relative place, or in a compositing window the
    // place relative to the superview: either way the control ends up where
    // it was laid out.
    HIRect now;
    if (contentRect(view, &now) && (now.origin.x != placed.origin.x || now.origin.y != placed.origin.y))
      HIViewMoveBy(view, placed.origin.x - now.origin.x, placed.origin.y - now.origin.y);
  }
  return status;
}

void TranslateView(HIViewRef view, float dx, float dy) {
  if (!view) return;
  HIRect frame;
  if (HIViewGetFrame(view, &frame) != noErr) return;
  frame.origin.x += dx;
  frame.origin.y += dy;
  HIViewSetFrame(view, &frame);
}

OSStatus EmbedAndShowControl(ControlRef control, ControlRef parent) {
  OSStatus status = EmbedControl(control, parent);
  if (status != noErr) return status;
  return SetControlVisibility(control, true, false);
}

OSStatus EmbedViewCentredInPane(ControlRef view, ControlRef pane) {
  Rect paneBounds, viewBounds;
  GetControlBounds(pane, &paneBounds);
  GetControlBounds(view, &viewBounds);
  const SInt16 width = viewBounds.right - viewBounds.left, height = viewBounds.bottom - viewBounds.top;
  const SInt16 left = paneBounds.left + (paneBounds.right - paneBounds.left) / 2 - width / 2;
  const SInt16 top = paneBounds.top + (paneBounds.bottom - paneBounds.top) / 2 - height / 2;
  OSStatus status = EmbedAndShowControl(view, pane);
  MoveControl(view, left, top);
  return status;
}

void UpdateTabControl(ControlRef tabControl, long paneCount, ControlRef panes[]) {
  if (panes) {
    const SInt32 selected = GetControl32BitValue(tabControl);
    for (long i = 0; i < paneCount; ++i) {
      ControlRef pane = panes[i];
      if (!pane) continue;
      if (i + 1 == selected) {
        ActivateControl(pane);
        SetControlVisibility(pane, true, true);
        EnableControl(pane);
      } else {
        SetControlVisibility(pane, false, false);
        DisableControl(pane);
        DeactivateControl(pane);
      }
    }
  }
  Draw1Control(tabControl);
}

OSStatus SetupTextViewControl(ControlRef userPane, SInt16 fontSize) {
  OSStatus status = YASTControlAttachToExistingControl(userPane);
  if (status != noErr) return status;
  setBooleanData(userPane, kYASTControlDrawFocusRingTag, false);
  Fixed size = static_cast<Fixed>(fontSize) * 0x10000;
  SetControlData(userPane, kControlEntireControl, kYASTControlFontSizeTag, sizeof size, &size);
  status = setBooleanData(userPane, kYASTControlDrawCaretTag, false);
  setBooleanData(userPane, kYASTControlReadOnlyTag, false);
  setTextData(userPane, CFSTR(""));
  setBooleanData(userPane, kYASTControlReadOnlyTag, true);
  return status;
}

OSStatus UpdateSummaryTextView(ControlRef textView, CFStringRef text) {
  if (!text) return paramErr;
  OSStatus status = setBooleanData(textView, kYASTControlReadOnlyTag, false);
  if (status != noErr) return status;
  status = setTextData(textView, text);
  setBooleanData(textView, kYASTControlReadOnlyTag, true);
  return status;
}
