// Root object of the framework: the default debug text.
#include "platform/mosa/core/VObject.h"

#include <cxxabi.h>

#include <cstdlib>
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

}  // namespace mosa
