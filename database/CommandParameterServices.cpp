// The database bridge's answers to the command parameter readers.
#include "database/CommandParameterServices.h"

#include "database/VFormList.h"
#include "database/VZkDatabase.h"
#include "language/runtime/CodeGenerator.h"
#include "language/runtime/LanguageContexts.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VFile.h"
#include "resources/localisation/VResourceChain.h"

namespace oldmosa {

namespace {
VZkFormDesignationServices gFormDesignations;
VZkDocumentServices gDocuments;
}  // namespace

int32_t VZkFormDesignationServices::GetFormIDByName(VZkDatabase* database, VDBZkTableProxy* table,
                                                    const mosa::VString& name) {
  return database != nullptr ? database->GetFormIDByName(table, name) : 0;
}

bool VZkFormDesignationServices::IsFormAccessible(VZkDatabase* database, VDBZkTableProxy* table, int32_t form) {
  VFormInfo* info = database != nullptr ? database->FindFormByID(table, form) : nullptr;
  if (info == nullptr) return true;
  const bool accessible = info->IsAccessible();
  info->Release();
  return accessible;
}

mosa::VFolder* VZkDocumentServices::RetainBaseFolder(VZkDatabase* database) {
  if (database != nullptr && database->IsDialogDatabase()) database = VZkDatabase::GetCurrentDatabase();
  mosa::VFile* structure = database != nullptr ? database->GetStructureFile() : nullptr;
  if (structure == nullptr) return nullptr;
  mosa::VFilePath folder = structure->GetPath();
  folder.ToParent();
  return folder.IsEmpty() ? nullptr : new mosa::VFolder(folder);
}

bool VZkDocumentServices::IsConfinedProcess(calcblock* block) {
  VDBLanguageContext* context = block != nullptr ? block->GetContext() : nullptr;
  mosa::VString session;
  return context != nullptr && context->GetWebTaskString(session) && !session.IsEmpty();
}

bool IsResourceChainFile(VZkDatabase* database, int16_t reference) {
  VResourceChain* chain = database != nullptr ? database->GetResourceChain() : nullptr;
  return chain != nullptr && chain->IsInChain(reference);
}

Handle ReadInternalResource(uint32_t type, int16_t id) {
  VZkDatabase_dialzk* dialogs = GetDialogDatabase();
  VResourceChain* chain = dialogs != nullptr ? dialogs->GetResourceChain() : nullptr;
  Handle copy = chain != nullptr ? chain->GetResource(ResType(type), id) : nullptr;
  if (copy == nullptr || HandToHand(&copy) != noErr) return nullptr;
  return copy;
}

void InstallCommandParameterServices() {
  SetFormDesignationServices(&gFormDesignations);
  SetDocumentServices(&gDocuments);
  SetResourceFileChecker(&IsResourceChainFile);
  SetInternalResourceReader(&ReadInternalResource);
}

void UninstallCommandParameterServices() {
  SetFormDesignationServices(nullptr);
  SetDocumentServices(nullptr);
  SetResourceFileChecker(nullptr);
  SetInternalResourceReader(nullptr);
}

}  // namespace oldmosa
