// Colour, font and clip savers of the current port.
#include "core/graphics/PortSavers.h"

RGBSaver::RGBSaver() {
  GetForeColor(&fFore);
  GetBackColor(&fBack);
}

RGBSaver::~RGBSaver() { Restore(); }

void RGBSaver::Restore() {
  RGBForeColor(&fFore);
  RGBBackColor(&fBack);
}

FontSaver::FontSaver(bool saveNow) {
  if (saveNow) Save();
}

FontSaver::~FontSaver() { Restore(); }

void FontSaver::Save() {
  GetPort(&fPort);
  fFont = GetPortTextFont(fPort);
  fSize = GetPortTextSize(fPort);
  fFace = GetPortTextFace(fPort);
}

void FontSaver::Restore() {
  if (fPort == nullptr) return;
  CGrafPtr current = nullptr;
  GetPort(&current);
  if (current == fPort) {
    if (GetPortTextFont(fPort) != fFont) TextFont(fFont);
    if (GetPortTextSize(fPort) != fSize) TextSize(fSize);
    if (GetPortTextFace(fPort) != fFace) TextFace(fFace);
  }
  fPort = nullptr;
}

RegionSaver::RegionSaver() : fClip(NewRgn()) {
  GetPort(&fPort);
  if (fClip != nullptr && fPort != nullptr) GetClip(fClip);
}

RegionSaver::~RegionSaver() {
  Restore();
  DisposeRgn(fClip);
}

void RegionSaver::Restore() {
  if (fPort == nullptr || fClip == nullptr) return;
  QDPortSaver saver(fPort);
  SetClip(fClip);
}

void RegionSaver::ClipToRect(const Rect& rect) {
  if (fPort == nullptr || fClip == nullptr) return;
  QDPortSaver saver(fPort);
  RgnHandle r = NewRgn();
  if (r == nullptr) return;
  RectRgn(r, &rect);
  SectRgn(fClip, r, r);
  SetClip(r);
  DisposeRgn(r);
}
