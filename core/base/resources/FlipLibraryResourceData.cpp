// Byte-order rules of the library's resource types: one layout per type, fields swapped in
// place, every field and record bounded by the data's size.
#include "core/base/resources/FlipLibraryResourceData.h"

#include <cstring>

#include "platform/mac/MacTypes.h"

namespace oldmosa {
namespace {

// Offsets are 64-bit so that no count or record size read from the data can wrap them.
class Flipper {
 public:
  Flipper(bool bigEndian, uint8_t* data, int32_t size)
      : fBigEndian(bigEndian), fData(data), fSize(data != nullptr && size > 0 ? size : 0) {}

  int64_t Size() const { return fSize; }
  bool Inside(int64_t offset, int64_t length) const { return offset >= 0 && offset + length <= fSize; }

  void Swap16(int64_t offset) {
    if (!Inside(offset, 2)) return;
    uint8_t* p = fData + offset;
    uint8_t t = p[0];
    p[0] = p[1];
    p[1] = t;
  }
  void Swap32(int64_t offset) {
    if (!Inside(offset, 4)) return;
    uint8_t* p = fData + offset;
    uint8_t t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
  }
  // Swaps a 16-bit field and answers its value in native order (read after the swap for
  // big-endian data, before it otherwise); 0 when the field is not inside the data.
  int16_t Swap16Native(int64_t offset) {
    if (!Inside(offset, 2)) return 0;
    int16_t value = 0;
    if (fBigEndian) Swap16(offset);
    std::memcpy(&value, fData + offset, 2);
    if (!fBigEndian) Swap16(offset);
    return value;
  }
  // Every 16-bit field from `offset` to the end; an odd last byte stays.
  void Words(int64_t offset) {
    for (int64_t at = offset; Inside(at, 2); at += 2) Swap16(at);
  }
  // At most `count` 16-bit fields from `offset`.
  void Words(int64_t offset, int64_t count) {
    for (int64_t i = 0; i < count && Inside(offset + 2 * i, 2); ++i) Swap16(offset + 2 * i);
  }
  void FiveValueHead() {
    for (int64_t at = 0; at < 20; at += 4) Swap32(at);
  }

 private:
  bool fBigEndian;
  uint8_t* fData;
  int64_t fSize;
};

// N fixed-size records from `start`: `each` swaps the fields of the record at its offset.
template <class F>
void Records(Flipper& f, int64_t start, int16_t count, int64_t recordSize, F each) {
  for (int64_t i = 0; i < count; ++i) {
    int64_t record = start + i * recordSize;
    if (record >= f.Size()) break;
    each(record);
  }
}

constexpr uint32_t T(const char (&s)[5]) { return MacFourCC(s); }

// Lengths of the 'macu'/'winu'/'umac'/'uwin' entries: the width rounded up to an even number.
int64_t EvenWidth(int16_t width) { return (int64_t(width) + 1) & ~int64_t(1); }

}  // namespace

int32_t FlipLibraryResourceData(bool dataIsBigEndian, uint32_t type, int32_t size, void* data) {
  Flipper f(dataIsBigEndian, static_cast<uint8_t*>(data), size);
  switch (type) {
    case T("XICO"):
      f.FiveValueHead();
      f.Words(52);
      return 1;
    case T("XBUT"):
      f.FiveValueHead();
      f.Swap16(52);
      f.Swap16(54);
      return 1;
    case T("XCHK"):
    case T("XRAD"):
      f.FiveValueHead();
      f.Swap16(52);
      return 1;
    case T("XEDT"):
      f.FiveValueHead();
      f.Swap16(52);
      f.Swap16(54);
      f.Swap16(56);
      return 1;
    case T("XMBU"):
      f.FiveValueHead();
      f.Swap16(52);
      f.Swap16(54);
      f.Swap32(56);
      f.Swap16(60);
      return 1;
    case T("XKLI"):
      f.FiveValueHead();
      f.Swap16(20);
      return 1;
    case T("XTXT"):
      f.FiveValueHead();
      f.Swap16(20);
      f.Swap16(22);
      return 1;
    case T("XCCH"):
      f.FiveValueHead();
      f.Swap16(20);
      f.Swap16(22);
      f.Swap16(24);
      return 1;
    case T("XDRP"): {
      f.FiveValueHead();
      f.Swap16(52);
      f.Swap16(54);
      f.Swap16(56);
      f.Swap32(58);
      int16_t n = f.Swap16Native(64);
      Records(f, 66, n, 66, [&](int64_t r) { f.Swap16(r); });
      return 1;
    }
    case T("XDRE"):
      f.Swap32(0);
      f.Swap32(4);
      f.Swap16(8);
      return 1;
    case T("XEBT"):
    case T("XEST"):
      f.Swap32(0);
      f.Swap32(4);
      return 1;
    case T("XDVE"):
    case T("xVER"):
      f.Swap32(0);
      return 1;
    case T("ZSAM"):
      f.Swap16(0);
      f.Swap16(2);
      return 1;
    case T("DOCK"):
      return 1;
    case T("XMBR"):
      f.Words(64);
      return 0;
    case T("XDOK"):
    case T("XIC#"):
    case T("XTH#"):
    case T("diac"):
    case T("char"):
    case T("uppr"):
    case T("lwrn"):
    case T("lowr"):
    case T("lwra"):
    case T("sort"):
    case T("uset"):
    case T("upra"):
    case T("uprn"):
      f.Words(0);
      return 1;
    case T("TIPS"): {
      int16_t n = f.Swap16Native(0);
      Records(f, 2, n, 4, [&](int64_t r) {
        f.Swap16(r);
        f.Swap16(r + 2);
      });
      return 1;
    }
    case T("XCOM"): {
      int16_t n = f.Swap16Native(0);
      Records(f, 2, n, 36, [&](int64_t r) { f.Swap32(r); });
      return 1;
    }
    case T("XDLN"): {
      // Records of a 32-bit field and a length-prefixed string.
      int16_t n = f.Swap16Native(0);
      int64_t r = 2;
      for (int16_t i = 0; i < n && r < f.Size(); ++i) {
        f.Swap32(r);
        if (!f.Inside(r + 4, 1)) break;
        r += 5 + int64_t(static_cast<uint8_t*>(data)[r + 4]);
      }
      return 1;
    }
    case T("XDLC"): {
      int16_t n = f.Swap16Native(0);
      Records(f, 2, n, 22, [&](int64_t r) {
        f.Swap32(r);
        for (int k = 0; k < 5; ++k) f.Swap16(r + 4 + 2 * k);
        f.Swap32(r + 14);
        f.Swap32(r + 18);
      });
      return 1;
    }
    case T("XKEY"): {
      int16_t n = f.Swap16Native(0);
      Records(f, 2, n, 6, [&](int64_t r) { f.Swap32(r); });
      return 1;
    }
    case T("BLFI"): {
      int16_t n = f.Swap16Native(0);
      Records(f, 2, n, 6, [&](int64_t r) { f.Swap32(r + 2); });
      return 1;
    }
    case T("FMAP"): {
      int16_t n = f.Swap16Native(0);
      Records(f, 2, n, 14, [&](int64_t r) {
        f.Swap32(r);
        f.Swap32(r + 4);
        f.Swap32(r + 8);
      });
      return 1;
    }
    case T("XCAT"): {
      // Groups: 32 bytes, a count M, M records of 6 bytes.
      int16_t n = f.Swap16Native(0);
      int64_t g = 2;
      for (int16_t i = 0; i < n && g < f.Size(); ++i) {
        int16_t m = f.Swap16Native(g + 32);
        int64_t r = g + 34;
        for (int16_t k = 0; k < m && r < f.Size(); ++k, r += 6) {
          f.Swap32(r);
          f.Swap16(r + 4);
        }
        g = g + 34 + 6 * int64_t(m > 0 ? m : 0);
      }
      return 1;
    }
    case T("XPRF"): {
      f.Swap32(0);
      int16_t n = f.Swap16Native(4);
      Records(f, 6, n, 8, [&](int64_t r) {
        f.Swap32(r);
        f.Swap16(r + 4);
        f.Swap16(r + 6);
      });
      return 1;
    }
    case T("XPRO"): {
      int16_t n = f.Swap16Native(32);
      Records(f, 34, n, 4, [&](int64_t r) { f.Swap32(r); });
      return 1;
    }
    case T("XTHM"): {
      f.Swap16(32);
      f.Swap16(34);
      int16_t n = f.Swap16Native(36);
      Records(f, 38, n, 10, [&](int64_t r) {
        f.Swap32(r);
        f.Swap32(r + 4);
        f.Swap16(r + 8);
      });
      return 1;
    }
    case T("XMNU"): {
      f.Swap32(32);
      int16_t n = f.Swap16Native(36);
      Records(f, 38, n, 48, [&](int64_t r) {
        f.Swap16(r + 32);
        f.Swap16(r + 34);
        f.Swap32(r + 36);
        f.Swap32(r + 40);
        f.Swap16(r + 46);
      });
      return 1;
    }
    case T("XBAR"):
    case T("XMBA"): {
      f.Swap32(2);
      f.Swap32(6);
      int64_t at = type == T("XBAR") ? 42 : 106;
      int16_t n = f.Swap16Native(at);
      Records(f, at + 2, n, 6, [&](int64_t r) {
        f.Swap32(r);
        f.Swap16(r + 4);
      });
      return 1;
    }
    case T("FPUT"):
    case T("FGET"): {
      f.Swap16(2);
      f.Swap16(4);
      f.Swap16(38);
      int16_t n = f.Swap16Native(40);
      if (type == T("FPUT")) {
        Records(f, 42, n, 44, [&](int64_t r) {
          f.Swap32(r + 32);
          f.Swap32(r + 36);
          f.Swap32(r + 40);
        });
        return 1;
      }
      // Records: 32 bytes, a 32-bit field, a count M, M 32-bit fields.
      int64_t r = 42;
      for (int16_t i = 0; i < n && r < f.Size(); ++i) {
        f.Swap32(r + 32);
        int16_t m = f.Swap16Native(r + 36);
        int64_t k = r + 38;
        for (int16_t j = 0; j < m && k < f.Size(); ++j, k += 4) f.Swap32(k);
        r = r + 38 + 4 * int64_t(m > 0 ? m : 0);
      }
      return 1;
    }
    case T("MACU"):
    case T("UMAC"):
    case T("UWIN"):
    case T("WINU"): {
      f.Swap32(0);
      f.Swap16(6);
      int16_t width = f.Swap16Native(8);
      f.Swap16(10);
      if (width == 2) {
        f.Words(12, 65535);
      } else if (type == T("MACU") || type == T("WINU")) {
        f.Words(12, 255);
      }
      return 1;
    }
    case T("macu"):
    case T("winu"): {
      int16_t width = f.Swap16Native(0);
      if (width == 1) {
        f.Words(2, 256);
        return 1;
      }
      int16_t m = f.Swap16Native(2);
      if (width < 0) return 1;  // no record length to step by
      Records(f, 4, m, 2 + EvenWidth(width), [&](int64_t r) { f.Swap16(r); });
      return 1;
    }
    case T("umac"):
    case T("uwin"): {
      int16_t width = f.Swap16Native(0);
      int16_t m = f.Swap16Native(2);
      if (width < 0) return 1;
      const int64_t entry = EvenWidth(width);
      int64_t r = 4;
      for (int16_t i = 0; i < m && r < f.Size(); ++i) {
        // Character codes: unsigned.
        uint16_t first = uint16_t(f.Swap16Native(r));
        uint16_t last = uint16_t(f.Swap16Native(r + 2));
        int64_t entries = int64_t(last) - int64_t(first) + 1;
        r += 4 + (entries > 0 ? entries * entry : 0);
      }
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace oldmosa
