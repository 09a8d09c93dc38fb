// The framework's drawing of pictures into a cairo context: placement by display mode, clip,
// transparent colour and alpha.
#include "platform/mosa/graphics/VPictureQDBridgeBase.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Canvas.h"
#include "platform/mosa/graphics/VPictureData.h"

namespace mosa {

VRect VMacQDPort::GetBounds() const {
  const gfx::Canvas* canvas = GetPortCanvas(fPort);
  if (!canvas) return {};
  return {0, 0, float(canvas->surface().width()), float(canvas->surface().height())};
}

namespace {

// A copy of the image in which pixels of the colour are transparent.
cairo_surface_t* WithoutColor(cairo_surface_t* image, const VColor& color) {
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) return copy;
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(copy);
  const uint32_t key = 0xFF000000u | uint32_t(color.red) << 16 | uint32_t(color.green) << 8 | color.blue;
  uint8_t* base = cairo_image_surface_get_data(copy);
  const int stride = cairo_image_surface_get_stride(copy);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(stride));
    for (int x = 0; x < w; ++x)
      if (row[x] == key) row[x] = 0;
  }
  cairo_surface_mark_dirty(copy);
  return copy;
}

cairo_matrix_t ToCairo(const VAffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

}  // namespace

void VPictureQDBridgeBase::DrawInCGContext(const VPictureData&, cairo_surface_t* image, cairo_t* cr, const VRect& r,
                                           const VPictureDrawSettings& settings) {
  if (image == nullptr || cr == nullptr || r.width <= 0 || r.height <= 0) return;
  const double pw = cairo_image_surface_get_width(image), ph = cairo_image_surface_get_height(image);
  if (pw <= 0 || ph <= 0) return;
  cairo_surface_t* source = image;
  if (settings.drawingMode == kDrawingModeTransparentColor) source = WithoutColor(image, settings.transparentColor);
  const double alpha = settings.drawingMode == kDrawingModeAlphaBlend ? std::min<int>(settings.alpha, 100) / 100.0 : 1.0;

  // Off-screen rendering stretches, then goes through the transform (a picture made at its
  // transformed size).
  const bool offscreen = settings.displayMode == kDisplayModeOffscreen;
  const VRect area = offscreen ? settings.transform.TransformRect(r) : r;
  cairo_save(cr);
  cairo_rectangle(cr, area.x, area.y, area.width, area.height);
  cairo_clip(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
  cairo_matrix_t place;  // picture space to destination
  cairo_matrix_init_identity(&place);
  double sx = 1, sy = 1, x = r.x, y = r.y;
  switch (settings.displayMode) {
    case 1: {
      cairo_matrix_t t = ToCairo(settings.transform), pt = ToCairo(settings.pictureTransform);
      cairo_matrix_multiply(&place, &pt, &t);
      break;
    }
    case 2:
      x = r.x + std::floor((r.width - pw) / 2), y = r.y + std::floor((r.height - ph) / 2);
      break;
    case 3:
    case 4:
      break;
    case 6:
    case 7:
    case 8: {
      double s = std::min(r.width / pw, r.height / ph);
      if (settings.displayMode == 8) s = std::min(s, 1.0);
      sx = sy = s;
      if (settings.displayMode != 6) x = r.x + (r.width - pw * s) / 2, y = r.y + (r.height - ph * s) / 2;
      break;
    }
    default:  // 5, 9: stretched
      sx = r.width / pw, sy = r.height / ph;
  }
  cairo_matrix_t scale;
  cairo_matrix_init(&scale, sx, 0, 0, sy, x, y);
  cairo_matrix_multiply(&place, &place, &scale);
  if (offscreen) {
    cairo_matrix_t t = ToCairo(settings.transform);
    cairo_matrix_multiply(&place, &place, &t);
  }
  cairo_matrix_t inverse = place;
  if (cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS) {
    cairo_pattern_set_matrix(pattern, &inverse);
    cairo_pattern_set_extend(pattern, settings.displayMode == 3 ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    if (settings.displayMode != 3) {  // only the picture's own area
      cairo_save(cr);
      cairo_transform(cr, &place);
      cairo_rectangle(cr, 0, 0, pw, ph);
      cairo_restore(cr);
      cairo_clip(cr);
    }
    cairo_set_source(cr, pattern);
    if (alpha < 1.0) cairo_paint_with_alpha(cr, alpha);
    else cairo_paint(cr);
  }
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
  if (source != image) cairo_surface_destroy(source);
}

void VPictureQDBridgeBase::DrawInCGContext(const VPictureData& data, PicHandle, cairo_t* cr, const VRect& r,
                                           const VPictureDrawSettings& settings) {
  cairo_surface_t* image = data.NewImageSurface();
  if (image == nullptr) return;
  DrawInCGContext(data, image, cr, r, settings);
  cairo_surface_destroy(image);
}

}  // namespace mosa
