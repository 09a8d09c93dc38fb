// The colour value of forms: a concrete RGBA colour (index 0) or an index resolved when drawn
// (-1 automatic foreground, -2 automatic background, other negatives the drawing handler's
// indexed colours). Stored in a value bag as the colour's attributes plus "auto", the index.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"
#include "platform/mosa/graphics/VGraphicTypes.h"

namespace oldmosa {

class GCVI_Handler;

class VZkColor : public mosa::VObject, public mosa::IBaggable {
 public:
  // Index 0, black.
  VZkColor() : fColor{0, 0, 0, 255} {}
  explicit VZkColor(int16_t index) : fIndex(index), fColor() {}
  VZkColor(const mosa::VColor& color, int16_t index) : fIndex(index), fColor(color) {}
  VZkColor(const VZkColor& other) : mosa::VObject(), mosa::IBaggable(), fIndex(other.fIndex), fColor(other.fColor) {}
  VZkColor& operator=(const VZkColor& other) {
    fIndex = other.fIndex;
    fColor = other.fColor;
    return *this;
  }
  ~VZkColor() override = default;

  int16_t GetIndex() const { return fIndex; }
  const mosa::VColor& GetColor() const { return fColor; }
  void SetColor(const mosa::VColor& color) {
    fColor = color;
    fIndex = 0;
  }

  // Indexed colours compare by index only; RGB colours by their RGBA values.
  bool operator==(const VZkColor& other) const {
    if (fIndex != other.fIndex) return false;
    return fIndex != 0 || fColor == other.fColor;
  }
  bool operator!=(const VZkColor& other) const { return !(*this == other); }

  // Index 0: the colour; else the handler's resolution of the index (black without one).
  void Resolve(mosa::VColor& out, GCVI_Handler* handler = nullptr) const;

  // Language colour number: negative an index, else 0x00RRGGBB made opaque.
  void SetFromLong(int32_t value);
  int32_t ToLongColor() const;
  // Packed red-first 0x00BBGGRR; every indexed colour gives 0xFF000001.
  void SetFromColorRef(int32_t value);
  uint32_t ToColorRef() const;

  mosa::VError LoadFromBag(const mosa::VValueBag& bag) override;
  mosa::VError SaveToBag(mosa::VValueBag& bag, mosa::VString& kind) const override;

  static const VZkColor& White();
  static const VZkColor& Black();
  static const VZkColor& AutoForeground();
  static const VZkColor& AutoBackground();

 private:
  int16_t fIndex = 0;
  mosa::VColor fColor{0, 0, 0, 255};
};

// The framework colour of an index: the handler's indexed colour, black when it has none.
mosa::VColor GetColorForIndex(int16_t index, GCVI_Handler* handler = nullptr);

// The colours of a form object's drawing description.
struct VZkDrawingSpec {
  VZkColor foreground;
  VZkColor background;
};

}  // namespace oldmosa
