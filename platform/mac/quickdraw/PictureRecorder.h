// Writes a port's drawing as QuickDraw picture opcodes (version 2, big-endian).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/mac/quickdraw/QuickDraw.h"

struct GrafPort;

class PictureRecorder {
 public:
  PictureRecorder(PicHandle handle, const Rect& frame, const GrafPort& port);
  PicHandle handle() const { return handle_; }

  // Verbs as picture opcodes number them: frame 0, paint 1, erase 2, invert 3, fill 4.
  void rect(gfx::Verb verb, const Rect& r, const Pattern* fill);
  void roundRect(gfx::Verb verb, const Rect& r, int16_t ovalWidth, int16_t ovalHeight, const Pattern* fill);
  void oval(gfx::Verb verb, const Rect& r, const Pattern* fill);
  void region(gfx::Verb verb, const gfx::Region& rgn, const Pattern* fill);
  void polygon(gfx::Verb verb, const std::vector<Point>& points, const Pattern* fill);
  void line(int16_t h1, int16_t v1, int16_t h2, int16_t v2);
  void text(int16_t h, int16_t v, const uint8_t* bytes, size_t count);
  // The pixels of srcRect (source local coordinates) drawn into dstRect with mode.
  void bits(const gfx::Canvas& src, const gfx::IntRect& srcRect, const Rect& dstRect, int16_t mode);
  void comment(int16_t kind, const uint8_t* data, size_t size);
  // Ends the picture and stores it in the handle; false when memory runs out.
  bool finish();

 private:
  enum Needs { kPen = 1, kErase = 2, kFill = 4, kText = 8, kColours = 16 };
  void sync(int needs, const Pattern* fill);
  void op(uint16_t code);
  void w8(uint8_t v) { out_.push_back(v); }
  void w16(int32_t v);
  void w32(uint32_t v);
  void rect8(const Rect& r);
  void pattern(const gfx::Pattern& p);
  void rgnBytes(const gfx::Region& r);
  void verbOp(uint16_t base, gfx::Verb verb, const Pattern* fill, int needs);

  PicHandle handle_;
  const GrafPort& port_;
  std::vector<uint8_t> out_;
  // Last state written; empty until first written.
  std::optional<gfx::Region> clip_;
  int32_t originX_ = 0, originY_ = 0;  // origin when last written
  std::optional<Point> pnSize_, ovSize_;
  std::optional<int16_t> pnMode_, txFont_, txFace_, txMode_, txSize_;
  std::optional<gfx::Pattern> pnPat_, bkPat_, fillPat_;
  std::optional<gfx::RGB16> fore_, back_;
};
