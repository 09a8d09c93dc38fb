// The default toolbox host and its installation.
#include "core/base/system/ToolboxHost.h"

namespace oldmosa {

namespace {
ValueCellFieldsCopier gValueCellCopier = nullptr;
}  // namespace

void SetValueCellFieldsCopier(ValueCellFieldsCopier copier) { gValueCellCopier = copier; }

void IToolboxHost::CopyValueCellFields(const uint8_t* source, uint8_t* destination, int32_t size) {
  if (source == nullptr || destination == nullptr || size <= 0 || gValueCellCopier == nullptr) return;
  gValueCellCopier(source, destination, size);
}

namespace {
IToolboxHost gDefaultHost;
IToolboxHost* gHost = nullptr;
}  // namespace

namespace {
IDatabaseServices gDefaultDatabaseServices;
IDatabaseServices* gDatabaseServices = nullptr;
}  // namespace

IDatabaseServices& GetDatabaseServices() {
  return gDatabaseServices != nullptr ? *gDatabaseServices : gDefaultDatabaseServices;
}
void SetDatabaseServices(IDatabaseServices* services) { gDatabaseServices = services; }

IToolboxHost& GetToolboxHost() { return gHost != nullptr ? *gHost : gDefaultHost; }
void SetToolboxHost(IToolboxHost* host) { gHost = host; }

}  // namespace oldmosa
