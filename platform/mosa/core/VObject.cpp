// Root object of the framework: the default debug text.
#include "platform/mosa/core/VObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <typeinfo>

#include "platform/mosa/core/VString.h"

namespace mosa {

VString& VObject::DebugDump(VString& out) const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  out.FromCString(status == 0 && name ? name : mangled);
  std::free(name);
  return out;
}

void* VObjectCleared::operator new(size_t size) {
  void* p = ::operator new(size);
  std::memset(p, 0, size);
  return p;
}

void VObjectCleared::operator delete(void* p) noexcept { ::operator delete(p); }

}  // namespace mosa
