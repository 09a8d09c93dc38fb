// Pixel buffers: 32-bit ARGB Cairo image surfaces, at depth 32 or as 1-bit (black and white only).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Region.h"

namespace gfx {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

class Surface {
 public:
  // A white surface; null when the size is not positive or memory runs out.
  static std::unique_ptr<Surface> create(int32_t width, int32_t height, int depth = 32);
  // Reads a PNG file; null when it cannot be read.
  static std::unique_ptr<Surface> loadPNG(const std::string& path);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int depth() const { return depth_; }
  IntRect bounds() const { return {0, 0, width_, height_}; }
  // Words per row.
  int32_t stride() const { return stride_; }
  uint32_t* row(int32_t y) { return data_ + static_cast<size_t>(y) * stride_; }
  const uint32_t* row(int32_t y) const { return data_ + static_cast<size_t>(y) * stride_; }
  uint32_t pixel(int32_t x, int32_t y) const;
  void setPixel(int32_t x, int32_t y, uint32_t argb);
  // The colour as this surface stores it: opaque, and black or white at depth 1.
  uint32_t quantize(uint32_t argb) const;

  // Cairo access for text and vector drawing; call markDirty after drawing through Cairo.
  cairo_surface_t* cairo() const { return surface_; }
  void flushCairo() const { cairo_surface_flush(surface_); }
  void markDirty() { cairo_surface_mark_dirty(surface_); }
  bool savePNG(const std::string& path) const;

 private:
  Surface() = default;
  cairo_surface_t* surface_ = nullptr;
  uint32_t* data_ = nullptr;
  int32_t width_ = 0, height_ = 0, stride_ = 0;
  int depth_ = 32;
};

}  // namespace gfx
