// Designations in command parameters: tables and fields (through subtables), table numbers,
// variables, sort orders, resource file references and formulas that a command evaluates later.
// Readers that can fail raise their error on the calling block only when the designation is
// required.
#pragma once

#include <cstdint>

#include "language/runtime/CommandCalls.h"
#include "language/values/PointerRecord.h"
#include "language/values/TokenizedCode.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
class VDBZkTableProxy;
class VZkDatabase;
}  // namespace oldmosa

// Errors raised by the readers.
constexpr int16_t kErrFieldRequired = 2;
constexpr int16_t kErrTableRequired = 5;
constexpr int16_t kErrSubtableFieldRequired = 6;
constexpr int16_t kErrTableNumberRequired = 17;
constexpr int16_t kErrSortLineRefused = 18;
constexpr int16_t kErrTooManySortLines = 25;
constexpr int16_t kErrBadSortParameter = 48;
constexpr int32_t kMaxSortParameterLines = 30;

// Operator codes that commands read as markers.
enum : uint8_t { kSymbolStar = 3, kSymbolLess = 4, kSymbolGreater = 5 };

// Parameter n is a reference (mark 1) whose item has the type; the item is copied to out.
bool GetReferenceItem(const CommandCallBlock& call, int32_t n, TokenItem& out);
// Parameter n is the operator symbol with that code.
bool IsOperatorSymbolParameter(const CommandCallBlock& call, int32_t n, uint8_t code);

// ---- Tables and fields
bool ReadFieldReference(const CommandCallBlock& call, int32_t n, oldmosa::VDBZkTableProxy*& proxy, int16_t& field);
bool GetFieldOrTableParameter(const CommandCallBlock& call, int32_t n, oldmosa::VDBZkTableProxy*& proxy,
                              int16_t& field, bool required);
bool GetFieldParameter(const CommandCallBlock& call, int32_t n, oldmosa::VDBZkTableProxy*& proxy, int16_t& field,
                       bool required);
bool GetTableOrSubtableParameter(const CommandCallBlock& call, int32_t n, oldmosa::VDBZkTableProxy*& proxy,
                                 bool required);
// Error 6 on failure, always, with null.
oldmosa::VDBZkTableProxy* GetSubtableFieldParameter(const CommandCallBlock& call, int32_t n);
bool GetTableNumberParameter(const CommandCallBlock& call, int32_t n, int16_t& table, bool required);
// Answers the index after the optional table.
int32_t GetOptionalTableNumberParameter(const CommandCallBlock& call, int32_t n, int16_t& table, bool required);
inline int32_t GetOptionalTableParameter(const CommandCallBlock& call, int16_t& table, bool required) {
  return GetOptionalTableNumberParameter(call, 1, table, required);
}
// A numeric parameter is a table number; otherwise a pointer whose table is taken. Answers n + 1.
int32_t GetTableByNumberOrPointer(const CommandCallBlock& call, int32_t n, oldmosa::VDBZkTableProxy*& proxy);
// Numbers (table, field: answers n + 2) or a field pointer (answers n + 1).
int32_t GetFieldByNumbersOrPointer(const CommandCallBlock& call, int32_t n, oldmosa::VDBZkTableProxy*& proxy,
                                   int16_t& field);

// The table and field a pointer record designates in the current database (subtable steps
// walked); false for a variable pointer or a missing table. The pointer readers' default.
bool ResolvePointerRecordField(const PointerRecord& pointer, oldmosa::VDBZkTableProxy*& proxy, int16_t& field);
using PointerFieldResolver = bool (*)(const PointerRecord& pointer, oldmosa::VDBZkTableProxy*& proxy,
                                      int16_t& field);
// Replaces the resolver (null restores the default).
void SetPointerFieldResolver(PointerFieldResolver resolver);

// ---- Forms
constexpr int16_t kErrNoSuchForm = 81;

// What the form readers need of the database bridge.
class IFormDesignationServices {
 public:
  virtual ~IFormDesignationServices() = default;
  // The form of that name among the table's forms (null table: the project forms); 0 when none.
  virtual int32_t GetFormIDByName(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* table,
                                  const mosa::VString& name) {
    return 0;
  }
  // Whether the current user may use the form.
  virtual bool IsFormAccessible(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* table, int32_t form) {
    return true;
  }
};
// Installs the services (not owned; null restores the defaults: no form is found).
void SetFormDesignationServices(IFormDesignationServices* services);

// A designated form: the database, the table (null for a project form), the form id (0: none)
// and the second name. Apply hands it to a form designator (a VCurrentForm).
struct FormDesignation {
  oldmosa::VZkDatabase* database = nullptr;
  oldmosa::VDBZkTableProxy* table = nullptr;
  int32_t form = 0;
  mosa::VString secondName;
  bool IsDefined() const { return form != 0; }
  template <typename Designator>
  void Apply(Designator& designator) const {
    designator.SetTable(database, table);
    designator.SetForm(form, secondName.IsEmpty() ? nullptr : &secondName);
  }
};

// An optional table, a form name and, when asked, an optional second name; answers the index
// after what was read. Error 81 for an unknown form; a form the user may not use shows the
// access alert and is not designated.
int32_t GetFormParameter(const CommandCallBlock& call, int32_t n, bool required, bool withSecondName,
                         FormDesignation& out);
inline int32_t GetFormParameterFromFirst(const CommandCallBlock& call, bool required, bool withSecondName,
                                         FormDesignation& out) {
  return GetFormParameter(call, 1, required, withSecondName, out);
}
// A project form by the name in parameter n.
bool GetProjectFormParameter(const CommandCallBlock& call, int32_t n, FormDesignation& out);

// ---- Sort orders
// The receiving side of a sort description: its line count and the append of a field line
// (false when the field cannot be sorted on).
class ISortLineSink {
 public:
  virtual ~ISortLineSink() = default;
  virtual int32_t CountLines() const = 0;
  virtual bool AddFieldLine(oldmosa::VDBZkTableProxy* table, int16_t field, bool ascending) = 0;
};
bool GetSortParameters(const CommandCallBlock& call, int32_t first, ISortLineSink& lines, bool* star);
// The same into any sort description with CountLines and AddFieldLine(table, field, ascending,
// position) (a VSortLines).
template <typename Lines>
bool GetSortParameters(const CommandCallBlock& call, int32_t first, Lines& lines, bool* star) {
  struct Sink final : ISortLineSink {
    Lines& target;
    explicit Sink(Lines& l) : target(l) {}
    int32_t CountLines() const override { return target.CountLines(); }
    bool AddFieldLine(oldmosa::VDBZkTableProxy* table, int16_t field, bool ascending) override {
      return target.AddFieldLine(table, field, ascending, 0);
    }
  } sink(lines);
  return GetSortParameters(call, first, static_cast<ISortLineSink&>(sink), star);
}

// ---- Resource files
// Whether the reference is a file of the database's resource chain (installed by the bridge;
// without it no file is).
using ResourceFileChecker = bool (*)(oldmosa::VZkDatabase* database, int16_t reference);
void SetResourceFileChecker(ResourceFileChecker checker);
bool GetResourceFileParameter(const CommandCallBlock& call, int32_t n, int32_t& reference);

// ---- Formulas
// A formula parameter takes three entries of the parameter array: the code handle, then the
// position of its first item (a small integer stored in the pointer), then an entry the
// interpreter does not read. Compiled code stores the compiled formula, -1 and its environment.
void SetFormulaParameterEntries(ValueCell** entries, TokenizedCode code, int16_t position);
void SetCompiledFormulaParameterEntries(ValueCell** entries, void* formula, void* environment);

// The compiled-formula handle: a code header whose used length is -1, then the formula and its
// environment (pointer-sized) from offset 16.
constexpr int32_t kCompiledFormulaFormulaOffset = 16;
constexpr int32_t kCompiledFormulaEnvironmentOffset = 16 + int32_t(sizeof(void*));
constexpr int32_t kCompiledFormulaHandleSize = 16 + 2 * int32_t(sizeof(void*));
bool IsCompiledFormulaHandle(TokenizedCode code);
void* GetCompiledFormula(TokenizedCode code);
void* GetCompiledFormulaEnvironment(TokenizedCode code);

// The items of one parameter from the position up to its separator, its closing parenthesis
// (left unread) or the end; a new handle, or null when nothing was copied.
TokenizedCode ExtractParameterTokens(TokenizedCode code, int16_t& position, int32_t* count);
// A new handle (the caller disposes it) for the formula of parameter n, or null.
TokenizedCode GetFormulaParameter(const CommandCallBlock& call, int32_t n, bool* compiled);
