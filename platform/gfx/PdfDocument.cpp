// Cairo PDF surfaces.
#include "platform/gfx/PdfDocument.h"

#include <cairo-pdf.h>

namespace gfx {

std::unique_ptr<PdfDocument> PdfDocument::create(const std::string& path, double width, double height) {
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  std::unique_ptr<PdfDocument> doc(new PdfDocument);
  doc->surface_ = s;
  doc->cr_ = cairo_create(s);
  return doc;
}

PdfDocument::~PdfDocument() {
  finish();
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

void PdfDocument::drawSurface(const Surface& surface, const IntRect& srcRect, double x, double y) {
  if (finished_ || srcRect.empty()) return;
  surface.flushCairo();
  cairo_save(cr_);
  cairo_rectangle(cr_, x, y, srcRect.width(), srcRect.height());
  cairo_clip(cr_);
  cairo_set_source_surface(cr_, surface.cairo(), x - srcRect.left, y - srcRect.top);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void PdfDocument::nextPage() {
  if (!finished_) cairo_show_page(cr_);
}

bool PdfDocument::finish() {
  if (finished_) return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
  finished_ = true;
  cairo_show_page(cr_);
  cairo_surface_finish(surface_);
  return cairo_status(cr_) == CAIRO_STATUS_SUCCESS && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
}

}  // namespace gfx
