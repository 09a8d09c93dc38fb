// Sort lines: the description of a multi-level sort of records, each line a field or a formula
// with its direction.
#pragma once

#include <cstdint>
#include <vector>

#include "language/values/TokenizedCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
class VDBZkTableProxy;
class VZkDatabase;
}  // namespace oldmosa

class VSortLines : public mosa::VObject {
 public:
  struct Line {
    mosa::VString database;  // a formula line's database name (empty for the host database)
    TokenizedCode formula = nullptr;  // owned; none for a field line
    oldmosa::VDBZkTableProxy* table = nullptr;
    int16_t field = 0;
    uint8_t ascending = 1;
    uint8_t pad = 0;
  };

  VSortLines() = default;
  ~VSortLines() override;
  // Copies duplicate every formula; a failed duplicate leaves that line without formula.
  VSortLines(const VSortLines& other);
  VSortLines& operator=(const VSortLines& other);
  void CopyFrom(const VSortLines& other) { *this = other; }

  int32_t CountLines() const { return int32_t(fLines.size()); }
  const Line* GetLineRecord(int32_t position) const;
  // Set by the sort that consumes the lines; every change resets it.
  uint8_t GetState() const { return fState; }
  void SetState(uint8_t state) { fState = state; }

  // Inserted before position (1-based); 0, less or beyond the end appends. Refuses a missing
  // table, field 0 and fields that cannot be sorted on (pictures, subtables, BLOBs).
  bool AddFieldLine(oldmosa::VDBZkTableProxy* table, int16_t field, bool ascending, int32_t position);
  // Takes the formula over (freed when refused). A formula that is one field alone becomes a
  // field line; an empty formula is refused.
  bool AddFormulaLine(oldmosa::VZkDatabase* database, TokenizedCode formula, bool ascending, int32_t position);
  bool InsertFormulaLine(oldmosa::VZkDatabase* database, TokenizedCode formula, bool ascending, int32_t position) {
    return AddFormulaLine(database, formula, ascending, position);
  }
  // Line position takes the formula (taken over, or freed when refused).
  bool ReplaceLine(int32_t position, TokenizedCode formula, oldmosa::VZkDatabase* database);
  bool ReplaceLineFormula(int32_t position, oldmosa::VZkDatabase* database, TokenizedCode formula) {
    return ReplaceLine(position, formula, database);
  }
  void RemoveLine(int32_t position);
  void Clear();

  // A formula line gives its formula (not duplicated) and database name, no table and field 0; a
  // field line its table and field, no formula and an empty name. Out of range: empty outputs.
  bool GetLine(int32_t position, oldmosa::VDBZkTableProxy** table, int16_t* field, TokenizedCode* formula,
               bool* ascending, mosa::VString* database) const;
  // A new formula (the caller frees it) and its database: a duplicate of a formula line's, or one
  // field item for a field line (current database). False out of range or without memory.
  bool GetLineFormula(int32_t position, oldmosa::VZkDatabase** database, TokenizedCode* formula) const;
  bool GetLineOrder(int32_t position, bool* ascending) const;
  bool SetLineOrder(int32_t position, bool ascending);
  bool SetLastLineOrder(bool ascending) { return SetLineOrder(CountLines(), ascending); }
  // The flag of line position; false out of range.
  bool GetAscending(int32_t position) const {
    bool ascending = false;
    return GetLineOrder(position, &ascending) && ascending;
  }
  bool SetAscending(int32_t position, bool ascending) { return SetLineOrder(position, ascending); }

  // The first field line of that field (1-based), or -1.
  int32_t FindFieldLine(const oldmosa::VDBZkTableProxy* table, int16_t field) const;
  bool HasFormulaLine() const;
  // Every line is a field line of the table (true without lines).
  bool AllFieldsOfTable(const oldmosa::VDBZkTableProxy* table) const;

  mosa::VString& DebugDump(mosa::VString& out) const override;

 private:
  static void FreeLine(Line& line);
  bool InsertLine(Line&& line, int32_t position);
  std::vector<Line> fLines;
  uint8_t fState = 0;
};
