// The codec factory, and the codecs of our own: BMP and PICT.
#include "platform/mosa/graphics/VPictureCodec.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/bytes/BoundedReader.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/quickdraw/GrafPort.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace mosa {

// The codecs through the Debian libraries (VPictureCodecLibs.cpp).
std::unique_ptr<VPictureCodec> NewPNGCodec();
std::unique_ptr<VPictureCodec> NewJPEGCodec();
std::unique_ptr<VPictureCodec> NewGIFCodec();
std::unique_ptr<VPictureCodec> NewTIFFCodec();

bool VBitmapImage::IsOpaque() const {
  for (uint32_t p : pixels)
    if ((p >> 24) != 0xFF) return false;
  return true;
}

VPictureCodec::VPictureCodec(std::string identifier, std::string name, OSType subType, OSType macType,
                             std::vector<std::string> extensions, bool canWrite)
    : fIdentifier(std::move(identifier)),
      fName(std::move(name)),
      fSubType(subType),
      fMacType(macType),
      fExtensions(std::move(extensions)),
      fCanWrite(canWrite) {}

VPictureCodec::~VPictureCodec() = default;

namespace {
std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

bool VPictureCodec::HasExtension(const std::string& extension) const {
  std::string e = Lower(extension);
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  return std::find(fExtensions.begin(), fExtensions.end(), e) != fExtensions.end();
}

bool VPictureCodec::Encode(const VBitmapImage&, std::vector<uint8_t>&) const { return false; }

bool VPictureCodec::DecodeToBigEndianARGB(const uint8_t*, size_t, const PixelAllocator&) const { return false; }

namespace {

void PutBE16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}
void PutBE32(std::vector<uint8_t>& v, uint32_t x) {
  PutBE16(v, uint16_t(x >> 16));
  PutBE16(v, uint16_t(x));
}
void PutLE16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void PutLE32(std::vector<uint8_t>& v, uint32_t x) {
  PutLE16(v, uint16_t(x));
  PutLE16(v, uint16_t(x >> 16));
}

bool SizeFits(int64_t w, int64_t h) {
  return w >= 1 && h >= 1 && w <= VPictureCodec::kMaxSide && h <= VPictureCodec::kMaxSide &&
         w * h <= VPictureCodec::kMaxPixels;
}

// Windows bitmaps: core (12-byte) and info (40 bytes and longer) headers; 1, 4, 8, 24 and
// 32 bits without compression, 16 and 32 bits with bit fields. Writes 24-bit pictures.
class BMPCodec : public VPictureCodec {
 public:
  BMPCodec() : VPictureCodec("com.microsoft.bmp", "BMP", 'BMPf', 'BMPf', {"bmp"}, true) {}

  bool CheckData(const uint8_t* b, size_t n) const override { return n >= 26 && b[0] == 'B' && b[1] == 'M'; }

  bool Decode(const uint8_t* bytes, size_t size, VBitmapImage& out) const override {
    zk::BoundedReader rd(bytes, size);
    if (rd.U8() != 'B' || rd.U8() != 'M') return false;
    rd.Skip(8);
    const uint32_t dataAt = rd.LE32();
    const uint32_t headerSize = rd.LE32();
    int64_t w = 0, h = 0;
    uint16_t bits = 0;
    uint32_t compression = 0, colours = 0;
    size_t paletteEntry = 4;
    if (headerSize == 12) {
      w = rd.LE16(), h = int16_t(rd.LE16());
      rd.Skip(2);
      bits = rd.LE16();
      paletteEntry = 3;
    } else if (headerSize >= 40) {
      w = int32_t(rd.LE32()), h = int32_t(rd.LE32());
      rd.Skip(2);
      bits = rd.LE16();
      compression = rd.LE32();
      rd.Skip(12);
      colours = rd.LE32();
      rd.Skip(4);
    } else {
      return false;
    }
    if (!rd.ok()) return false;
    const bool topDown = h < 0;
    if (topDown) h = -h;
    if (!SizeFits(w, h)) return false;
    uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    if (bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (compression == 3 && (bits == 16 || bits == 32)) {
      // The masks follow a 40-byte header (or sit inside a longer one).
      rd.Seek(14 + 40);
      for (uint32_t& m : masks) m = rd.LE32();
    } else if (compression != 0) {
      return false;  // run-length forms are not read
    }
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)) return false;
    std::vector<uint32_t> palette;
    if (bits <= 8) {
      const uint32_t count = colours == 0 || colours > (1u << bits) ? (1u << bits) : colours;
      rd.Seek(14 + headerSize);
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t bl = rd.U8(), g = rd.U8(), r = rd.U8();
        if (paletteEntry == 4) rd.Skip(1);
        palette.push_back(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | bl);
      }
      if (!rd.ok()) return false;
    }
    const uint64_t rowBytes = ((uint64_t(w) * bits + 31) / 32) * 4;
    if (dataAt > size || rowBytes * uint64_t(h) > size - dataAt) return false;
    out.width = int32_t(w), out.height = int32_t(h);
    out.pixels.assign(size_t(w) * size_t(h), 0xFF000000u);
    auto channel = [](uint32_t v, uint32_t mask) -> uint32_t {
      if (mask == 0) return 0;
      int shift = 0;
      while (((mask >> shift) & 1) == 0) ++shift;
      const uint32_t max = mask >> shift;
      return ((v & mask) >> shift) * 255 / max;
    };
    for (int64_t y = 0; y < h; ++y) {
      const uint8_t* row = bytes + dataAt + rowBytes * uint64_t(topDown ? y : h - 1 - y);
      uint32_t* dst = out.pixels.data() + size_t(y) * size_t(w);
      for (int64_t x = 0; x < w; ++x) {
        uint32_t p;
        switch (bits) {
          case 1: case 4: case 8: {
            const uint64_t bit = uint64_t(x) * bits;
            const uint32_t idx = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            p = idx < palette.size() ? palette[idx] : 0xFF000000u;
            break;
          }
          case 16: {
            const uint32_t v = row[2 * x] | uint32_t(row[2 * x + 1]) << 8;
            p = 0xFF000000u | channel(v, masks[0]) << 16 | channel(v, masks[1]) << 8 | channel(v, masks[2]);
            break;
          }
          case 24: p = 0xFF000000u | uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x]; break;
          default: {
            const uint8_t* q = row + 4 * x;
            const uint32_t v = q[0] | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
            p = 0xFF000000u | channel(v, masks[0]) << 16 | channel(v, masks[1]) << 8 | channel(v, masks[2]);
          }
        }
        dst[x] = p;
      }
    }
    return true;
  }

  bool Encode(const VBitmapImage& image, std::vector<uint8_t>& out) const override {
    if (!SizeFits(image.width, image.height)) return false;
    const uint64_t rowBytes = ((uint64_t(image.width) * 24 + 31) / 32) * 4;
    const uint64_t dataSize = rowBytes * uint64_t(image.height);
    if (dataSize + 54 > 0x7FFFFFFF) return false;
    out.clear();
    out.reserve(size_t(54 + dataSize));
    out.push_back('B'), out.push_back('M');
    PutLE32(out, uint32_t(54 + dataSize));
    PutLE32(out, 0);
    PutLE32(out, 54);
    PutLE32(out, 40);
    PutLE32(out, uint32_t(image.width));
    PutLE32(out, uint32_t(image.height));
    PutLE16(out, 1);
    PutLE16(out, 24);
    PutLE32(out, 0);
    PutLE32(out, uint32_t(dataSize));
    PutLE32(out, 2835), PutLE32(out, 2835);  // 72 dpi
    PutLE32(out, 0), PutLE32(out, 0);
    for (int32_t y = image.height - 1; y >= 0; --y) {
      for (int32_t x = 0; x < image.width; ++x) {
        const uint32_t p = image.At(x, y);
        out.push_back(uint8_t(p)), out.push_back(uint8_t(p >> 8)), out.push_back(uint8_t(p >> 16));
      }
      for (uint64_t pad = uint64_t(image.width) * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return true;
  }
};

// QuickDraw pictures: files with or without the 512-byte header.
class PICTCodec : public VPictureCodec {
 public:
  PICTCodec() : VPictureCodec("com.apple.pict", "PICT", 'PICT', 'PICT', {"pict", "pct", "pic"}, true) {}
  bool CheckData(const uint8_t* b, size_t n) const override { return FindPICTStart(b, n) >= 0; }
  bool Decode(const uint8_t* bytes, size_t size, VBitmapImage& out) const override {
    const int64_t at = FindPICTStart(bytes, size);
    return at >= 0 && BitmapFromPICT(bytes + at, size - size_t(at), out);
  }
  bool Encode(const VBitmapImage& image, std::vector<uint8_t>& out) const override {
    std::vector<uint8_t> pict = NewPICTFromBitmap(image);
    if (pict.empty()) return false;
    out.assign(512, 0);
    out.insert(out.end(), pict.begin(), pict.end());
    return true;
  }
};

bool IsVersion2At(const uint8_t* b, size_t n, size_t at) {
  return n >= at + 14 && b[at + 10] == 0x00 && b[at + 11] == 0x11 && b[at + 12] == 0x02 && b[at + 13] == 0xFF;
}

}  // namespace

int64_t FindPICTStart(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr) return -1;
  if (IsVersion2At(bytes, size, 0)) return 0;
  if (IsVersion2At(bytes, size, 512)) return 512;
  return -1;
}

namespace {

// The picture's opcodes before the pixels: size word, frame, version 2 header, default
// highlight, clip region of the frame, DirectBitsRect of pack type 1 with 32-bit pixels.
constexpr size_t kDirectHeaderSize = 124;

void WriteDirectHeader(uint8_t* out, int32_t w, int32_t h, bool alpha, size_t total) {
  std::vector<uint8_t> v;
  v.reserve(kDirectHeaderSize);
  PutBE16(v, uint16_t(total));  // the low 16 bits of the size
  auto rect = [&](int16_t t, int16_t l, int16_t b, int16_t r) {
    PutBE16(v, uint16_t(t)), PutBE16(v, uint16_t(l)), PutBE16(v, uint16_t(b)), PutBE16(v, uint16_t(r));
  };
  const int16_t hh = int16_t(h), ww = int16_t(w);
  rect(0, 0, hh, ww);
  PutBE16(v, 0x0011), PutBE16(v, 0x02FF);
  PutBE16(v, 0x0C00);  // extended version 2 header
  PutBE16(v, 0xFFFE), PutBE16(v, 0);
  PutBE32(v, 0x00480000), PutBE32(v, 0x00480000);
  rect(0, 0, hh, ww);
  PutBE32(v, 0);
  PutBE16(v, 0x001E);  // default highlight
  PutBE16(v, 0x0001), PutBE16(v, 10);  // clip region: the frame
  rect(0, 0, hh, ww);
  PutBE16(v, 0x009A);
  PutBE32(v, 0x000000FF);  // base address
  PutBE16(v, uint16_t(0x8000 | (uint32_t(w) * 4)));
  rect(0, 0, hh, ww);
  PutBE16(v, 0), PutBE16(v, 1);  // version, pack type 1
  PutBE32(v, 0);
  PutBE32(v, 0x00480000), PutBE32(v, 0x00480000);
  PutBE16(v, 16), PutBE16(v, 32);  // direct pixels of 32 bits
  PutBE16(v, alpha ? 4 : 3), PutBE16(v, 8);
  PutBE32(v, 0), PutBE32(v, 0), PutBE32(v, 0);
  rect(0, 0, hh, ww);
  rect(0, 0, hh, ww);
  PutBE16(v, 0);  // srcCopy
  std::memcpy(out, v.data(), kDirectHeaderSize);
}

// Size of the picture, 0 when it does not fit: rows of 4 x width bytes within the 14-bit row
// bytes (width up to 4095), the end opcode after the (even) pixel data.
size_t DirectPICTSize(int32_t w, int32_t h) {
  if (w < 1 || h < 1 || w > 4095 || h > VPictureCodec::kMaxSide) return 0;
  return kDirectHeaderSize + size_t(w) * 4 * size_t(h) + 2;
}

void WriteEnd(uint8_t* out, size_t total) {
  out[total - 2] = 0x00;
  out[total - 1] = 0xFF;
}

void WritePixels(const VBitmapImage& image, uint8_t* p) {
  for (uint32_t px : image.pixels) {
    p[0] = uint8_t(px >> 24), p[1] = uint8_t(px >> 16), p[2] = uint8_t(px >> 8), p[3] = uint8_t(px);
    p += 4;
  }
}

}  // namespace

std::vector<uint8_t> NewPICTFromBitmap(const VBitmapImage& image) {
  std::vector<uint8_t> v;
  const size_t total = DirectPICTSize(image.width, image.height);
  if (total == 0 || image.pixels.size() != size_t(image.width) * size_t(image.height)) return v;
  v.resize(total);
  WriteDirectHeader(v.data(), image.width, image.height, !image.IsOpaque(), total);
  WritePixels(image, v.data() + kDirectHeaderSize);
  WriteEnd(v.data(), total);
  return v;
}

Handle NewDirectPICTHandle(int32_t width, int32_t height, bool alpha, uint8_t** pixels) {
  const size_t total = DirectPICTSize(width, height);
  if (total == 0 || total > size_t(kMacMaxBlockSize)) return nullptr;
  Handle h = ::NewHandle(Size(total));
  if (h == nullptr) return nullptr;
  uint8_t* out = reinterpret_cast<uint8_t*>(*h);
  WriteDirectHeader(out, width, height, alpha, total);
  WriteEnd(out, total);
  if (pixels != nullptr) *pixels = out + kDirectHeaderSize;
  return h;
}

bool BitmapFromPICT(const uint8_t* bytes, size_t size, VBitmapImage& out, int32_t width, int32_t height) {
  if (bytes == nullptr || size < 14 || size > size_t(kMacMaxBlockSize)) return false;
  Handle hnd = ::NewHandle(Size(size));
  if (hnd == nullptr) return false;
  std::memcpy(*hnd, bytes, size);
  PicHandle pic = reinterpret_cast<PicHandle>(hnd);
  Rect frame;
  QDGetPictureBounds(pic, &frame);
  int32_t w = int32_t(frame.right) - frame.left, h = int32_t(frame.bottom) - frame.top;
  bool ok = false;
  if (w > 0 && h > 0 && width > 0 && height > 0) w = width, h = height;
  if (SizeFits(w, h)) {
    GWorldPtr world = nullptr;
    Rect bounds{0, 0, int16_t(h), int16_t(w)};
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) == noErr) {
      {
        QDPortSaver saver(world);
        DrawPicture(pic, &bounds);
      }
      gfx::Canvas* canvas = GetPortCanvas(world);
      canvas->surface().flushCairo();
      out.width = w, out.height = h;
      out.pixels.resize(size_t(w) * size_t(h));
      for (int32_t y = 0; y < h; ++y) {
        const uint32_t* row = canvas->surface().row(y);
        uint32_t* dst = out.pixels.data() + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x) dst[x] = row[x] | 0xFF000000u;
      }
      DisposeGWorld(world);
      ok = true;
    }
  }
  ::DisposeHandle(hnd);
  return ok;
}

VPictureCodecFactory& VPictureCodecFactory::Get() {
  static VPictureCodecFactory factory;
  return factory;
}

VPictureCodecFactory::VPictureCodecFactory() {
  fCodecs.push_back(NewPNGCodec());
  fCodecs.push_back(NewJPEGCodec());
  fCodecs.push_back(NewGIFCodec());
  fCodecs.push_back(NewTIFFCodec());
  fCodecs.push_back(std::make_unique<BMPCodec>());
  fCodecs.push_back(std::make_unique<PICTCodec>());
  for (auto& c : fCodecs) fOrder.push_back(c.get());
}

const VPictureCodec* VPictureCodecFactory::FindBySubType(OSType subType) const {
  for (const VPictureCodec* c : fOrder)
    if (c->GetSubType() == subType) return c;
  return nullptr;
}

const VPictureCodec* VPictureCodecFactory::FindByExtension(const std::string& extension) const {
  for (const VPictureCodec* c : fOrder)
    if (c->HasExtension(extension)) return c;
  return nullptr;
}

const VPictureCodec* VPictureCodecFactory::FindByData(const uint8_t* bytes, size_t size) const {
  if (bytes == nullptr || size == 0) return nullptr;
  for (const VPictureCodec* c : fOrder)
    if (c->CheckData(bytes, size)) return c;
  return nullptr;
}

std::vector<const VPictureCodec*> VPictureCodecFactory::BuildGetFileFilter() const { return fOrder; }

std::vector<const VPictureCodec*> VPictureCodecFactory::BuildPutFileFilter(const VPictureCodec* codec) const {
  std::vector<const VPictureCodec*> out;
  for (const VPictureCodec* c : fOrder)
    if (c->CanWrite() && (codec == nullptr || c == codec)) out.push_back(c);
  return out;
}

const VPictureCodec* VPictureCodecFactory::Register(std::unique_ptr<VPictureCodec> codec) {
  const VPictureCodec* c = codec.get();
  fCodecs.push_back(std::move(codec));
  fOrder.insert(fOrder.begin(), c);
  return c;
}

void VPictureCodecFactory::Unregister(const VPictureCodec* codec) {
  fOrder.erase(std::remove(fOrder.begin(), fOrder.end(), codec), fOrder.end());
  fCodecs.erase(std::remove_if(fCodecs.begin(), fCodecs.end(), [&](auto& c) { return c.get() == codec; }),
                fCodecs.end());
}

}  // namespace mosa
