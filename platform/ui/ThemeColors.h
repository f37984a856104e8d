// The plain theme's colours, shared by the toolkit's own views
// (ui/ControlDrawing.cpp) and the theme calls custom views draw with
// (ui/HITheme.cpp), so both look alike.
#pragma once

namespace ui::theme {

// Greys (0 black, 1 white) of a control in one state.
struct Grey {
  double text;   // titles and values
  double frame;  // outlines and marks
  double face;   // button faces
};

constexpr Grey kEnabledGrey{0.0, 0.35, 0.93};
constexpr Grey kDisabledGrey{0.62, 0.72, 0.96};
// The face of a button held down.
constexpr double kPressedFace = 0.78;

// The keyboard-focus ring: a band this wide just outside the view, in blue.
constexpr double kFocusRingWidth = 2;
constexpr double kFocusR = 0.22, kFocusG = 0.46, kFocusB = 0.84;

}  // namespace ui::theme
