// Parameter lists and their stream forms; the method runner's data; the code generator.
#include "language/values/LanguageParameterList.h"

#include <utility>
#include <vector>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/streams/CHandleBuffer.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueRecords.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VStream.h"

namespace {

// A zero-filled handle of count cells, cell 0 of the result kind and the others undefined.
Handle NewCells(int32_t count, uint8_t resultKind) {
  if (count <= 0 || int64_t(count) * int64_t(sizeof(ValueCell)) > 0x7FFFFFFF) return nullptr;
  Handle h = NewHandleClear(Size(count) * Size(sizeof(ValueCell)));
  if (h == nullptr) return nullptr;
  auto* cells = reinterpret_cast<ValueCell*>(*h);
  for (int32_t i = 0; i < count; ++i) cells[i].SetKind(i == 0 ? resultKind : uint8_t(kValueUndefined));
  return h;
}

void FreeCells(Handle& h, int32_t count) {
  int32_t last = count - 1;
  DisposeValueCellList(h, last);
}

constexpr mosa::VError kRecordFailed = mosa::VE_MOSA_MEMORY_FULL;  // the framework error 100 of "mosa"

DatabaseMethodTest gDatabaseMethodTest = nullptr;

}  // namespace

VLanguageParameterList::VLanguageParameterList(int32_t count, uint8_t resultKind) {
  fCells = NewCells(count, resultKind);
  fCount = fCells != nullptr ? count : 0;
}

VLanguageParameterList::~VLanguageParameterList() { Empty(); }

void VLanguageParameterList::Empty() {
  if (fCells != nullptr) FreeCells(fCells, fCount);
  fCells = nullptr;
  fCount = 0;
}

ValueCell* VLanguageParameterList::GetCell(int32_t i) {
  if (fCells == nullptr || i < 0 || i >= fCount) return nullptr;
  return reinterpret_cast<ValueCell*>(*fCells) + i;
}

void VLanguageParameterList::Swap(VLanguageParameterList& other) {
  std::swap(fCells, other.fCells);
  std::swap(fCount, other.fCount);
}

mosa::VError VLanguageParameterList::ReadFromStream(mosa::VStream* stream) {
  return Read(stream, false, nullptr, nullptr, 0);
}

mosa::VError VLanguageParameterList::ReadFromStreamWithPointers(mosa::VStream* stream, ILanguageValueContext& context,
                                                          IVariableTable& locals, int32_t frameLevel) {
  return Read(stream, true, &context, &locals, frameLevel);
}

mosa::VError VLanguageParameterList::Read(mosa::VStream* stream, bool pointers, ILanguageValueContext* context,
                                    IVariableTable* locals, int32_t frameLevel) {
  Empty();
  int32_t count = 0, size = 0;
  stream->GetLong(count);
  stream->GetLong(size);
  mosa::VError err = stream->GetLastError();
  if (err != mosa::VE_OK || count == 0) return err;
  // Counts and sizes come from outside: every record takes at least one byte of the data,
  // and the data cannot be longer than what the stream still holds.
  int32_t records = pointers ? count - 1 : count;
  int64_t left = stream->GetSize() - stream->GetPos();
  if (count < 0 || size < 0 || records > size) return mosa::_ThrowError(kRecordFailed);
  if (size > left) {
    stream->SetError(mosa::VE_MOSA_STREAM_EOF);
    return stream->GetLastError();
  }
  Handle block = NewHandleClear(size);
  if (block == nullptr) return mosa::VE_OK;
  err = size > 0 ? stream->GetData(*block, size) : mosa::VE_OK;
  if (err != mosa::VE_OK) {
    DisposeHandle(block);
    return err;
  }
  Handle cells = NewCells(count, kValueUndefined);
  if (cells == nullptr) {
    DisposeHandle(block);
    return mosa::VE_OK;
  }
  oldmosa::CHandleBuffer buffer;
  buffer.InitRead(stream->NeedSwap(), block);
  int16_t status = 0;
  for (int32_t i = pointers ? 1 : 0; i < count && status == 0; ++i) {
    ValueCell& cell = reinterpret_cast<ValueCell*>(*cells)[i];
    if (!pointers) {
      status = ReadValueCell(buffer, cell);
      continue;
    }
    ValueCell scratch;
    status = ReadValueCellWithPointerTarget(buffer, cell, scratch);
    if (status == 0 && cell.Kind() == kValuePointer && cell.pointer.handle != nullptr) {
      auto* record = reinterpret_cast<PointerRecord*>(*cell.pointer.handle);
      if (record->DesignatesVariable()) record->SetOwner(frameLevel);
      if (scratch.Kind() != kValueUndefined && record->DesignatesVariable()) {
        uint8_t name[32];
        std::memcpy(name, record->Name(), 32);
        if (locals->StoreVariableValue(name, scratch, true, *context)) scratch.MarkUndefined();
      }
    }
    ClearValueCell(scratch);
  }
  DisposeHandle(block);
  if (status != 0) {
    FreeCells(cells, count);
    return mosa::_ThrowError(kRecordFailed);
  }
  fCells = cells;
  fCount = count;
  return mosa::VE_OK;
}

namespace {

mosa::VError WriteList(mosa::VStream* stream, int32_t count, oldmosa::CHandleBuffer& buffer, int16_t status) {
  // A value without a record form (59) or a failed write: nothing is sent.
  if (status != 0) {
    buffer.Dispose();
    return stream->SetError(kRecordFailed);
  }
  stream->PutLong(count);
  stream->PutLong(buffer.length);
  if (buffer.length > 0) stream->PutData(*buffer.handle, buffer.length);
  buffer.Dispose();
  return stream->GetLastError();
}

}  // namespace

mosa::VError VLanguageParameterList::WriteToStream(mosa::VStream* stream) const {
  if (fCount == 0) {
    stream->PutLong(0);
    stream->PutLong(0);
    return stream->GetLastError();
  }
  oldmosa::CHandleBuffer buffer;
  buffer.InitWrite(stream->NeedSwap(), false);
  int16_t status = buffer.error;
  for (int32_t i = 0; i < fCount && status == 0; ++i)
    status = WriteValueCell(buffer, reinterpret_cast<const ValueCell*>(*fCells)[i]);
  return WriteList(stream, fCount, buffer, status);
}

mosa::VError VLanguageParameterList::WriteToStreamWithPointers(mosa::VStream* stream, ILanguageValueContext& context) const {
  if (fCount == 0) {
    stream->PutLong(0);
    stream->PutLong(0);
    return stream->GetLastError();
  }
  oldmosa::CHandleBuffer buffer;
  buffer.InitWrite(stream->NeedSwap(), false);
  std::vector<Handle> targets;
  int16_t status = buffer.error;
  for (int32_t i = 1; i < fCount && status == 0; ++i)
    status = WriteValueCellWithPointerTargets(buffer, reinterpret_cast<const ValueCell*>(*fCells)[i], context, targets);
  return WriteList(stream, fCount, buffer, status);
}

void SetDatabaseMethodTest(DatabaseMethodTest test) { gDatabaseMethodTest = test; }

_zkMethodRunner::~_zkMethodRunner() {
  if (fMethod != nullptr) fMethod->Release();
  delete fComponentName;
}

void _zkMethodRunner::SetMethod(mosa::IRefCountable* method) {
  if (method != nullptr) method->Retain();
  if (fMethod != nullptr) fMethod->Release();
  fMethod = method;
}

void _zkMethodRunner::SetComponentName(const mosa::VString* name) {
  delete fComponentName;
  fComponentName = nullptr;
  if (name != nullptr && !name->IsEmpty()) fComponentName = new mosa::VString(*name);
}

bool _zkMethodRunner::SetDatabaseMethod(int16_t number) {
  fDatabaseMethod = number;
  if (number == 0) return false;
  return number >= 1 && number <= 14 && gDatabaseMethodTest != nullptr && gDatabaseMethodTest(number);
}

VCodeGenerator::VCodeGenerator() { fStream.SetCharSet(mosa::CharSet(2)); }

VCodeGenerator::~VCodeGenerator() {
  if (fStream.IsWriting())
    fStream.CloseWriting(true);
  else if (fStream.IsReading())
    fStream.CloseReading();
}
