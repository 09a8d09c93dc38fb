// Fonts of the graphics framework: a family, face and size in points at 72 dots per inch.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/TextEngine.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

class VGraphicContext;

// Face flags, numbered as QuickDraw styles.
using VFontFace = uint16_t;
enum : VFontFace {
  KFS_NORMAL = 0,
  KFS_BOLD = 1,
  KFS_ITALIC = 2,
  KFS_UNDERLINE = 4,
  KFS_OUTLINE = 8,
  KFS_SHADOW = 16,
  KFS_CONDENSED = 32,
  KFS_EXTENDED = 64,
};

// Standard fonts of the interface.
using StdFont = int16_t;
enum : StdFont {
  STDF_NORMAL = 2,
  STDF_SMALL = 3,
  STDF_MINI = 4,
  STDF_LIST = 7,
  STDF_GROUP_TITLE = 12,
};

// Counted by reference; Retain... calls answer a font the caller releases.
class VFont : public VObject, public IRefCountable {
 public:
  const VString& GetName() const { return fName; }
  VFontFace GetFace() const { return fFace; }
  // Size in points at 72 dots per inch (one point is one pixel).
  float GetSize() const { return fSize; }
  // The same family and face at another size; null for a size that is not positive.
  VFont* DeriveFontSize(float size, float dpi = 72) const;
  // The same family and size with another face.
  VFont* DeriveFontFace(VFontFace face) const;
  // What the text engines take.
  gfx::FontRequest GetRequest() const;
  bool operator==(const VFont& o) const { return fName == o.fName && fFace == o.fFace && fSize == o.fSize; }

 private:
  friend class VFontMgr;
  VFont(const VString& name, VFontFace face, float size) : fName(name), fFace(face), fSize(size) {}
  VString fName;
  VFontFace fFace;
  float fSize;
};

class VFontMgr {
 public:
  // The standard font of that number; an unknown number gives the normal font.
  static VFont* RetainStdFont(StdFont id);
  // A font of the family, face and size (points at dpi dots per inch); null for an empty name or a
  // size that is not positive.
  static VFont* RetainFont(const VString& name, VFontFace face, float size, float dpi = 72);
};

// Ascent, descent and leading of a font as a context's text engine measures it.
class VFontMetrics {
 public:
  VFontMetrics(const VFont* font, const VGraphicContext* context);
  float GetAscent() const { return fAscent; }
  float GetDescent() const { return fDescent; }
  float GetLeading() const { return fLeading; }
  float GetLineHeight() const { return fAscent + fDescent + fLeading; }
  float GetTextWidth(const VString& text) const;

 private:
  gfx::TextEngine* fEngine;
  gfx::FontRequest fRequest;
  float fAscent = 0, fDescent = 0, fLeading = 0;
};

}  // namespace mosa
