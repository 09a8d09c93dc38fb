// The framework's 128-bit identifier value.
#include "platform/mosa/core/VUUID.h"

#include <cstring>
#include <random>

#include "platform/mosa/core/VStream.h"

namespace mosa {

namespace {
int HexDigit(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

VUUID::VUUID(bool generate) : VValueSingle(!generate) {
  if (generate) Regenerate();
}

VUUID::VUUID(const Bytes& bytes) { FromBytes(bytes); }

VUUID::VUUID(const char* text) : VValueSingle(true) {
  if (text != nullptr) FromText(VString(text));
}

const VValueInfo* VUUID::GetValueInfo() const {
  static const VValueInfo_default<VUUID, VK_UUID> sInfo;
  return &sInfo;
}

namespace {
const bool sUUIDKindRegistered = (VValueInfo::Register(VUUID().GetValueInfo()), true);
}

void VUUID::Clear() {
  fBytes.fill(0);
  fIsNull = true;
}

void VUUID::SetNull(bool isNull) {
  if (isNull) fBytes.fill(0);
  fIsNull = isNull;
}

void VUUID::Regenerate() {
  std::random_device rd;  // the kernel's random source
  for (size_t i = 0; i < 16; i += 4) {
    uint32_t r = rd();
    std::memcpy(&fBytes[i], &r, 4);
  }
  fBytes[6] = uint8_t((fBytes[6] & 0x0F) | 0x40);  // version 4
  fBytes[8] = uint8_t((fBytes[8] & 0x3F) | 0x80);  // variant 1
  fIsNull = false;
}

void VUUID::FromBytes(const Bytes& bytes) {
  fBytes = bytes;
  Bytes zero{};
  fIsNull = bytes == zero;
}

bool VUUID::FromText(const VString& s) {
  Bytes b{};
  int nibbles = 0;
  int32_t n = s.GetLength();
  if (n != 32 && n != 36) return false;
  for (int32_t i = 1; i <= n; ++i) {
    char16_t c = s.GetUniChar(i);
    if (n == 36 && (i == 9 || i == 14 || i == 19 || i == 24)) {
      if (c != '-') return false;
      continue;
    }
    int d = HexDigit(c);
    if (d < 0) return false;
    b[size_t(nibbles / 2)] = uint8_t(b[size_t(nibbles / 2)] << 4 | d);
    ++nibbles;
  }
  FromBytes(b);
  return true;
}

void VUUID::FromString(const VString& s) {
  if (!FromText(s)) Clear();
}

void VUUID::GetString(VString& out) const {
  static const char kHex[] = "0123456789ABCDEF";
  char text[33];
  for (size_t i = 0; i < 16; ++i) {
    text[2 * i] = kHex[fBytes[i] >> 4];
    text[2 * i + 1] = kHex[fBytes[i] & 15];
  }
  text[32] = 0;
  out.FromCString(text);
}

CompareResult VUUID::CompareToSameKind(const VValue* other, bool) const {
  const auto* o = dynamic_cast<const VUUID*>(other);
  if (o == nullptr) return CR_UNRELEVANT;
  int c = std::memcmp(fBytes.data(), o->fBytes.data(), 16);
  return c < 0 ? CR_SMALLER : (c > 0 ? CR_BIGGER : CR_EQUAL);
}

// Stream and raw forms: the 16 bytes as they are (no byte order applies).
VError VUUID::WriteToStream(VStream* stream, int32_t) const {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  return stream->PutData(fBytes.data(), 16);
}

VError VUUID::ReadFromStream(VStream* stream, int32_t) {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  Bytes b{};
  VError e = stream->GetData(b.data(), 16, nullptr);
  if (e == VE_OK) FromBytes(b);
  return e;
}

void* VUUID::WriteToPtr(void* data, bool) const {
  std::memcpy(data, fBytes.data(), 16);
  return static_cast<uint8_t*>(data) + 16;
}

const void* VUUID::LoadFromPtr(const void* data, const void* dataEnd, bool) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (p == nullptr || static_cast<const uint8_t*>(dataEnd) - p < 16) return nullptr;
  Bytes b;
  std::memcpy(b.data(), p, 16);
  FromBytes(b);
  return p + 16;
}

}  // namespace mosa
