// The picture codecs of the framework and their factory: which file kinds can be read and
// written, and the decoding of picture files into 32-bit pixels and back. PNG, JPEG, GIF and
// TIFF go through libpng, libjpeg-turbo, giflib and libtiff; BMP and PICT are ours. The factory
// also answers the QuickTime version that the older library asks for (a constant: the picture
// components are always there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/mac/MacTypes.h"

namespace mosa {

// Pixels 0xAARRGGBB (not premultiplied), row after row.
struct VBitmapImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool IsOpaque() const;
};

class VPictureCodec {
 public:
  // Largest side the codecs decode; larger images are refused before any pixel is allocated.
  static constexpr int32_t kMaxSide = 32767;
  // Largest pixel count (256 megapixels, 1 GB of pixels).
  static constexpr int64_t kMaxPixels = int64_t(1) << 28;

  VPictureCodec(std::string identifier, std::string name, OSType subType, OSType macType,
                std::vector<std::string> extensions, bool canWrite);
  virtual ~VPictureCodec();

  const std::string& GetIdentifier() const { return fIdentifier; }
  const std::string& GetName() const { return fName; }
  // The component subtype ('PNGf', 'JPEG', ...), the Mac file type and the extensions (lower
  // case, without dot; the first is the default).
  OSType GetSubType() const { return fSubType; }
  OSType GetMacType() const { return fMacType; }
  const std::vector<std::string>& GetExtensions() const { return fExtensions; }
  bool HasExtension(const std::string& extension) const;
  bool CanWrite() const { return fCanWrite; }

  // Whether the bytes start as this kind of file.
  virtual bool CheckData(const uint8_t* bytes, size_t size) const = 0;
  // False for damaged or unsupported data; `out` is then unspecified.
  virtual bool Decode(const uint8_t* bytes, size_t size, VBitmapImage& out) const = 0;
  // The file bytes; false when the codec cannot write or the encoder failed.
  virtual bool Encode(const VBitmapImage& image, std::vector<uint8_t>& out) const;

  // The direct road: decodes straight into 32-bit big-endian pixels (alpha, red, green, blue
  // bytes; rows of width x 4 bytes) that `allocate(width, height, hasAlpha)` makes once the size
  // is known (null: nothing is decoded). Codecs without it answer false without allocating.
  using PixelAllocator = std::function<uint8_t*(int32_t width, int32_t height, bool hasAlpha)>;
  virtual bool DecodeToBigEndianARGB(const uint8_t* bytes, size_t size, const PixelAllocator& allocate) const;

 private:
  std::string fIdentifier;
  std::string fName;
  OSType fSubType;
  OSType fMacType;
  std::vector<std::string> fExtensions;
  bool fCanWrite;
};

class VPictureCodecFactory {
 public:
  // QuickTime 7.6.8, as the system answers it.
  static constexpr int32_t kQuickTimeVersion = 0x07688000;

  static VPictureCodecFactory& Get();

  const std::vector<const VPictureCodec*>& GetCodecs() const { return fOrder; }
  const VPictureCodec* FindBySubType(OSType subType) const;
  // Case-insensitive, without dot.
  const VPictureCodec* FindByExtension(const std::string& extension) const;
  const VPictureCodec* FindByData(const uint8_t* bytes, size_t size) const;
  bool CheckData(const uint8_t* bytes, size_t size) const { return FindByData(bytes, size) != nullptr; }
  // The kinds the open dialog offers (every codec reads).
  std::vector<const VPictureCodec*> BuildGetFileFilter() const;
  // The kinds the save dialog offers: every writable codec, or that codec alone when given.
  std::vector<const VPictureCodec*> BuildPutFileFilter(const VPictureCodec* codec = nullptr) const;

  // Adds a codec in front of the built-in ones (tests, plug-ins); answers it.
  const VPictureCodec* Register(std::unique_ptr<VPictureCodec> codec);
  void Unregister(const VPictureCodec* codec);

 private:
  VPictureCodecFactory();
  std::vector<std::unique_ptr<VPictureCodec>> fCodecs;
  std::vector<const VPictureCodec*> fOrder;
};

// PICT helpers of the PICT codec. A version 2 picture of the image: one DirectBitsRect, pack
// type 1 (32-bit pixels, alpha kept in the unused byte), no 512-byte file header. Empty when the
// image is too wide for the 14-bit row bytes (more than 4095 pixels) or empty.
std::vector<uint8_t> NewPICTFromBitmap(const VBitmapImage& image);
// The same picture as a new Mac handle whose pixels are left for the caller: *pixels points at
// the first row (width x 4 bytes a row, alpha, red, green, blue bytes). Null when the size does
// not fit or memory runs out. `alpha` sets a component count of 4 (else 3).
Handle NewDirectPICTHandle(int32_t width, int32_t height, bool alpha, uint8_t** pixels);
// Plays a version 2 picture (without file header) into white 32-bit pixels of its frame size, or
// of the given size when both sides are given.
bool BitmapFromPICT(const uint8_t* bytes, size_t size, VBitmapImage& out, int32_t width = 0, int32_t height = 0);
// Offset of the picture inside PICT file bytes: 512 after a file header, 0 without one, -1
// when the bytes hold no version 2 picture.
int64_t FindPICTStart(const uint8_t* bytes, size_t size);

}  // namespace mosa
