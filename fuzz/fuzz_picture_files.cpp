// Picture files through the codecs (PNG, JPEG, GIF, TIFF, BMP, PICT) as ImportPictureFromBytes
// reads them, the PICT opcode walker with the component-size clamp, and 'cicn' resources as
// ExpandColorIconResource and NewPictureFromColorIcon read them. The first byte chooses.
// Seeds are files written by the codecs themselves and colour icons built field by field.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/base/streams/VPtrStream.h"
#include "core/graphics/PictureConversions.h"
#include "core/graphics/QuickTimeComponents.h"
#include "core/graphics/VImageParser.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPictureCodec.h"

namespace {

zkfuzz::Bytes Tagged(uint8_t form, const std::vector<uint8_t>& bytes) {
  zkfuzz::Bytes out{form};
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

zkfuzz::Bytes ColorIcon() {
  zkfuzz::Bytes v;
  zkfuzz::PutBE32(v, 0);
  zkfuzz::PutBE16(v, 0x8004);  // 4-bit pixels, 8 wide
  for (uint16_t x : {0, 0, 4, 8}) zkfuzz::PutBE16(v, x);
  zkfuzz::PutBE16(v, 0), zkfuzz::PutBE16(v, 0), zkfuzz::PutBE32(v, 0);
  zkfuzz::PutBE32(v, 0x00480000), zkfuzz::PutBE32(v, 0x00480000);
  zkfuzz::PutBE16(v, 0), zkfuzz::PutBE16(v, 4), zkfuzz::PutBE16(v, 1), zkfuzz::PutBE16(v, 4);
  zkfuzz::PutBE32(v, 0), zkfuzz::PutBE32(v, 0), zkfuzz::PutBE32(v, 0);
  for (int i = 0; i < 2; ++i) {
    zkfuzz::PutBE32(v, 0);
    zkfuzz::PutBE16(v, 2);
    for (uint16_t x : {0, 0, 4, 8}) zkfuzz::PutBE16(v, x);
  }
  zkfuzz::PutBE32(v, 0);
  v.insert(v.end(), 16, 0xF0);  // mask and icon bits
  zkfuzz::PutBE32(v, 0), zkfuzz::PutBE16(v, 0), zkfuzz::PutBE16(v, 15);
  for (uint16_t i = 0; i < 16; ++i)
    for (uint16_t c : {i, uint16_t(i * 0x1111), uint16_t(0xFFFF - i * 0x1111), uint16_t(i * 0x0F0F)}) zkfuzz::PutBE16(v, c);
  for (int i = 0; i < 16; ++i) v.push_back(uint8_t(i * 0x11 + 1));
  return v;
}

zkfuzz::Seeds MakeSeeds() {
  mosa::VBitmapImage image;
  image.width = 9, image.height = 5;
  for (int i = 0; i < 45; ++i) image.pixels.push_back(0xFF000000u | uint32_t(i * 0x050301));
  zkfuzz::Seeds seeds;
  for (const mosa::VPictureCodec* codec : mosa::VPictureCodecFactory::Get().BuildPutFileFilter()) {
    std::vector<uint8_t> bytes;
    if (codec->Encode(image, bytes)) seeds.push_back({"file-" + codec->GetName(), Tagged(0, bytes)});
  }
  seeds.push_back({"walk-direct", Tagged(1, mosa::NewPICTFromBitmap(image))});
  seeds.push_back({"cicn", Tagged(2, ColorIcon())});
  return seeds;
}

Handle ToHandle(const uint8_t* data, size_t size) {
  Handle h = NewHandle(Size(size));
  if (h != nullptr && size != 0) std::memcpy(*h, data, size);
  return h;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t form = data[0] % 3;
  ++data, --size;
  if (form == 0) {
    PicHandle pict = oldmosa::ImportPictureFromBytes(data, size);
    if (pict != nullptr) DisposeHandle(reinterpret_cast<Handle>(pict));
  } else if (form == 1) {
    Handle h = ToHandle(data, size);
    if (h == nullptr) return 0;
    oldmosa::VPtrStream stream(*h, int32_t(size));
    oldmosa::VPictParser parser(&stream, false);
    if (parser.Open() == 0) {
      oldmosa::FindPICTOpcode(&parser, 0x009A);
      parser.Close();
    }
    oldmosa::ClampPICTComponentSize(h);
    DisposeHandle(h);
  } else {
    Handle h = ToHandle(data, size);
    if (h == nullptr) return 0;
    if (Handle icon = oldmosa::ExpandColorIconResource(h)) {
      delete oldmosa::NewPictureFromColorIcon(icon);
      oldmosa::DisposeColorIconRecord(icon);
    }
    DisposeHandle(h);
  }
  return 0;
}
