// Automatic relations of table contexts: the language's relation states, the engine load options
// of a relation's one record, the relation guard of a walk and the record chooser of record entry.
#pragma once

#include <cstdint>

namespace dbmg {
class CDBZkBaseContext;
class CDBZkQueryOptions;
class CDBZkSelection;
class CDBZkTable;
}  // namespace dbmg
class VDBTableContext;
class VFormContext;

// Language states: 1 structure default, 2 manual, 3 automatic. Engine states: 1 automatic,
// 2 manual, 3 structure default.
uint8_t RelationStateFromLanguage(int32_t state);
int32_t RelationStateToLanguage(uint8_t state);

// Engine query options for loading a relation's one record of table: locked unless readOnly.
// Null when the engine gives none. Retained for the caller.
dbmg::CDBZkQueryOptions* NewRelationLoadOptions(dbmg::CDBZkTable* table, bool readOnly);

// The record chooser shown when a typed value matches several one records: lists the selection's
// records by the one field and the chooser field and gives the chosen 1-based position; false when
// cancelled. The form runtime installs the dialog; without it the choice is cancelled.
class ISelectRecordChooser {
 public:
  virtual ~ISelectRecordChooser() = default;
  virtual bool Choose(dbmg::CDBZkBaseContext* context, dbmg::CDBZkSelection* selection, int16_t oneField,
                      int16_t chooserField, VFormContext* form, int64_t* position) = 0;
};
// Null restores the default (cancel). Answers the previous chooser.
ISelectRecordChooser* SetSelectRecordChooser(ISelectRecordChooser* chooser);
bool RunSelectRecordDialog(dbmg::CDBZkBaseContext* context, dbmg::CDBZkSelection* selection, int16_t oneField,
                           int16_t chooserField, VFormContext* form, int64_t* position);

// Holds a table context's relation guard for its lifetime.
class StRelationGuard {
 public:
  explicit StRelationGuard(VDBTableContext* context);
  ~StRelationGuard();
  StRelationGuard(const StRelationGuard&) = delete;
  StRelationGuard& operator=(const StRelationGuard&) = delete;

 private:
  VDBTableContext* fContext;
};

