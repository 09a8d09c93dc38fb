// The picture container: settings, drawing through the framework, the stream form.
#include "core/graphics/VZkPictureContainer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "core/base/streams/VStream.h"
#include "core/graphics/PictureQDBridge.h"
#include "core/graphics/VShape.h"
#include "platform/mosa/core/VBlob.h"

using oldmosa::VError;

namespace {
// Class-library errors of the container.
constexpr VError kErrMemory = 100;
constexpr VError kErrPictureNotSaved = 601;

mosa::VRect FrameworkRect(const oldmosa::VShape& shape) {
  return mosa::VRect{float(shape.GetLeft()), float(shape.GetTop()), float(shape.GetWidth()), float(shape.GetHeight())};
}

int32_t Truncated(float v) {
  if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return int32_t(v);
}
}  // namespace

VZkPictureContainer::VZkPictureContainer() = default;

VZkPictureContainer::VZkPictureContainer(const VZkPictureContainer& other) : VPictureContainer(other) {
  fPicture.FromVPicture_Retain(other.fPicture);
  fSettings = other.fSettings;
}

VZkPictureContainer::VZkPictureContainer(const mosa::VPicture* picture, bool) {
  if (picture == nullptr) return;
  fPicture.FromVPicture_Retain(*picture);
  TakeSettingsOf(fPicture);
}

VZkPictureContainer::VZkPictureContainer(const mosa::VPicture& picture, bool) : VZkPictureContainer(&picture) {}

VZkPictureContainer::VZkPictureContainer(mosa::VPictureData* data, const mosa::VPicture* source) {
  fPicture.FromVPictureData(data);
  if (source != nullptr) TakeSettingsOf(*source);
}

VZkPictureContainer::~VZkPictureContainer() = default;

void VZkPictureContainer::TakeSettingsOf(const mosa::VPicture& picture) {
  fSettings = picture.GetSettings();
  fSettings.pictureTransform = mosa::VAffineTransform();
  fSettings.pictureTransform.Translate(-float(fSettings.originX), -float(fSettings.originY));
}

oldmosa::VValue* VZkPictureContainer::Clone() const { return new VZkPictureContainer(*this); }

VError VZkPictureContainer::ReadFromStream(oldmosa::VStream* stream, uint32_t) {
  if (stream == nullptr) return oldmosa::kErrNothing;
  uint32_t length = 0;
  if (VError err = stream->GetLong(length); err != 0) return err;
  // The length comes from outside: never more than the bytes left. Streams that know their
  // size are checked first; the others are read in pieces so that a false length allocates
  // no more than the bytes that really follow.
  const int32_t size = stream->GetSize(), pos = stream->GetPos();
  if (length > 0x7FFFFFFFu) return kErrMemory;
  if (size > 0 && pos >= 0 && size >= pos && int64_t(length) > int64_t(size) - pos) return kErrMemory;
  constexpr uint32_t kPiece = 1u << 20;
  std::vector<uint8_t> bytes;
  for (uint32_t got = 0; got < length;) {
    int32_t count = int32_t(std::min(kPiece, length - got));
    try {
      bytes.resize(size_t(got) + size_t(count));
    } catch (...) {
      return kErrMemory;
    }
    if (VError err = stream->GetData(bytes.data() + got, count); err != 0) return err;
    if (count <= 0) return kErrMemory;
    got += uint32_t(count);
  }
  mosa::VBlobWithPtr blob(bytes.data(), int64_t(bytes.size()));
  fPicture.ReadFromBlob(blob);
  return 0;
}

VError VZkPictureContainer::WriteToStream(oldmosa::VStream* stream, uint32_t tag) {
  if (stream == nullptr) return oldmosa::kErrNothing;
  mosa::VBlobWithPtr blob;
  if (fPicture.SaveToBlob(blob) != mosa::VE_OK || blob.GetSize() > 0x7FFFFFFF) return kErrPictureNotSaved;
  if (tag == oldmosa::kValueStreamTag) stream->PutLong(GetValueKind());
  if (VError err = stream->PutLong(int32_t(blob.GetSize())); err != 0) return err;
  return stream->PutData(blob.GetDataPtr(), int32_t(blob.GetSize()));
}

void VZkPictureContainer::AssignValue(const oldmosa::VValue& source, int32_t) {
  if (source.GetValueKind() != oldmosa::kValueKind_PictureContainer || &source == this) return;
  const auto* other = dynamic_cast<const VZkPictureContainer*>(&source);
  if (other == nullptr) return;
  fPicture.FromVPicture_Retain(other->fPicture);
  fSettings = other->fSettings;
}

int32_t VZkPictureContainer::GetDrawnWidth() const {
  float x = float(fPicture.GetWidth(false)), y = 0;
  fSettings.transform.TransformPoint(x, y);
  return Truncated(x);
}

int32_t VZkPictureContainer::GetDrawnHeight() const {
  float x = 0, y = float(fPicture.GetHeight(false));
  fSettings.transform.TransformPoint(x, y);
  return Truncated(y);
}

void VZkPictureContainer::SetTransparentColor(uint32_t rgba) {
  fSettings.drawingMode = mosa::kDrawingModeTransparentColor;
  fSettings.transparentColor = mosa::VColor::FromRGBAColor(rgba);
  fSettings.transparentColor.alpha = 255;
}

void VZkPictureContainer::SetDisplayMode(int32_t mode) { fSettings.displayMode = mode; }

void VZkPictureContainer::SetBlend(uint8_t alpha) {
  fSettings.drawingMode = mosa::kDrawingModeAlphaBlend;
  fSettings.alpha = alpha > 100 ? 100 : alpha;
}

void VZkPictureContainer::SetNormalMode() { fSettings.drawingMode = mosa::kDrawingModeNormal; }
int16_t VZkPictureContainer::GetDrawingMode() const { return fSettings.drawingMode; }
uint8_t VZkPictureContainer::GetAlpha() const { return fSettings.alpha; }
uint32_t VZkPictureContainer::GetTransparentColor() const { return fSettings.transparentColor.GetRGBAColor(); }
void VZkPictureContainer::SetOption1(int32_t value) { fSettings.option1 = value; }
int32_t VZkPictureContainer::GetOption1() const { return fSettings.option1; }
int32_t VZkPictureContainer::GetDisplayMode() const { return fSettings.displayMode; }

void VZkPictureContainer::SetOrigin(int32_t x, int32_t y) {
  fSettings.originX = x;
  fSettings.originY = y;
  fSettings.pictureTransform.Translate(-float(x), -float(y));
}

void VZkPictureContainer::GetOrigin(int32_t& x, int32_t& y) const {
  x = fSettings.originX;
  y = fSettings.originY;
}

void VZkPictureContainer::DrawInCurrentPort(const oldmosa::VShape& shape) {
  CGrafPtr port = nullptr;
  GetPort(&port);
  const bool printing = IsDrawingToPrintPort();
  mosa::VPictureDrawSettings local = fSettings;
  const mosa::VRect r = FrameworkRect(shape);
  mosa::VPictureData* data = nullptr;
  if (printing) {
    data = fPicture.RetainPictDataForPrinting();
    local.printingFlag = 1;
    local.auxiliaryFlag = 0;
  } else {
    data = fPicture.RetainPictDataForDisplay();
  }
  if (data == nullptr) return;
  data->DrawInPortRef(port, r, &local);
  data->Release();
}

int32_t VZkPictureContainer::GetOption2() const { return fSettings.option2; }
void VZkPictureContainer::SetOption2(int32_t value) { fSettings.option2 = value; }
void VZkPictureContainer::SetPrintingFlag(uint8_t flag) { fSettings.printingFlag = flag; }

void VZkPictureContainer::DrawInPort(CGrafPtr port, const oldmosa::VShape& shape, bool) {
  mosa::VPictureData* data = fPicture.RetainPictDataForDisplay();
  if (data == nullptr) return;
  const uint8_t printing = fSettings.printingFlag;
  data->DrawInPortRef(port, FrameworkRect(shape), &fSettings);
  data->Release();
  fSettings.printingFlag = printing;
}

PicHandle VZkPictureContainer::GetPicHandle() const { return fPicture.GetPicHandle(false); }

PicHandle VZkPictureContainer::NewPicHandleForRecording() const {
  mosa::VPictureData* data = fPicture.RetainPictDataByIdentifier(mosa::sCodec_pict);
  if (data == nullptr) data = fPicture.RetainPictDataForPrinting();
  if (data == nullptr) return nullptr;
  bool ignored = false;
  PicHandle pict = data->NewPicHandle(&fSettings, &ignored);
  data->Release();
  return pict;
}

int64_t VZkPictureContainer::GetPictureDataSize() const { return fPicture.GetDataSize(); }

void VZkPictureContainer::SetTransform(const mosa::VAffineTransform& transform) { fSettings.transform = transform; }

void VZkPictureContainer::SetPictureTransform(const mosa::VAffineTransform& transform) {
  fSettings.pictureTransform = transform;
}
