// The port record behind GrafPtr: a canvas plus the toolbox state the canvas does not keep.
#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Shapes.h"
#include "platform/mac/quickdraw/QuickDraw.h"

class PictureRecorder;

struct GrafPort {
  GrafPort();
  ~GrafPort();
  gfx::Canvas* canvas = nullptr;
  std::unique_ptr<gfx::Canvas> owned;
  bool isGWorld = false;
  int16_t depth = 32;
  PixMap pixMap{};
  PixMap* pixMapPtr = &pixMap;
  CQDProcs* procs = nullptr;
  int pnVis = 0;
  int16_t txFont = applFont;  // font number last set by TextFont
  // Region or polygon being recorded.
  struct Recording {
    bool region = false;
    gfx::Region shapes;                  // exclusive or of framed shapes
    std::vector<gfx::Segment> segments;  // lines drawn
    PolyHandle poly = nullptr;
    std::vector<Point> points;
  };
  std::unique_ptr<Recording> recording;
  std::unique_ptr<PictureRecorder> picture;  // picture being recorded
};
