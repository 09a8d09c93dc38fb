// The interpreted context's form of variable names in value records.
#include "language/values/LanguageContext.h"

#include <algorithm>

int32_t ILanguageValueContext::WriteVariableName(const VariableDescriptor& d, uint8_t* block, int32_t capacity) {
  int32_t n = std::min<int32_t>(d.Name()[0], 31);
  if (block == nullptr || capacity < 2 + n || d.Scope() > 3) return -1;
  block[0] = d.Scope();
  block[1] = uint8_t(n);
  std::memcpy(block + 2, d.Name() + 1, size_t(n));
  return 2 + n;
}

int32_t ILanguageValueContext::ReadVariableName(const uint8_t* bytes, int32_t available, VariableDescriptor& d) {
  if (bytes == nullptr || available < 3 || bytes[0] > 3) return -1;
  int32_t n = bytes[1];
  if (2 + n > available) return -1;
  uint8_t name[256];
  name[0] = uint8_t(n);
  std::memcpy(name + 1, bytes + 2, size_t(n));
  d.SetScope(bytes[0]);
  d.SetName(name);  // cut to 31
  return 2 + n;
}

bool ILanguageValueContext::IsSameVariable(const PointerRecord& a, const PointerRecord& b) {
  return a.Scope() == b.Scope() && a.Name()[0] == b.Name()[0] &&
         std::memcmp(a.Name() + 1, b.Name() + 1, a.Name()[0]) == 0 && a.ElementIndex() == b.ElementIndex() &&
         a.Owner() == b.Owner();
}
