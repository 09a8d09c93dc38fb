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
IApplicationAnswers* gAnswers = nullptr;
}  // namespace

void SetApplicationAnswers(IApplicationAnswers* answers) { gAnswers = answers; }
IApplicationAnswers* GetApplicationAnswers() { return gAnswers; }

bool IToolboxHost::UserBelongsToGroup(const VZkUser* user, int16_t group) {
  return gAnswers != nullptr && gAnswers->UserBelongsToGroup(user, group);
}

bool IToolboxHost::GetDesignAccessGroup(int16_t& group) {
  return gAnswers != nullptr && gAnswers->GetDesignAccessGroup(group);
}

bool IToolboxHost::IsTrackingDrag() { return gAnswers != nullptr && gAnswers->IsTrackingDrag(); }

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
