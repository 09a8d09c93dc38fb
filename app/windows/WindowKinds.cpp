// The window kind registry.
#include "app/windows/WindowKinds.h"

#include <vector>

#include "platform/mosa/core/VErrorCode.h"

namespace {

std::vector<WindowKindEntry>& Kinds() {
  static std::vector<WindowKindEntry> kinds;
  return kinds;
}

}  // namespace

void RegisterWindowKind(uint32_t code, WindowKindHandler handler, bool wantsIdle) {
  if (Kinds().size() >= 0x7FFF) return;
  Kinds().push_back({code, handler, wantsIdle});
}

int16_t FindWindowKindIndex(uint32_t code) {
  const auto& kinds = Kinds();
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i].code == code) return int16_t(i);
  return 0;
}

int16_t CountWindowKinds() { return int16_t(Kinds().size()); }

const WindowKindEntry* GetWindowKind(int16_t index) {
  const auto& kinds = Kinds();
  return index >= 0 && size_t(index) < kinds.size() ? &kinds[size_t(index)] : nullptr;
}

void RegisterCoreWindowKinds() {
  RegisterWindowKind(mosa::FourCC("DLZk"), nullptr, true);
  RegisterWindowKind(mosa::FourCC("DEBU"), nullptr, false);
}

void RegisterApplicationWindowKinds() {
  RegisterWindowKind(mosa::FourCC("SeCe"), nullptr, true);
  RegisterWindowKind(mosa::FourCC("TBZk"), nullptr, true);
  RegisterWindowKind(mosa::FourCC("USER"), nullptr, false);
  RegisterWindowKind(mosa::FourCC("TABL"), nullptr, false);
}

void UnregisterWindowKinds() { Kinds().clear(); }
