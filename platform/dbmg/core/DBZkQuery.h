// Queries: criteria on fields, joins, arrays and expressions; their options and results.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/dbmg/core/DBZkPredicate.h"

namespace dbmg {

constexpr int32_t kConjAnd = 1;
constexpr int32_t kConjOr = 2;
constexpr int32_t kConjExcept = 3;

// Criteria as the caller adds them: each criterion after the first follows a conjunction; groups in
// parentheses. Evaluated left to right: A or B and C is (A or B) and C.
class CDBZkQuery : public mosa::IRefCountable {
public:
  explicit CDBZkQuery(CDBZkTable* table);
  ~CDBZkQuery() override;
  CDBZkTable* GetTable() const { return fTable; }

  VError AddCriterionByNumber(int32_t table, int32_t field, int32_t comparator, const mosa::VValue* value, int32_t);
  VError AddFieldCriterion(CDBZkField* field, int32_t comparator, const mosa::VValue* value);
  // field1 comparator field2; one of them is on the query's table or both on tables related to it.
  VError AddJoinCriterion(CDBZkField* field1, int32_t comparator, CDBZkField* field2);
  // The expression is evaluated for the record of otherTable related to each record (0: the query's table).
  VError AddExpressionCriterion(DBZkLanguageExpression* expr, int32_t otherTable);
  // The field's value is one of the array's values (comparator kCompEqual) or none of them (kCompNotEqual).
  VError AddArrayCriterion(CDBZkField* field, int32_t comparator, DBZkArrayOfValues* values, int32_t);
  // Not supported: 1091.
  VError AddReferenceCriterion(CDBZkQuery* other);
  VError AddConjunction(int32_t conjunction);
  VError OpenParenthesis();
  VError CloseParenthesis();

  // The whole query as one predicate on the query's table.
  VError BuildPredicate(DBZkPredicate* out) const;

private:
  struct Token {
    enum Kind { kLeaf, kConj, kOpen, kClose } kind;
    DBZkPredicate leaf;
    int32_t conjunction = 0;
  };
  VError AddLeaf(int32_t table, DBZkPredicate leaf);
  VError PathTo(int32_t table, std::vector<DBZkPredicate>* hops) const;  // kExists hops from the query's table
  CDBZkTable* fTable;
  CDBZkBase* fBase;
  std::vector<Token> fTokens;
  std::vector<DBZkLanguageExpression*> fExpressions;  // retained
  std::vector<DBZkArrayOfValues*> fArrays;             // retained
};

// Where query results go.
constexpr int32_t kDestinationSelection = 1;
constexpr int32_t kDestinationSet = 2;
constexpr int32_t kDestinationCount = 4;

class CDBZkQueryOptions : public mosa::IRefCountable {
public:
  ~CDBZkQueryOptions() override;
  void SetSourceSelection(CDBZkSelection* sel);  // retained
  CDBZkSelection* GetSourceSelection() const { return fSource; }
  void SetRecordLimit(int64_t limit) { fLimit = limit; }  // < 0: none
  int64_t GetRecordLimit() const { return fLimit; }
  // 0: nothing; 3: records found locked by another context go to the locked set.
  void SetLoadMode(int32_t mode) { fLoadMode = mode; }
  int32_t GetLoadMode() const { return fLoadMode; }
  void SetWritable(bool w) { fWritable = w; }
  bool IsWritable() const { return fWritable; }
  void SetWantsLockedSet(bool w) { fWantsLocked = w; }
  bool WantsLockedSet() const { return fWantsLocked; }
  void SetLoadFirstRecord(bool l) { fLoadFirst = l; }
  bool WantsFirstRecord() const { return fLoadFirst; }
  void SetDestination(int32_t d) { fDestination = d; }
  int32_t GetDestination() const { return fDestination; }

private:
  CDBZkSelection* fSource = nullptr;
  int64_t fLimit = -1;
  int32_t fLoadMode = 0;
  bool fWritable = false;
  bool fWantsLocked = false;
  bool fLoadFirst = false;
  int32_t fDestination = kDestinationSelection;
};

class CDBZkQueryResult : public mosa::IRefCountable {
public:
  ~CDBZkQueryResult() override;
  CDBZkSelection* GetSelection() const { return fSelection; }
  CDBZkSet* GetSet() const { return fSet; }
  int64_t GetCount() const { return fCount; }
  CDBZkSet* GetLockedSet() const { return fLocked; }
  CDBZkRecord* GetFirstRecord() const { return fFirst; }

private:
  friend class CDBZkTable;
  friend class CDBZkIndex;
  CDBZkSelection* fSelection = nullptr;
  CDBZkSet* fSet = nullptr;
  int64_t fCount = 0;
  CDBZkSet* fLocked = nullptr;
  CDBZkRecord* fFirst = nullptr;
};

// How a query runs: SQL where it can (expressions on the candidates), or every record evaluated.
enum class DBZkQueryPath { kAuto, kRecords };

// Record numbers of the table satisfying the predicate, ascending, within source when given.
// Cancelled through progress: 1093, out holding what was found among the records examined.
VError DBZkRunQuery(CDBZkTable* table, const DBZkPredicate& p, CDBZkBaseContext* ctx, const CDBZkSelection* source,
                    DBZkProgress* progress, DBZkQueryPath path, std::vector<int32_t>* out);

// The kExists hops leading from table `from` to table `to` through relations (either direction),
// shortest first; 1091 when they are not related.
VError DBZkRelationPath(CDBZkBase* base, int32_t from, int32_t to, std::vector<DBZkPredicate>* hops);

// Field values compared as the queries and sorts compare them (nulls first).
int DBZkCompareCells(const DBZkCell& a, const DBZkCell& b, const CDBZkIntlManager* intl);

}  // namespace dbmg
