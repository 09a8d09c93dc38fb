// The form a table context designates as its current input or output form: the table, the form id
// and a second name, with a count of the changes that lets forms notice a new designation.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VString.h"

namespace oldmosa {
class VDBZkTableProxy;
class VZkDatabase;
}  // namespace oldmosa
class VFormInfo;

class VCurrentForm {
 public:
  VCurrentForm() = default;

  // The table whose forms are designated (null: the project forms of the database).
  void SetTable(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* table);
  // Designates the form; id 0 clears the designation. Counts the change.
  void SetForm(int32_t id, const mosa::VString* secondName);
  bool IsDefined() const { return fFormID != 0; }
  int32_t GetFormID() const { return fFormID; }
  const mosa::VString& GetSecondName() const { return fSecondName; }
  int32_t GetChangeCount() const { return fChanges; }
  oldmosa::VDBZkTableProxy* GetTable() const { return fTable; }
  // The designated form's entry (retained for the caller), or null.
  VFormInfo* RetainFormInfo() const;

 private:
  oldmosa::VZkDatabase* fDatabase = nullptr;
  oldmosa::VDBZkTableProxy* fTable = nullptr;
  int32_t fFormID = 0;
  mosa::VString fSecondName;
  int32_t fChanges = 0;
};
