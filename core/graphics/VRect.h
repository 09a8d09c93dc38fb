// Rectangle shape: left, top, width and height; built empty.
// Stand-in until the graphics subsystem brings its shape classes.
#pragma once

#include "core/graphics/VShape.h"

namespace oldmosa {

class VRect : public VShape {
 public:
  VRect() = default;
  VRect(int32_t left, int32_t top, int32_t width, int32_t height) { SetCoords(left, top, width, height); }
  ~VRect() override = default;

  void SetPosition(int32_t left, int32_t top) override {
    fLeft = left;
    fTop = top;
  }
  void SetSize(int32_t width, int32_t height) override {
    fWidth = width;
    fHeight = height;
  }
  int32_t GetLeft() const { return fLeft; }
  int32_t GetTop() const { return fTop; }
  int32_t GetWidth() const { return fWidth; }
  int32_t GetHeight() const { return fHeight; }
  bool IsEmpty() const { return fWidth <= 0 || fHeight <= 0; }

 private:
  int32_t fLeft = 0;
  int32_t fTop = 0;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
};

}  // namespace oldmosa
