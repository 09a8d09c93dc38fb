// The default toolbox host and its installation.
#include "core/base/system/ToolboxHost.h"

#include <cstring>

namespace oldmosa {

void IToolboxHost::CopyValueCellFields(const uint8_t* source, uint8_t* destination, int32_t size) {
  if (source == nullptr || destination == nullptr || size <= 0) return;
  std::memmove(destination, source, size_t(size));
}

namespace {
IToolboxHost gDefaultHost;
IToolboxHost* gHost = nullptr;
}  // namespace

IToolboxHost& GetToolboxHost() { return gHost != nullptr ? *gHost : gDefaultHost; }
void SetToolboxHost(IToolboxHost* host) { gHost = host; }

}  // namespace oldmosa
