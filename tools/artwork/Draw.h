// Internal to the artwork generator: drawing a recipe with cairo, and the
// colours the drawings use (the GIF palette holds each of them exactly).
#pragma once

#include <cairo.h>

#include <vector>

#include "tools/artwork/Artwork.h"

namespace artwork {

// Draws the recipe into a width x height area of cr (origin top left, one
// unit a pixel) over a transparent background.
void drawRecipe(cairo_t* cr, int width, int height, const Recipe& recipe);

// Every colour the drawings name, for the GIF palette.
const std::vector<Rgb>& namedColours();

}  // namespace artwork
