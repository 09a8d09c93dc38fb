// Cairo-backed pixel buffers with direct word access.
#include "platform/gfx/Surface.h"

namespace gfx {

std::unique_ptr<Surface> Surface::create(int32_t width, int32_t height, int depth) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || (depth != 1 && depth != 32)) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  std::unique_ptr<Surface> out(new Surface);
  out->surface_ = s;
  out->data_ = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  out->width_ = width;
  out->height_ = height;
  out->stride_ = cairo_image_surface_get_stride(s) / 4;
  out->depth_ = depth;
  for (int32_t y = 0; y < height; ++y) std::fill_n(out->row(y), width, kWhite);
  out->markDirty();
  return out;
}

std::unique_ptr<Surface> Surface::loadPNG(const std::string& path) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return nullptr;
  }
  auto out = create(cairo_image_surface_get_width(png), cairo_image_surface_get_height(png));
  if (out) {
    cairo_t* cr = cairo_create(out->surface_);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    out->flushCairo();
  }
  cairo_surface_destroy(png);
  return out;
}

Surface::~Surface() {
  if (surface_) cairo_surface_destroy(surface_);
}

uint32_t Surface::pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return row(y)[x];
}

void Surface::setPixel(int32_t x, int32_t y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  row(y)[x] = quantize(argb);
}

uint32_t Surface::quantize(uint32_t argb) const {
  argb |= 0xFF000000;
  if (depth_ != 1) return argb;
  // The nearer of black and white in RGB distance, as a two-entry colour table picks.
  const uint32_t r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
  return r + g + b >= 383 ? kWhite : kBlack;
}

bool Surface::savePNG(const std::string& path) const {
  flushCairo();
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace gfx
