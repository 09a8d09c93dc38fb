// The framework's value base: kind registry and text-based default conversions.
#include "platform/mosa/core/VValue.h"

#include <array>
#include <atomic>

#include "platform/mosa/core/VString.h"

namespace mosa {

namespace {
std::array<std::atomic<const VValueInfo*>, VK_MAX_KIND>& Registry() {
  static std::array<std::atomic<const VValueInfo*>, VK_MAX_KIND> sInfos{};
  return sInfos;
}
}  // namespace

void VValueInfo::Register(const VValueInfo* info) {
  if (info != nullptr && info->GetKind() >= 0 && info->GetKind() < VK_MAX_KIND)
    Registry()[size_t(info->GetKind())].store(info, std::memory_order_release);
}

const VValueInfo* VValueInfo::Get(ValueKind kind) {
  if (kind < 0 || kind >= VK_MAX_KIND) return nullptr;
  return Registry()[size_t(kind)].load(std::memory_order_acquire);
}

VValue* VValueInfo::NewValue(ValueKind kind) {
  const VValueInfo* info = Get(kind);
  return info ? info->Generate() : nullptr;
}

VError VValue::ReadFromStream(VStream*, int32_t) { return VE_MOSA_UNIMPLEMENTED; }

VError VValue::WriteToStream(VStream*, int32_t) const { return VE_MOSA_UNIMPLEMENTED; }

// Defaults of the single-value base: every conversion goes through the text form.
void VValueSingle::GetString(VString& out) const { out.Clear(); }

bool VValueSingle::GetBoolean() const { VString s; GetString(s); return s.GetBoolean(); }

int32_t VValueSingle::GetLong() const { VString s; GetString(s); return s.GetLong(); }

int64_t VValueSingle::GetLong8() const { VString s; GetString(s); return s.GetLong8(); }

double VValueSingle::GetReal() const { VString s; GetString(s); return s.GetReal(); }

void VValueSingle::FromString(const VString&) {}

void VValueSingle::FromBoolean(bool v) { VString s; s.FromBoolean(v); FromString(s); }

void VValueSingle::FromLong(int32_t v) { VString s; s.FromLong(v); FromString(s); }

void VValueSingle::FromLong8(int64_t v) { VString s; s.FromLong8(v); FromString(s); }

void VValueSingle::FromReal(double v) { VString s; s.FromReal(v); FromString(s); }

void VValueSingle::FromValue(const VValueSingle& other) {
  if (other.IsNull()) {
    Clear();
    SetNull(true);
    return;
  }
  VString s;
  other.GetString(s);
  FromString(s);
}

CompareResult VValueSingle::CompareToSameKind(const VValue* other, bool diacritical) const {
  const auto* o = dynamic_cast<const VValueSingle*>(other);
  if (o == nullptr) return CR_UNRELEVANT;
  VString a, b;
  GetString(a);
  o->GetString(b);
  return a.CompareToString(b, diacritical);
}

CompareResult VValueSingle::CompareTo(const VValueSingle& other, bool diacritical) const {
  if (IsNull() || other.IsNull()) {
    if (IsNull() && other.IsNull()) return CR_EQUAL;
    return IsNull() ? CR_SMALLER : CR_BIGGER;
  }
  if (GetValueKind() == other.GetValueKind()) return CompareToSameKind(&other, diacritical);
  VString a, b;
  GetString(a);
  other.GetString(b);
  return a.CompareToString(b, diacritical);
}

}  // namespace mosa
