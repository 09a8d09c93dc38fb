// Installs the call-back services of this library.
#include "plugins/host/services/PluginServices.h"

void InstallRecordServices();
void InstallFieldValueServices();
void InstallQueryServices();
void InstallMethodServices();
void InstallVariableServices();

void InstallPluginServices() {
  SetPluginCallbackService(434, &PluginCallback_MemoryHandle);
  SetPluginCallbackService(424, &PluginCallback_TextHandle);
  InstallRecordServices();
  InstallFieldValueServices();
  InstallQueryServices();
  InstallMethodServices();
  InstallVariableServices();
}
