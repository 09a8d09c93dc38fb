// Walks of structured records: tokenised code, formula lists, old form descriptions, header
// records and counted lists.
#include "resources/swap/SwapRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "resources/swap/ByteSwap.h"
#include "resources/swap/VSwapMgr.h"

using swapdetail::Get16;
using swapdetail::Get32;
using swapdetail::Swap16;
using swapdetail::Swap32;

namespace {

constexpr uint32_t FourCC(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

// Bytes [0, n) of the data, with in-place swaps of whole fields only.
struct Area {
  uint8_t* d;
  size_t n;
  bool Has(size_t at, size_t k) const { return at <= n && k <= n - at; }
  bool Word(size_t at, bool dir, int16_t* value = nullptr) {
    if (!Has(at, 2)) return false;
    int16_t v = Swap16(d + at, dir);
    if (value != nullptr) *value = v;
    return true;
  }
  bool Long(size_t at, bool dir, int32_t* value = nullptr) {
    if (!Has(at, 4)) return false;
    int32_t v = Swap32(d + at, dir);
    if (value != nullptr) *value = v;
    return true;
  }
  // Native value of a word still in the data's present order.
  int16_t PeekWord(size_t at, bool dir) const {
    int16_t v = Get16(d + at);
    if (dir) v = int16_t(uint16_t(uint16_t(v) << 8 | uint16_t(v) >> 8));
    return v;
  }
  // Size of the padded string at `at` (length byte, bytes, made even); 0 when it does not fit.
  size_t PaddedString(size_t at) const {
    if (!Has(at, 1)) return 0;
    size_t k = size_t(d[at]) + 1;
    k += k & 1;
    return Has(at, k) ? k : 0;
  }
};

size_t Even(size_t v) { return v + (v & 1); }

void Overrun() { SwapOverrunFlag() = 1; }

// A rule over part of the data; false when it ran past its limit.
bool Rule(bool dir, int32_t rule, uint8_t* at, size_t limit) {
  return SwapByRule(dir, rule, at, nullptr, int32_t(std::min<size_t>(limit, INT32_MAX))) == 0;
}

}  // namespace

bool SwapTokenizedCode(bool dir, int16_t length, void* items) {
  Area a{static_cast<uint8_t*>(items), length > 0 ? size_t(length) : 0};
  size_t p = 0;
  bool error = length < 0;
  while (!error && p < a.n) {
    const size_t r = a.n - p;
    uint8_t* it = a.d + p;
    const uint8_t type = it[0];
    size_t size = 0;
    auto stringItem = [&](size_t at) -> size_t {
      size_t k = a.PaddedString(p + at);
      return k == 0 ? 0 : at + k;
    };
    switch (type) {
      case 0: case 1: case 13:
        size = 4;
        break;
      case 2: {
        if (r < 3) {
          error = true;
          break;
        }
        switch (it[2]) {
          case 0: size = stringItem(4); break;
          case 1: size = 14; break;
          case 4: size = 10; break;
          case 9: case 11: size = 8; break;
          case 25: size = 12; break;
          default: error = true; break;
        }
        break;
      }
      case 3: {
        if (r < 8) {
          error = true;
          break;
        }
        int16_t n = a.PeekWord(p + 6, dir);
        if (n < 0) {
          error = true;
          break;
        }
        size = 8 + 2 * size_t(n);
        break;
      }
      case 9: case 11: case 26: case 35: case 22: case 36:
        size = stringItem(2);
        break;
      case 23: case 27: case 39:
        size = stringItem(4);
        break;
      default:
        if (type >= 40) error = true;
        else size = 2;
        break;
    }
    if (error || size == 0 || size > r) {
      error = true;
      break;
    }
    // Fields, now that the whole item lies inside the length.
    switch (type) {
      case 1: case 13: a.Word(p + 2, dir); break;
      case 2:
        if (it[2] == 4) {
          for (size_t k = 0; k < 3; ++k) a.Word(p + 4 + 2 * k, dir);
        } else if (it[2] == 9 || it[2] == 11) {
          a.Long(p + 4, dir);
        }
        break;
      case 3: {
        int16_t n = 0;
        a.Word(p + 2, dir);
        a.Word(p + 4, dir);
        a.Word(p + 6, dir, &n);
        for (size_t k = 0; k < size_t(n); ++k) a.Word(p + 8 + 2 * k, dir);
        break;
      }
      case 22: case 36:
        if ((it[2] == 5 || it[2] == 7) && it[3] == 2) {
          a.Word(p + 4, dir);
          a.Word(p + 6, dir);
        }
        break;
      default:
        break;
    }
    p += size;
  }
  if (!error && p != a.n) error = true;
  if (error && SwapOverrunFlag() == 0) Overrun();
  return error;
}

bool SwapTokenizedCodeBlock(bool dir, void* code, int32_t size) {
  constexpr int32_t kHeader = 16;
  auto* p = static_cast<uint8_t*>(code);
  if (p == nullptr || size < kHeader) {
    Overrun();
    return true;
  }
  int16_t length = dir ? 0 : Get16(p + 2);
  if (!Rule(dir, kSwapRuleCodeHeader, p, kHeader)) return true;
  if (dir) length = Get16(p + 2);
  if (length < 0 || length > size - kHeader) {
    Overrun();
    return true;
  }
  return SwapTokenizedCode(dir, length, p + kHeader);
}

void SwapFormulaList(bool dir, int32_t length, void* data) {
  SwapOverrunFlag() = 0;
  if (length < 10) {
    Overrun();
    return;
  }
  Area a{static_cast<uint8_t*>(data), size_t(length)};
  int16_t count = 0;
  for (size_t k = 0; k < 5; ++k) a.Word(2 * k, dir, k == 4 ? &count : nullptr);
  const int32_t entries = std::abs(int32_t(count));
  size_t e = 10;
  for (int32_t i = 0; i < entries; ++i) {
    int16_t L = 0;
    if (!a.Word(e, dir, &L) || L < 0) {
      Overrun();
      return;
    }
    uint8_t* fixed = a.d + e + 2;
    int16_t T = 0;
    if (!dir && a.Has(e + 4, 2)) T = Get16(a.d + e + 4);
    if (!Rule(dir, kSwapRuleCodeHeader, fixed, a.n - (e + 2)) || SwapOverrunFlag() != 0) {
      Overrun();
      return;
    }
    if (dir && a.Has(e + 4, 2)) T = Get16(a.d + e + 4);
    if (T < 0 || !a.Has(e + 18, size_t(T))) {
      Overrun();
      return;
    }
    if (SwapTokenizedCode(dir, T, a.d + e + 18)) return;
    e += 2 + size_t(L);
  }
  if (e > a.n) Overrun();
}

void SwapOldFormDescription(bool dir, int32_t length, void* data) {
  SwapOverrunFlag() = 0;
  Area a{static_cast<uint8_t*>(data), length > 0 ? size_t(length) : 0};
  if (a.n >= 4 && (std::memcmp(a.d, "FORM", 4) == 0 || std::memcmp(a.d, "MROF", 4) == 0)) return;
  if (a.n >= 2) a.d[1] = a.d[0];
  int16_t chains = 0;
  if (a.n < 4) {
    Overrun();
    return;
  }
  a.Word(2, dir, &chains);
  uint8_t* p = a.d + 4;
  for (int16_t i = 0; i < chains; ++i) {
    p = SwapOldFormObjects(dir, int32_t(a.d + a.n - p), p);
    if (p == nullptr || SwapOverrunFlag() != 0) return;
  }
}

uint8_t* SwapOldFormObjects(bool dir, int32_t remaining, uint8_t* position) {
  if (position == nullptr || remaining < 0) {
    Overrun();
    return nullptr;
  }
  Area a{position, size_t(remaining)};
  size_t p = 0;
  int32_t depth = 0;  // chains of group records (type 18) entered and not yet ended
  auto fail = [] {
    Overrun();
    return static_cast<uint8_t*>(nullptr);
  };
  // A payload part by a rule: the part must fit whole.
  auto byRule = [&](int32_t rule, size_t size) {
    if (!a.Has(p, size)) return false;
    if (!Rule(dir, rule, a.d + p, a.n - p)) return false;
    p += size;
    return true;
  };
  auto padded = [&]() {
    size_t k = a.PaddedString(p);
    if (k == 0) return false;
    p += k;
    return true;
  };
  // The tail of types 1 and 9: string, optional -2 pair, word f, and the script part.
  auto scriptTail = [&]() {
    if (!padded()) return false;
    if (a.Has(p, 2) && a.PeekWord(p, dir) == -2) {
      if (!a.Has(p, 4)) return false;
      a.Word(p, dir);
      a.Word(p + 2, dir);
      p += 4;
    }
    int16_t f = 0;
    if (!a.Word(p, dir, &f)) return false;
    p += 2;
    if (f != 0) {
      if (!byRule(27, 68)) return false;
      if (!padded()) return false;
    }
    return true;
  };
  for (;;) {
    if (!a.Has(p, 2)) return fail();
    const uint8_t type = a.d[p];
    p += 2;
    bool ok = true;
    switch (type) {
      case 2: case 3: case 4: case 6: ok = byRule(32, 34); break;
      case 19: ok = byRule(24, 38); break;
      case 11: ok = byRule(30, 48); break;
      case 5: case 20: {
        int16_t w = 0;
        ok = byRule(28, 28) && a.Word(p, dir, &w) && w >= 0;
        if (ok) {
          p += 2;
          ok = a.Has(p, Even(size_t(w)));
          if (ok) p += Even(size_t(w));
        }
        break;
      }
      case 1:
        ok = byRule(29, 28) && scriptTail();
        break;
      case 9:
        ok = a.Has(p, 42);
        if (ok && a.d[p + 8] == 5 && (a.d[p + 9] == 1 || a.d[p + 9] == 7)) a.Long(p + 10, dir);
        ok = ok && byRule(25, 42) && scriptTail();
        break;
      case 10: {
        int32_t L = 0;
        ok = a.Has(p, 12);
        if (!ok) break;
        for (size_t k = 0; k < 4; ++k) a.Word(p + 2 * k, dir);
        a.Long(p + 8, dir, &L);
        p += 12;
        ok = L >= 0 && a.Has(p, Even(size_t(L)));
        if (!ok) break;
        for (size_t k = 0; k < 5 && 2 * k + 2 <= size_t(L); ++k) a.Word(p + 2 * k, dir);
        p += Even(size_t(L));
        break;
      }
      case 18:
        ok = a.Has(p, 8);
        if (!ok) break;
        for (size_t k = 0; k < 4; ++k) a.Word(p + 2 * k, dir);
        p += 8;
        ++depth;
        break;
      default:  // a record that ends the chain
        if (depth == 0) return a.d + p;
        --depth;
        break;
    }
    if (!ok) return fail();
  }
}

uint8_t* SwapHeaderRecord(bool dir, int32_t length, void* data) {
  SwapOverrunFlag() = 0;
  Area a{static_cast<uint8_t*>(data), length > 0 ? size_t(length) : 0};
  if (a.n == 0) return a.d;
  auto fail = [] {
    Overrun();
    return static_cast<uint8_t*>(nullptr);
  };
  // The variant byte is the first byte of the long in native order.
  if (!a.Has(0, 4)) return fail();
  uint8_t variant = dir ? 0 : a.d[0];
  a.Long(0, dir);
  if (dir) variant = a.d[0];
  size_t p = 4;
  if (variant == 'H' || variant == 'O') {
    int16_t n = 0;
    if (!a.Long(4, dir) || !a.Long(8, dir) || !a.Word(12, dir, &n)) return fail();
    p = 14;
    for (; n != 0; n = int16_t(n - 1)) {
      if (!a.Has(p, 20)) return fail();
      a.Long(p, dir);
      for (size_t k = 0; k < 8; ++k) a.Word(p + 4 + 2 * k, dir);
      p += 20;
    }
    if (!a.Long(p, dir)) return fail();
    return a.d + p + 4;
  }
  int32_t A = 0, B = 0, G = 0;
  if (!a.Long(p, dir, &A) || A < 0) return fail();
  p += 4;
  if (!a.Has(p, Even(size_t(A)))) return fail();
  p += Even(size_t(A));
  if (!a.Long(p, dir, &B) || B < 0) return fail();
  p += 4;
  if (!a.Has(p, Even(size_t(B)))) return fail();
  Area inB{a.d + p, size_t(B)};
  int16_t f = 0, k = 0;
  if (!inB.Word(0, dir, &f) || !inB.Word(2, dir, &k)) return fail();
  for (size_t i = 0; i < 4; ++i)
    if (!inB.Long(4 + 4 * i, dir)) return fail();
  if (f < 0 || k < 0) return fail();
  for (size_t i = 0; i < 2 * size_t(f); ++i)
    if (!inB.Word(20 + 2 * i, dir)) return fail();
  p += Even(size_t(B));
  if (!a.Long(p, dir, &G) || G < 0) return fail();
  p += 4;
  if (!a.Has(p, Even(size_t(G)))) return fail();
  Area inG{a.d + p, size_t(G)};
  for (size_t e = 0; e < size_t(k); ++e) {
    const size_t at = 18 * e;
    if (!inG.Has(at, 18)) return fail();
    for (size_t i = 0; i < 4; ++i) inG.Word(at + 2 * i, dir);
    for (size_t i = 0; i < 4; ++i) inG.Word(at + 10 + 2 * i, dir);
  }
  return a.d + p + Even(size_t(G));
}

void SwapByTypeRule(bool dir, uint32_t type, int32_t length, void* data) {
  struct TypeRule {
    uint32_t type;
    int32_t rule;
  };
  static constexpr TypeRule kRules[] = {
      {FourCC("ENZk"), 21},  {FourCC("MEN4"), 35},  {FourCC("CLAC"), 112}, {FourCC("StyS"), 116},
      {FourCC("SCD#"), 118}, {FourCC("TAB#"), 120}, {FourCC("FGps"), 123}, {FourCC("FGS#"), 125},
      {FourCC("FGls"), 126}, {FourCC("FGpp"), 127}, {FourCC("FGlp"), 128}, {FourCC("FGdl"), 129},
      {FourCC("FGb#"), 134}, {FourCC("FGa#"), 137},
  };
  for (const TypeRule& r : kRules) {
    if (r.type == type) {
      SwapByRule(dir, r.rule, data, nullptr, length);
      return;
    }
  }
  if (type != FourCC("SYNT")) return;
  Area a{static_cast<uint8_t*>(data), length > 0 ? size_t(length) : 0};
  int32_t n = 0;
  if (!a.Long(0, dir, &n) || n < 0) return;
  size_t p = 4;
  for (int32_t i = 0; i < n; ++i, p += 4)
    if (!a.Long(p, dir)) return;
  for (int32_t g = 0; g < n; ++g) {
    int16_t k = 0;
    if (!a.Word(p, dir, &k) || !a.Word(p + 2, dir)) return;
    p += 4;
    for (int16_t e = 0; e < k; ++e, p += 12) {
      if (!a.Has(p, 12)) return;
      a.Word(p + 2, dir);
      a.Word(p + 8, dir);
      a.Word(p + 10, dir);
    }
  }
}

void SwapWithRule135(bool dir, void* data) { SwapByRule(dir, 135, data, nullptr, 120); }

void SwapMMBRList(void* data, int32_t length, bool dir) {
  Area a{static_cast<uint8_t*>(data), length > 0 ? size_t(length) : 0};
  int16_t c = 0;
  if (!a.Has(0, 4)) return;
  a.Word(0, dir);
  a.Word(2, dir, &c);
  size_t p = 4;
  for (int16_t i = 0; i < c; ++i) {
    if (!a.Has(p, 2)) return;
    const size_t s = a.PaddedString(p + 2);
    if (s == 0 || !a.Has(p + 2 + s, 2)) return;
    const int16_t m = a.PeekWord(p + 2 + s, dir);
    if (m < 0 || !a.Has(p + 2 + s + 2, 2 * size_t(m))) return;
    a.Word(p, dir);
    a.Word(p + 2 + s, dir);
    for (int16_t k = 0; k < m; ++k) a.Word(p + 4 + s + 2 * size_t(k), dir);
    p += 4 + s + 2 * size_t(m);
  }
}

void SwapMITMRecord(void* data, int32_t length, bool dir) {
  Area a{static_cast<uint8_t*>(data), length > 0 ? size_t(length) : 0};
  const size_t s1 = a.PaddedString(0);
  if (s1 == 0) return;
  const size_t s2 = a.PaddedString(s1);
  if (s2 == 0) return;
  const size_t q = s1 + s2;
  int16_t m = 0;
  if (!a.Has(q + 8, 6)) return;
  a.Word(q + 8, dir);
  a.Word(q + 10, dir);
  a.Word(q + 12, dir, &m);
  for (int16_t k = 0; k < m; ++k)
    if (!a.Word(q + 14 + 2 * size_t(k), dir)) return;
}

void Swap4BNXList(void* data, int32_t length, bool dir) {
  Area a{static_cast<uint8_t*>(data), length > 0 ? size_t(length) : 0};
  int16_t c = 0;
  if (!a.Word(0, dir, &c)) return;
  for (int16_t i = 0; i < c; ++i) {
    const size_t p = 2 + 8 * size_t(i);
    if (!a.Has(p, 8)) return;
    a.Long(p, dir);
    a.Word(p + 4, dir);
    a.Word(p + 6, dir);
  }
}

void SwapColorTable(bool dir, int32_t length, void* data) {
  Area a{static_cast<uint8_t*>(data), length > 0 ? size_t(length) : 0};
  int16_t c = 0;
  if (!a.Has(0, 8)) return;
  a.Long(0, dir);
  a.Word(4, dir);
  a.Word(6, dir, &c);
  for (int32_t i = 0; i <= int32_t(c); ++i) {
    const size_t p = 8 + 8 * size_t(i);
    if (!a.Has(p, 8)) return;
    for (size_t k = 0; k < 4; ++k) a.Word(p + 2 * k, dir);
  }
}

void SwapPictureList(bool dir, int32_t length, void* data) {
  Area a{static_cast<uint8_t*>(data), length > 0 ? size_t(length) : 0};
  int16_t c = 0;
  if (!a.Word(0, dir, &c)) return;
  if (c < 0 || int64_t(c) * 34 != int64_t(a.n) - 2) return;
  for (int16_t i = 0; i < c; ++i) a.Word(2 + 34 * size_t(i) + 32, dir);
}

void SwapFontNameList(bool dir, int32_t length, void* data) {
  Area a{static_cast<uint8_t*>(data), length > 0 ? size_t(length) : 0};
  int16_t c = 0;
  if (!a.Word(0, dir, &c)) return;
  size_t p = 2;
  for (int16_t i = 0; i < c; ++i) {
    const size_t s = a.Has(p, 2) ? a.PaddedString(p + 2) : 0;
    if (s == 0) {
      Overrun();
      return;
    }
    a.Word(p, dir);
    p += 2 + s;
  }
}

void SwapNameList(bool dir, int32_t length, void* data) {
  Area a{static_cast<uint8_t*>(data), length > 0 ? size_t(length) : 0};
  int32_t c = 0;
  if (!a.Long(0, dir, &c)) return;
  size_t p = 4;
  for (int32_t i = 0; i < c; ++i) {
    int32_t m = 0;
    if (!a.Has(p, 8)) return;
    a.Long(p, dir);
    a.Long(p + 4, dir, &m);
    p += 8;
    for (int32_t k = 0; k < m; ++k, p += 34) {
      if (!a.Has(p, 34)) return;
      a.Word(p, dir);
    }
  }
}
