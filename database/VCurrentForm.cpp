// The current input and output forms of table contexts.
#include "database/VCurrentForm.h"

#include "core/base/system/StructureServices.h"
#include "database/VFormList.h"
#include "database/VZkDatabase.h"

void VCurrentForm::SetTable(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* table) {
  fDatabase = database;
  fTable = table;
}

void VCurrentForm::SetForm(int32_t id, const mosa::VString* secondName) {
  fFormID = id;
  if (secondName != nullptr) {
    fSecondName = *secondName;
  } else {
    fSecondName.Clear();
  }
  ++fChanges;
}

VFormInfo* VCurrentForm::RetainFormInfo() const {
  if (fFormID == 0) return nullptr;
  if (fTable != nullptr) {
    VFormList* list = fTable->GetFormList();
    return list != nullptr ? list->FindFormByID(fFormID) : nullptr;
  }
  return fDatabase != nullptr ? fDatabase->FindProjectFormByID(fFormID) : nullptr;
}
