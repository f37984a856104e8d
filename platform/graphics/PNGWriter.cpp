// Pictures written as PNG files (graphics/GraphicsImpl.h): the robot's
// snapshots and the tests' saved window pictures.
#include <filesystem>

#include "platform/graphics/GraphicsImpl.h"

namespace graphics {

bool writePNG(cairo_surface_t* surface, const std::string& path, std::string* error) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    *error = "there is no picture to write";
    return false;
  }
  if (cairo_image_surface_get_width(surface) <= 0 || cairo_image_surface_get_height(surface) <= 0) {
    *error = "the picture is empty";
    return false;
  }
  // Written beside the file, then renamed over it.
  const std::string temporary = path + ".partial";
  cairo_status_t st = cairo_surface_write_to_png(surface, temporary.c_str());
  std::error_code ec;
  if (st != CAIRO_STATUS_SUCCESS) {
    std::filesystem::remove(temporary, ec);
    *error = "cannot write " + path + ": " + cairo_status_to_string(st);
    return false;
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    *error = "cannot write " + path + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace graphics
