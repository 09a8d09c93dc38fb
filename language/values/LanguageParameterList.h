// Method parameter lists (cell 0 the result, cells 1.. the parameters), their stream forms,
// the method runner's data and the text buffer of generated method code.
//
// Stream form, in the stream's byte order: i32 count, i32 size, then size bytes of value
// records written in the stream's byte order: cells 0..count-1 (plain form), or cells
// 1..count-1 written by WriteValueCellWithPointerTargets (pointer form).
#pragma once

#include "language/values/LanguageContext.h"
#include "language/values/ValueCell.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VString.h"

namespace mosa {
class VStream;
class VValueSingle;
class IRefCountable;
}

class VLanguageParameterList : public mosa::VObject {
 public:
  // count cells, cell 0 of the result kind, the others undefined; no handle and count 0 for a
  // count of 0 or less or when memory is short.
  explicit VLanguageParameterList(int32_t count = 0, uint8_t resultKind = kValueUndefined);
  ~VLanguageParameterList() override;
  VLanguageParameterList(const VLanguageParameterList&) = delete;
  VLanguageParameterList& operator=(const VLanguageParameterList&) = delete;

  int32_t GetCount() const { return fCount; }
  // Cell i (0 the result), or null outside the list.
  ValueCell* GetCell(int32_t i);
  // Works on the caller's cells (count of them, cell 0 the result) without owning them, until
  // DetachCells; what the list held before is emptied.
  void AttachCells(ValueCell* cells, int32_t count);
  void DetachCells();

  // ---- Typed accessors (k from 0 to count - 1; outside: nothing changes)
  // Booleans accepted; 0 outside or for a cell that is not numeric.
  int32_t GetLongParameter(int32_t k);
  // Converted into the kind cell k already has; a refused conversion leaves it unchanged.
  void SetLongParameter(int32_t k, int32_t value);
  void SetStringParameter(int32_t k, const mosa::VString& value);
  // ('mosa', 3) outside; ('mosa', 100) when the value makes no cell; ('brdg', 1103) refused.
  mosa::VError SetParameterVValue(int32_t k, const mosa::VValueSingle* value);
  // Frees what each of the count cells owns and the handle; both become null and 0.
  static void FreeCells(Handle& cells, int32_t& count);

  // ---- Stream forms
  // i32 count, i32 size, cells 0..count-1 (two zeros for an empty list).
  mosa::VError Write(mosa::VStream* stream) const { return WriteToStream(stream); }
  // i32 count, i32 size, cells 1..count-1 with pointers to variables sent by name "p<k>"
  // followed by the variable's value once.
  mosa::VError WriteParameters(mosa::VStream* stream, ILanguageValueContext& context) const {
    return WriteToStreamWithPointers(stream, context);
  }
  // i32 size (0 for an empty list, nothing follows), then cell 0.
  mosa::VError WriteResult(mosa::VStream* stream) const;
  // Reads a result written by WriteResult into cell 0 (converted into its kind when it has
  // one); size 0 leaves it unchanged.
  mosa::VError ReadResult(mosa::VStream* stream);
  // i32 count, i32 size, then entries of a length-prefixed name and a value: the value of
  // "p<k>" goes into the variable that parameter k points to (0 < k < count), others are
  // dropped.
  mosa::VError ReadBackVariables(mosa::VStream* stream, ILanguageValueContext& context,
                                 class IVariableWriter& writer);
  void Swap(VLanguageParameterList& other);
  // Clears every cell and frees the handle.
  void Empty();

  mosa::VError ReadFromStream(mosa::VStream* stream);
  mosa::VError ReadFromStreamWithPointers(mosa::VStream* stream, ILanguageValueContext& context, IVariableTable& locals,
                                    int32_t frameLevel);
  mosa::VError WriteToStream(mosa::VStream* stream) const;
  mosa::VError WriteToStreamWithPointers(mosa::VStream* stream, ILanguageValueContext& context) const;

 private:
  mosa::VError Read(mosa::VStream* stream, bool pointers, ILanguageValueContext* context, IVariableTable* locals,
              int32_t frameLevel);

  ValueCell* Cells() const {
    return fExternal != nullptr ? fExternal : fCells != nullptr ? reinterpret_cast<ValueCell*>(*fCells) : nullptr;
  }

  Handle fCells = nullptr;
  ValueCell* fExternal = nullptr;
  int32_t fCount = 0;
};

// Writes a value into the variable a pointer record designates (the runtime's variable data
// source with options 4 and mode 6); the value is handed over in every case.
class IVariableWriter {
 public:
  virtual ~IVariableWriter() = default;
  virtual void WriteVariable(const PointerRecord& record, ValueCell& value) = 0;
};

// The database's test of a database method number (installed by the database bridge).
using DatabaseMethodTest = bool (*)(int16_t number);
void SetDatabaseMethodTest(DatabaseMethodTest test);

// What the method runner asks of the runtime and the database bridge (installed by the
// runtime; the default finds nothing and runs nothing).
class IMethodRunnerHost {
 public:
  virtual ~IMethodRunnerHost() = default;
  // The method information (retained) of a project method by name: in the application's
  // database (component null) or in the component database of that name.
  virtual mosa::IRefCountable* FindMethod(const mosa::VString& name, const mosa::VString* component) {
    return nullptr;
  }
  virtual int32_t CountComponents() { return 0; }
  // Name of component n (from 1).
  virtual void GetComponentName(int32_t n, mosa::VString& name) { name.Clear(); }
  // Runs the method (or the database method of that number) in the database of the component
  // (null: the application's) with the list: the run's result.
  virtual int16_t RunMethod(const mosa::VString* component, mosa::IRefCountable* method, int16_t databaseMethod,
                            class VLanguageParameterList& list) {
    return -1;
  }
  // The pending language error of the running process.
  virtual int16_t GetPendingLanguageError() { return 0; }
};
void SetMethodRunnerHost(IMethodRunnerHost* host);

class _zkMethodRunner : public mosa::VObject {
 public:
  _zkMethodRunner() = default;
  ~_zkMethodRunner() override;
  _zkMethodRunner(const _zkMethodRunner&) = delete;
  _zkMethodRunner& operator=(const _zkMethodRunner&) = delete;

  // Takes one reference of the catalogue entry of the project method (null: none).
  void SetMethod(mosa::IRefCountable* method);
  mosa::IRefCountable* GetMethod() const { return fMethod; }
  // Finds the project method: in the application's database (forgetting the component), else
  // in the component already named, else in the first component that has it (remembered).
  bool SetMethodName(const mosa::VString& name);
  const mosa::VString& GetMethodName() const { return fMethodName; }
  // Runs the method with the list: success when the result and the pending language error are
  // both 0; error gets them combined.
  bool Run(VLanguageParameterList& list, int16_t* error);
  // Keeps a copy of a non-empty name; null or empty keeps none.
  void SetComponentName(const mosa::VString* name);
  const mosa::VString* GetComponentName() const { return fComponentName; }
  // Stores the number; false for 0, else whether the current database has that method.
  bool SetDatabaseMethod(int16_t number);
  int16_t GetDatabaseMethod() const { return fDatabaseMethod; }

 private:
  mosa::IRefCountable* fMethod = nullptr;
  int16_t fDatabaseMethod = 0;
  mosa::VString fMethodName;
  mosa::VString* fComponentName = nullptr;
};

// Text buffer of generated method code: a memory stream in character set 2 (UTF-16, little
// endian). The writing operations live with the language runtime (CodeGenerator.cpp); each opens
// the stream for writing first when needed.
class VCodeGenerator : public mosa::VObject {
 public:
  VCodeGenerator();
  ~VCodeGenerator() override;
  mosa::VPtrStream& GetStream() { return fStream; }

  // A carriage return.
  void EndLine();
  // Text of the current Mac code page.
  void AppendCString(const char* text);
  // With a maximum above 0, a longer text goes in pieces of that many characters joined by "\"+\"".
  void AppendText(const mosa::VString& text, int32_t maximum = 0);
  void AppendLong(int32_t value);
  void AppendCommandName(int32_t command);
  // name(arg1;arg2...) and the end of the line; the bare name for count 0. Null arguments
  // still get their separators.
  void AppendCommandLine(int32_t command, int32_t count, const char* const* arguments);
  void AppendAssignmentLine(const char* target, int32_t command, int32_t count, const char* const* arguments);
  // target:="text" with the text in pieces of at most 80 characters.
  void AppendStringAssignment(const char* target, const mosa::VString& text);
  void AppendComment(const char* text);
  void AppendConstantName(int32_t n);
  void AppendIndexedString(int32_t n);
  // The text written so far.
  mosa::VString GetText() const;

 private:
  mosa::VPtrStream fStream;
};
