// Pictures of windows: the window drawn by the toolkit onto its port and
// written as a PNG file by the graphics area.
#include <cstdio>

#include "platform/graphics/GraphicsImpl.h"
#include "platform/robot.h"
#include "platform/ui/ViewDrawing.h"

namespace robot {

bool saveWindowPNG(WindowRef window, const std::string& pngFile, std::string* error) {
  std::string ignored;
  std::string& why = error ? *error : ignored;
  if (!IsValidWindowPtr(window)) {
    why = "there is no such window to save";
    return false;
  }
  if (pngFile.empty()) {
    why = "the picture of window \"" + windowName(window) + "\" needs a file name";
    return false;
  }
  graphics::SurfacePtr picture = ui::renderWindow(window);
  if (!picture) {
    why = "window \"" + windowName(window) + "\" has no picture";
    return false;
  }
  return graphics::writePNG(picture.get(), pngFile, &why);
}

std::string snapshotFileName(unsigned index, const std::string& windowName, const std::string& moment) {
  char number[16];
  std::snprintf(number, sizeof number, "%02u", index);
  std::string name;
  for (unsigned char c : windowName) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.';
    name.push_back(plain ? static_cast<char>(c) : '_');
  }
  // No name of dots alone (".", ".."), and never an empty one.
  if (name.find_first_not_of('.') == std::string::npos) name = "window" + name;
  return std::string(number) + "-" + name + "-" + moment + ".png";
}

}  // namespace robot
