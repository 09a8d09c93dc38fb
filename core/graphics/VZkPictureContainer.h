// The picture value of the class library: one framework picture with the draw settings under
// which the older painters and views draw it. Its stored form is a 32-bit length (stream byte
// order) and that many bytes of the picture's blob; the settings are not stored.
#pragma once

#include "core/base/values/VImageData.h"
#include "platform/mosa/graphics/VPicture.h"

class VZkPictureContainer : public oldmosa::VPictureContainer {
 public:
  // An empty picture, default settings.
  VZkPictureContainer();
  // Shares the other's picture data; copies its settings.
  VZkPictureContainer(const VZkPictureContainer& other);
  // Shares the picture's data; the settings are the picture's own, the picture transform the
  // translation by minus the origin. The flag is not used.
  explicit VZkPictureContainer(const mosa::VPicture* picture, bool unused = false);
  explicit VZkPictureContainer(const mosa::VPicture& picture, bool unused = false);
  // A picture of that one data; the settings are the source picture's when one is given.
  VZkPictureContainer(mosa::VPictureData* data, const mosa::VPicture* source);
  VZkPictureContainer& operator=(const VZkPictureContainer&) = delete;
  ~VZkPictureContainer() override;

  oldmosa::VValue* Clone() const override;
  // 100 when the length cannot be held, or is more than the bytes left in the stream; the
  // stream's error when it fails. The picture is unchanged then; the settings always are.
  oldmosa::VError ReadFromStream(oldmosa::VStream* stream, uint32_t tag) override;
  // The kind code first when the tag is 'VVAL'; 601 when the picture cannot be saved.
  oldmosa::VError WriteToStream(oldmosa::VStream* stream, uint32_t tag) override;
  // From another picture container: its picture data (shared) and every setting. Other values
  // change nothing.
  void AssignValue(const oldmosa::VValue& source, int32_t index) override;

  int32_t GetDrawnWidth() const override;
  int32_t GetDrawnHeight() const override;
  void SetTransparentColor(uint32_t rgba) override;
  void SetDisplayMode(int32_t mode) override;
  // Values above 100 store 100.
  void SetBlend(uint8_t alpha) override;
  void SetNormalMode() override;
  int16_t GetDrawingMode() const override;
  uint8_t GetAlpha() const override;
  uint32_t GetTransparentColor() const override;
  void SetOption1(int32_t value) override;
  int32_t GetOption1() const override;
  int32_t GetDisplayMode() const override;
  // Also translates the picture transform by (-x, -y) each time.
  void SetOrigin(int32_t x, int32_t y) override;
  void GetOrigin(int32_t& x, int32_t& y) const override;
  void DrawInCurrentPort(const oldmosa::VShape& shape) override;
  int32_t GetOption2() const override;
  void SetOption2(int32_t value) override;
  void SetPrintingFlag(uint8_t flag) override;
  void DrawInPort(CGrafPtr port, const oldmosa::VShape& shape, bool printing = false) override;
  PicHandle GetPicHandle() const override;
  PicHandle NewPicHandleForRecording() const override;

  // Byte size of the picture's data.
  int64_t GetPictureDataSize() const;
  void SetTransform(const mosa::VAffineTransform& transform);
  void SetPictureTransform(const mosa::VAffineTransform& transform);

  const mosa::VPicture& GetPicture() const { return fPicture; }
  const mosa::VPictureDrawSettings& GetSettings() const { return fSettings; }

 private:
  void TakeSettingsOf(const mosa::VPicture& picture);

  mosa::VPictureDrawSettings fSettings;
  mosa::VPicture fPicture;
};
