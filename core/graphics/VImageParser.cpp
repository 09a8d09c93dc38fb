// Image parsers, the PICT opcode walker and the component-size fix-up.
#include "core/graphics/VImageParser.h"

#include "core/base/streams/VPtrStream.h"
#include "core/base/streams/VStream.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {

VImageParser::~VImageParser() = default;

VError VPictParser::Open() {
  if (IsOpen()) return kErrAlreadyOpen;
  if (fStream == nullptr) return kErrNothing;
  const VError err = fStream->OpenReading();
  if (err != 0) return err;
  fPictLength = fStream->GetSize();
  if (fPictLength < 0) fPictLength = 0;
  fStream->SetByteOrders(1, -3);  // the picture is big-endian; the host order stays
  return 0;
}

void VPictParser::Close() {
  if (!IsOpen()) return;
  fStream->CloseReading();
  fPictLength = -1;
}

VImageParser* NewImageParser(int32_t parserId, VStream* stream, bool fileHeader) {
  switch (parserId) {
    case 1: case 105: return new VPictParser(stream, fileHeader);
    case 2: return new VEmfParser(stream, fileHeader);
    case 3: return new VWmfParser(stream, fileHeader);
    case 4: return new VDxfParser(stream, fileHeader);
    case 5: return new VEpsfParser(stream, fileHeader);
    case 100: return new VBmpParser(stream, fileHeader);
    case 101: return new VGifParser(stream, fileHeader);
    case 102: return new VPcxParser(stream, fileHeader);
    case 103: return new VJpegParser(stream, fileHeader);
    case 104: return new VTiffParser(stream, fileHeader);
    case 106: return new VPixelParser(stream, fileHeader);
    default: return nullptr;
  }
}

int32_t ParserIdForFileType(uint32_t macType) {
  switch (macType) {
    case 'PICT': return 1;
    case 'EMF ': return 2;
    case 'WMF ': return 3;
    case 'DXF ': return 4;
    case 'EPSF': return 5;
    case 'BMP ': return 100;
    case 'GIF ': return 101;
    case 'PCX ': return 102;
    case 'JPEG': return 103;
    case 'TIFF': return 104;
    case 'QTIM': return 105;
    default: return 0;
  }
}

namespace {

// Reads of the walk: each checks that the bytes lie before the picture's end first, so the
// stream never reads past it (and never takes a sticky error).
struct Walk {
  VStream* s;
  int64_t length;

  int64_t Pos() { return s->GetPos(); }
  bool Has(int64_t n) { return n >= 0 && Pos() + n <= length; }
  bool Skip(int64_t n) {
    if (!Has(n)) return false;
    return s->SetPos(int32_t(Pos() + n)) == 0;
  }
  bool U8(uint32_t& v) {
    uint8_t b = 0;
    if (!Has(1) || s->GetByte(b) != 0) return false;
    v = b;
    return true;
  }
  bool U16(uint32_t& v) {
    uint16_t w = 0;
    if (!Has(2) || s->GetWord(w) != 0) return false;
    v = w;
    return true;
  }
  bool U32(uint32_t& v) {
    uint32_t l = 0;
    if (!Has(4) || s->GetLong(l) != 0) return false;
    v = l;
    return true;
  }
  bool Rows(uint32_t& top, uint32_t& bottom) {
    uint32_t left = 0, right = 0;
    return U16(top) && U16(left) && U16(bottom) && U16(right);
  }
  // Pixel data of `rows` rows: plain below 8 row bytes, else a byte count per row.
  bool SkipPixelData(uint32_t rowBytes, int64_t rows, bool packed) {
    if (rows <= 0) return true;
    if (!packed) return Skip(int64_t(rowBytes) * rows);  // 64-bit product
    for (int64_t y = 0; y < rows; ++y) {
      uint32_t count = 0;
      if (!(rowBytes > 250 ? U16(count) : U8(count)) || !Skip(count)) return false;
    }
    return true;
  }
  // The data after an opcode word; false when the walk ends here.
  bool SkipData(uint32_t op);
};

bool Unsupported(uint32_t op) {
  if (op == 0x0065 || op == 0x0066 || op == 0x0090 || op == 0x0091 || op == 0x0099 || op == 0x009B) return true;
  if ((op >= 0x00A3 && op <= 0x00AE) || (op >= 0x00B0 && op <= 0x00CE) || (op >= 0x00D1 && op <= 0x00FD)) return true;
  if ((op >= 0x0101 && op <= 0x01FE) || (op >= 0x0201 && op <= 0x02FE)) return true;
  if (op >= 0x0300 && op <= 0x7FFF)
    return !(op == 0x0B00 || op == 0x0BFF || op == 0x0C00 || op == 0x0C01 || op == 0x7F00 || op == 0x7FFF);
  if (op >= 0x8000)
    return !(op == 0x8000 || op == 0x80FF || op == 0x8100 || op == 0x8201 || op == 0xFFFF);
  return false;
}

int64_t FixedLength(uint32_t op) {
  auto in = [op](uint32_t a, uint32_t b) { return op >= a && op <= b; };
  if (op == 0x0000 || in(0x0017, 0x0019) || op == 0x001C || op == 0x001E || in(0x0038, 0x003F) ||
      in(0x0048, 0x004F) || in(0x0058, 0x005F) || in(0x0078, 0x007F) || in(0x0088, 0x008F) || op == 0x00CF ||
      op == 0x0B00 || op == 0x8000 || op == 0x80FF)
    return 0;
  if (in(0x0003, 0x0005) || op == 0x0008 || op == 0x000D || op == 0x0011 || op == 0x0015 || op == 0x0016 ||
      op == 0x0023 || op == 0x00A0 || op == 0x0100 || op == 0x01FF || op == 0x02FF)
    return 2;
  if (op == 0x0006 || op == 0x0007 || op == 0x000B || op == 0x000C || op == 0x000E || op == 0x000F ||
      op == 0x0021 || in(0x0068, 0x006F) || op == 0x0200)
    return 4;
  if (op == 0x001A || op == 0x001B || op == 0x001D || op == 0x001F || op == 0x0022) return 6;
  if (op == 0x0002 || op == 0x0009 || op == 0x000A || op == 0x0010 || op == 0x0020 || op == 0x002E ||
      in(0x0030, 0x0037) || in(0x0040, 0x0047) || in(0x0050, 0x0057))
    return 8;
  if (op == 0x002D) return 10;
  if (in(0x0060, 0x0064) || op == 0x0067) return 12;
  if (op == 0x0BFF) return 22;
  if (op == 0x0C00 || op == 0x0C01) return 24;
  if (op == 0x7F00 || op == 0x7FFF) return 254;
  return -1;
}

bool Walk::SkipData(uint32_t op) {
  if (Unsupported(op)) return false;
  const int64_t fixed = FixedLength(op);
  if (fixed >= 0) return Skip(fixed);
  uint32_t v = 0;
  if (op == 0x0001 || (op >= 0x0070 && op <= 0x0077) || (op >= 0x0080 && op <= 0x0087))
    return U16(v) && Skip(int64_t(v) - 2);
  if (op >= 0x0028 && op <= 0x002C) {
    const int64_t before = op == 0x0028 || op == 0x002C ? 4 : op == 0x002B ? 2 : 1;
    return Skip(before) && U8(v) && Skip((int64_t(v) + 1) & ~int64_t(1));
  }
  if ((op >= 0x0024 && op <= 0x0027) || op == 0x002F || (op >= 0x0092 && op <= 0x0097) ||
      (op >= 0x009C && op <= 0x009F) || op == 0x00A2 || op == 0x00AF)
    return U16(v) && Skip(v);
  if (op == 0x00A1) return Skip(2) && U16(v) && Skip(v);
  if (op == 0x00D0 || op == 0x00FE || op == 0x8100 || op == 0x8201 || op == 0xFFFF) return U32(v) && Skip(v);
  if (op >= 0x0012 && op <= 0x0014) {
    uint32_t type = 0, rowBytes = 0, top = 0, bottom = 0, count = 0;
    if (!U16(type)) return false;
    if (type == 2) return Skip(14);
    if (!Skip(8 + 4) || !U16(rowBytes) || !Rows(top, bottom) || !Skip(36) || !Skip(6) || !U16(count) ||
        !Skip((int64_t(count) + 1) * 8))
      return false;
    rowBytes &= 0x7FFF;
    return SkipPixelData(rowBytes, int64_t(int16_t(bottom)) - int16_t(top), rowBytes >= 8);
  }
  if (op == 0x0098) {
    uint32_t rowBytes = 0, top = 0, bottom = 0, count = 0;
    if (!U16(rowBytes) || !Rows(top, bottom) || !Skip(36) || !Skip(6) || !U16(count) ||
        !Skip((int64_t(count) + 1) * 8) || !Skip(18))
      return false;
    rowBytes &= 0x7FFF;
    if (!SkipPixelData(rowBytes, int64_t(int16_t(bottom)) - int16_t(top), rowBytes >= 8)) return false;
    return (Pos() & 1) == 0 || Skip(1);
  }
  if (op == 0x009A) {
    uint32_t rowBytes = 0, top = 0, bottom = 0, packType = 0;
    if (!Skip(4) || !U16(rowBytes) || !Rows(top, bottom) || !Skip(2) || !U16(packType) || !Skip(50)) return false;
    rowBytes &= 0x7FFF;
    const int64_t rows = int64_t(int16_t(bottom)) - int16_t(top);
    if (packType == 1) {
      if (!SkipPixelData(rowBytes, rows, false)) return false;
    } else if (packType == 4) {
      if (!SkipPixelData(rowBytes, rows, true)) return false;
    } else {
      return false;
    }
    return (Pos() & 1) == 0 || Skip(1);
  }
  return false;
}

}  // namespace

int32_t FindPICTOpcode(VPictParser* parser, uint16_t opcode) {
  if (parser == nullptr || !parser->IsOpen()) return -1;
  Walk walk{parser->GetStream(), parser->GetPictLength()};
  if (walk.Pos() == 0) {
    const int64_t first = parser->HasFileHeader() ? 522 : 10;
    if (!walk.Skip(first)) return -1;
  }
  int32_t found = -1;
  for (;;) {
    const int64_t at = walk.Pos();
    uint32_t op = 0;
    if (!walk.U16(op)) break;
    if (op == opcode) {
      found = int32_t(at);
      continue;
    }
    if (op == 0x00FF) continue;
    if (!walk.SkipData(op)) break;
  }
  return found;
}

bool ClampPICTComponentSize(Handle picture) {
  if (picture == nullptr || *picture == nullptr) return false;
  const Size size = GetHandleSize(picture);
  if (size <= 0 || size > 0x7FFFFFFF) return false;
  const SInt8 state = HGetState(picture);
  HLock(picture);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(*picture);
  VPtrStream stream(bytes, int32_t(size));
  VPictParser parser(&stream, false);
  bool changed = false;
  if (parser.Open() == 0) {
    for (uint16_t op : {uint16_t(0x009A), uint16_t(0x009B)}) {
      stream.SetPos(0);
      for (int32_t c = FindPICTOpcode(&parser, op); c != -1; c = FindPICTOpcode(&parser, op)) {
        // The component size is the two bytes at c + 38: both inside the picture.
        if (c <= 0 || int64_t(c) + 40 > int64_t(size)) continue;
        const uint16_t value = uint16_t(bytes[c + 38] << 8 | bytes[c + 39]);
        if (value > 8) {
          bytes[c + 38] = 0;
          bytes[c + 39] = 8;
          changed = true;
        }
      }
    }
    parser.Close();
  }
  HSetState(picture, state);
  return changed;
}

}  // namespace oldmosa
