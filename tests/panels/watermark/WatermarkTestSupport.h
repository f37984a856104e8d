// What the watermark tests share: records, the preview page rendered to
// pixels through the platform's PDF reader, the ink found on those pixels,
// and picture files written with cairo from known pixels.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "panels/watermark/WatermarkDrawing.h"
#include "platform/graphics.h"
#include "platform/graphics/GraphicsImpl.h"

namespace watermarktest {

// A text watermark on a US Letter page, opaque, unturned, black.
inline _WatermarkData textRecord(const std::string& text) {
  _WatermarkData r;
  r.kind = kWatermarkKindText;
  r.text = text;
  r.fontName = "ArialMT";
  r.fontSize = 72;
  r.angle = 0;
  r.density = 100;
  r.scale = 100;
  const float black[4] = {0, 0, 0, 1};
  for (int i = 0; i < 4; ++i) r.wellColor[i] = r.fontColor[i] = black[i];
  r.pageWidth = 612;
  r.pageHeight = 792;
  return r;
}

// Page 1 of the preview's document drawn at one pixel a point (caller
// releases); NULL when the buffer holds no document.
inline CGContextRef renderPage(_WatermarkPreview* preview, int width, int height) {
  CGDataProviderRef provider = preview->provider;
  CGPDFDocumentRef doc = CGPDFDocumentCreateWithProvider(provider);
  if (!doc) return NULL;
  CGPDFPageRef page = CGPDFDocumentGetPage(doc, 1);
  CGContextRef bitmap = page ? graphics::createImageContext(width, height) : NULL;
  if (bitmap) {
    CGContextConcatCTM(bitmap, CGPDFPageGetDrawingTransform(page, kCGPDFMediaBox,
                                                            CGRectMake(0, 0, width, height), 0, true));
    CGContextDrawPDFPage(bitmap, page);
  }
  CGPDFDocumentRelease(doc);
  return bitmap;
}

// The ink of a page: pixels darker or more coloured than near-white, with
// their bounding box (y upwards), centroid, darkest red channel (and that
// pixel) and the
// direction of their main axis.
struct Ink {
  long count = 0;
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  double sumX = 0, sumY = 0, sumXX = 0, sumYY = 0, sumXY = 0;
  int darkest = 255;
  uint32_t darkestPixel = 0xFFFFFFFF;
  double boxCentreX() const { return (minX + maxX + 1) / 2.0; }
  double boxCentreY() const { return (minY + maxY + 1) / 2.0; }
  // Degrees counter-clockwise of the axis the ink spreads along most.
  double axisDegrees() const {
    const double mx = sumX / count, my = sumY / count;
    const double cxx = sumXX / count - mx * mx, cyy = sumYY / count - my * my, cxy = sumXY / count - mx * my;
    return 0.5 * std::atan2(2 * cxy, cxx - cyy) * 180 / M_PI;
  }
};

inline int pageWidth(CGContextRef bitmap) { return cairo_image_surface_get_width(graphics::contextSurface(bitmap)); }
inline int pageHeight(CGContextRef bitmap) { return cairo_image_surface_get_height(graphics::contextSurface(bitmap)); }

inline uint32_t pixelUp(CGContextRef bitmap, int x, int yUp) {
  return graphics::contextPixel(bitmap, x, pageHeight(bitmap) - 1 - yUp);
}

inline Ink findInk(CGContextRef bitmap, int threshold = 250) {
  Ink ink;
  const int w = pageWidth(bitmap), h = pageHeight(bitmap);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixelUp(bitmap, x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r >= threshold && g >= threshold && b >= threshold) continue;
      ++ink.count;
      ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
      ink.sumX += x, ink.sumY += y, ink.sumXX += double(x) * x, ink.sumYY += double(y) * y, ink.sumXY += double(x) * y;
      if (r < ink.darkest) ink.darkest = r, ink.darkestPixel = p;
    }
  return ink;
}

// A PNG file of width x height pixels of one opaque colour (0xRRGGBB).
inline void writeSolidPNG(const std::string& path, int width, int height, uint32_t rgb) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

}  // namespace watermarktest
