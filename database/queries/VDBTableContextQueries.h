// Queries, sorts, column computations and array transfers of a table's context over the engine:
// the engine searches; these prepare its inputs from the query settings, lines, formulas and
// arrays and send its answers to the selection, a named set, a named selection or a variable.
#pragma once

#include <cstdint>
#include <vector>

#include "database/engine/VDBZkArrays.h"
#include "database/queries/EngineQueries.h"
#include "language/values/TokenizedCode.h"

namespace dbmg {
class CDBZkQuery;
class CDBZkQueryResult;
class CDBZkRecord;
class CDBZkRecordLoader;
class CDBZkSelection;
class CDBZkSet;
}  // namespace dbmg
namespace mosa {
class VValueSingle;
}
namespace oldmosa {
class VDBZkTableProxy;
}
class VDBLanguageContext;
class VDBTableContext_dbzk_Table;
class VQueryLines;
class VQuerySettings;

// What a table context asks of the client side. The default answers are the table context's own
// (no loaders until client/server exists). The records of a remote walk come through the engine's
// record loader interface and are placed by the table context's LoadFromRecordLoader.
class IRemoteRecordAccess {
 public:
  virtual ~IRemoteRecordAccess() = default;
  // The table context's IsRemoteDatabase.
  virtual bool IsRemote(VDBTableContext_dbzk_Table* table);
  // The table context's ShouldQueryByFormulaOnServer (its placement, else the database
  // preference "query_by_formula_on_server").
  virtual bool QueryByFormulaOnServer(VDBTableContext_dbzk_Table* table);
  // A loader of the selection's indexes first..last (0-based; the loader's indexes are the
  // selection's), or null when none can be made. The caller hands it back to EndRecordLoader.
  virtual dbmg::CDBZkRecordLoader* NewRecordLoader(VDBTableContext_dbzk_Table* table,
                                                   dbmg::CDBZkSelection* selection, int64_t first, int64_t last,
                                                   bool readOnly, const std::vector<uint8_t>& tableFlags) {
    return nullptr;
  }
  virtual void EndRecordLoader(dbmg::CDBZkRecordLoader* loader) {}
};
// Null restores the local answers.
void SetRemoteRecordAccess(IRemoteRecordAccess* access);

class VDBTableQueries {
 public:
  static bool ExecuteQueryForContext(VDBTableContext_dbzk_Table* t, dbmg::CDBZkQuery* query,
                                     const VQuerySettings& settings, dbmg::CDBZkQueryResult** result);
  // Sends the result (null: nothing found) to the settings' destination; false when a store failed.
  static bool ApplyQueryResultToDestination(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language,
                                            const VQuerySettings& settings, dbmg::CDBZkQueryResult* result);
  static bool ApplyQueryResult(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language,
                               const VQuerySettings& settings, dbmg::CDBZkSelection* selection,
                               dbmg::CDBZkSet* locked);

  static bool QueryByCriteria(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language, const VQueryLines& lines,
                              const VQuerySettings& settings);
  static bool QueryByFormula(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language, TokenizedCode code,
                             int32_t count, ValueCell* cells, const VQuerySettings& settings);
  static bool QueryWithArray(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language, int16_t field,
                             const ValueCell& array, const VQuerySettings& settings);
  static bool QueryByReference(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language, int32_t argument,
                               const VQuerySettings& settings);
  static bool QueryByFieldIndex(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language, int16_t field,
                                int32_t flag, const VQuerySettings& settings);
  // The first record whose field equals the value; record -1 and false when none.
  static bool FindInField(VDBTableContext_dbzk_Table* t, int16_t field, const mosa::VValueSingle& value,
                          bool inSelection, int32_t* valueOut, int32_t* record);
  static bool RelateOneSelection(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language, int16_t otherTable,
                                 const VQuerySettings& settings);
  static bool RelateManySelection(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language, int16_t field,
                                  oldmosa::VDBZkTableProxy* otherProxy, const VQuerySettings& settings);

  static bool SortSelection(VDBTableContext_dbzk_Table* t, const VSortLines& lines);
  // Kinds: 1 sum, 2 average, 3 maximum, 4 minimum, 5 sum of squares, 6 standard deviation,
  // 7 variance, 8 count.
  static bool ComputeColumn(VDBTableContext_dbzk_Table* t, int16_t field, int32_t kind,
                            dbmg::CDBZkSelection* selection, ValueCell& result);
  static bool FieldValuesToArray(VDBTableContext_dbzk_Table* t, int16_t field, VDataSource_array& array);
  static bool SelectionToArrays(VDBTableContext_dbzk_Table* t, const VArrayBindingList& bindings, int64_t first,
                                int64_t last);
  static bool ArraysToSelection(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language,
                                const VArrayBindingList& bindings, int32_t a, int32_t b);

 private:
  static bool QueryByFormulaRecords(VDBTableContext_dbzk_Table* t, VDBLanguageContext* language, TokenizedCode code,
                                    int32_t count, ValueCell* cells, const VQuerySettings& settings);
};
