// PDF output through Cairo: pages of points, drawn as vectors through Cairo or as a port's pixels.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "platform/gfx/Region.h"
#include "platform/gfx/Surface.h"

namespace gfx {

class PdfDocument {
 public:
  // A document whose pages are width x height points; null when the file cannot be made.
  static std::unique_ptr<PdfDocument> create(const std::string& path, double width, double height);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // The drawing context of the current page (Cairo units are points).
  cairo_t* context() { return cr_; }
  // Places the pixels of srcRect of the surface at (x, y), one pixel per point.
  void drawSurface(const Surface& surface, const IntRect& srcRect, double x, double y);
  // Ends the current page and starts the next one.
  void nextPage();
  // Ends the document; false when Cairo reported an error.
  bool finish();

 private:
  PdfDocument() = default;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool finished_ = false;
};

}  // namespace gfx
