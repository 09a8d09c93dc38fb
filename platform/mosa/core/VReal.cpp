// The framework's real (double) value.
#include "platform/mosa/core/VReal.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VStream.h"

namespace mosa {

const VValueInfo* VReal::GetValueInfo() const {
  static const VValueInfo_default<VReal, VK_REAL> sInfo;
  return &sInfo;
}

namespace {
const bool sRealKindRegistered = (VValueInfo::Register(VReal().GetValueInfo()), true);
}

VError VReal::ReadFromStream(VStream* stream, int32_t) {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  double v = 0;
  VError e = stream->Get(v);
  if (e == VE_OK) Set(v);
  return e;
}

VError VReal::WriteToStream(VStream* stream, int32_t) const {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  return stream->Put(fValue);
}

void* VReal::WriteToPtr(void* data, bool) const {
  std::memcpy(data, &fValue, 8);
  return static_cast<uint8_t*>(data) + 8;
}

const void* VReal::LoadFromPtr(const void* data, const void* dataEnd, bool) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (p == nullptr || static_cast<const uint8_t*>(dataEnd) - p < 8) return nullptr;
  double v;
  std::memcpy(&v, p, 8);
  Set(v);
  return p + 8;
}

uint8_t VReal::GetByte() const { return ClampToInteger<uint8_t>(RealToLong8(fValue)); }
int16_t VReal::GetWord() const { return ClampToInteger<int16_t>(RealToLong8(fValue)); }
int32_t VReal::GetLong() const { return ClampToInteger<int32_t>(RealToLong8(fValue)); }
int64_t VReal::GetLong8() const { return RealToLong8(fValue); }

void VReal::FromValue(const VValueSingle& other) {
  if (other.IsNull()) {
    SetNull(true);
    return;
  }
  Set(other.GetReal());
}

// NaN sorts before every number and equals only NaN, so the order is total.
CompareResult VReal::CompareToSameKind(const VValue* other, bool) const {
  const auto* o = dynamic_cast<const VReal*>(other);
  if (o == nullptr) return CR_UNRELEVANT;
  bool an = std::isnan(fValue), bn = std::isnan(o->fValue);
  if (an || bn) return an && bn ? CR_EQUAL : an ? CR_SMALLER : CR_BIGGER;
  return fValue < o->fValue ? CR_SMALLER : fValue > o->fValue ? CR_BIGGER : CR_EQUAL;
}

VString& VReal::RealToXMLString(double v, VString& out) {
  if (std::isnan(v)) return out.FromCString("NaN");
  if (std::isinf(v)) return out.FromCString(v < 0 ? "-INF" : "INF");
  out.FromReal(v);
  return out;
}

bool VReal::FromXMLString(const VString& s) {
  VString t(s);
  t.RemoveWhiteSpaces();
  std::string u = t.ToUTF8();
  if (u == "NaN") {
    Set(std::numeric_limits<double>::quiet_NaN());
    return true;
  }
  if (u == "INF" || u == "+INF" || u == "-INF") {
    Set(u[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    return true;
  }
  const char* b = u.data();
  const char* e = b + u.size();
  if (b != e && *b == '+') ++b;
  if (b == e || !(std::isdigit(uint8_t(*b)) || *b == '.' || *b == '-')) return false;
  double v = 0;
  auto r = std::from_chars(b, e, v, std::chars_format::general);
  if (r.ptr != e || r.ec != std::errc()) return false;
  Set(v);
  return true;
}

}  // namespace mosa
