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

  Handle fCells = nullptr;
  int32_t fCount = 0;
};

// The database's test of a database method number (installed by the database bridge).
using DatabaseMethodTest = bool (*)(int16_t number);
void SetDatabaseMethodTest(DatabaseMethodTest test);

class _zkMethodRunner : public mosa::VObject {
 public:
  _zkMethodRunner() = default;
  ~_zkMethodRunner() override;
  _zkMethodRunner(const _zkMethodRunner&) = delete;
  _zkMethodRunner& operator=(const _zkMethodRunner&) = delete;

  // Takes one reference of the catalogue entry of the project method (null: none).
  void SetMethod(mosa::IRefCountable* method);
  mosa::IRefCountable* GetMethod() const { return fMethod; }
  void SetMethodName(const mosa::VString& name) { fMethodName = name; }
  const mosa::VString& GetMethodName() const { return fMethodName; }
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

// Text buffer of generated method code: a memory stream in character set 2.
class VCodeGenerator : public mosa::VObject {
 public:
  VCodeGenerator();
  ~VCodeGenerator() override;
  mosa::VPtrStream& GetStream() { return fStream; }

 private:
  mosa::VPtrStream fStream;
};
