// Subtable values: the records of a subtable linked to one parent record.
//
// A subtable is a table of the catalogue related to its parent by a relation from its kind-16 field
// (holding the parent's record number) to the parent's kind-15 field. The value keeps a
// sub-selection of the linked records.
#pragma once

#include <vector>

#include "platform/dbmg/core/DBZkEngine.h"

namespace dbmg {

class CDBZkSubtableValue : public mosa::IRefCountable {
public:
  // The value of the parent record's kind-15 field, every linked record selected. 1001 for another
  // field kind, a parent never saved or a field with no subtable relation.
  static CDBZkSubtableValue* New(CDBZkRecord* parent, int32_t field, CDBZkBaseContext* ctx, VError* err);
  ~CDBZkSubtableValue() override;

  CDBZkTable* GetSubtable() const { return fSub; }
  // Linked records, or those of the sub-selection.
  int64_t Count(CDBZkBaseContext* ctx, bool selectedOnly, VError* err = nullptr);
  VError SelectAll(CDBZkBaseContext* ctx);
  // Only records linked to this parent; order kept.
  VError SetSubSelection(const std::vector<int32_t>& recnos, CDBZkBaseContext* ctx);
  const std::vector<int32_t>& GetSubSelection() const { return fSelection->RecordNumbers(); }
  // Sub-record at a 1-based position of the sub-selection.
  CDBZkRecord* GetSubRecord(int64_t pos, bool lock, CDBZkBaseContext* ctx, VError* err);
  // A new linked record, saved, appended to the sub-selection and answered locked.
  CDBZkRecord* AddSubRecord(CDBZkBaseContext* ctx, VError* err);
  VError DeleteSubRecord(int64_t pos, CDBZkBaseContext* ctx);
  VError Sort(const std::vector<std::pair<int32_t, bool>>& fieldsAscending, CDBZkBaseContext* ctx);

private:
  CDBZkSubtableValue() = default;
  VError Linked(CDBZkBaseContext* ctx, std::vector<int32_t>* out);
  CDBZkTable* fSub = nullptr;           // retained
  CDBZkSelection* fSelection = nullptr; // owned
  int32_t fParentRecno = -1;
  int32_t fLinkField = 0;
};

}  // namespace dbmg
