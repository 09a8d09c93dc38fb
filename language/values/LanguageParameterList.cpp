// Parameter lists and their stream forms; the method runner's data; the code generator.
#include "language/values/LanguageParameterList.h"

#include <utility>
#include <vector>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/streams/CHandleBuffer.h"
#include "core/base/text-conversion/TextToValue.h"
#include "language/values/ArrayElements.h"
#include "language/values/FrameworkValues.h"
#include "language/values/ValueNumbers.h"
#include "language/values/ValueText.h"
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

void FreeCellHandle(Handle& h, int32_t count) {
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
  if (fCells != nullptr) FreeCellHandle(fCells, fCount);
  fCells = nullptr;
  fExternal = nullptr;
  fCount = 0;
}

ValueCell* VLanguageParameterList::GetCell(int32_t i) {
  ValueCell* cells = Cells();
  if (cells == nullptr || i < 0 || i >= fCount) return nullptr;
  return cells + i;
}

void VLanguageParameterList::AttachCells(ValueCell* cells, int32_t count) {
  Empty();
  if (cells == nullptr || count <= 0) return;
  fExternal = cells;
  fCount = count;
}

void VLanguageParameterList::DetachCells() {
  if (fExternal == nullptr) return;
  fExternal = nullptr;
  fCount = 0;
}

void VLanguageParameterList::FreeCells(Handle& cells, int32_t& count) {
  if (cells != nullptr) FreeCellHandle(cells, count);
  cells = nullptr;
  count = 0;
}

void VLanguageParameterList::Swap(VLanguageParameterList& other) {
  std::swap(fCells, other.fCells);
  std::swap(fExternal, other.fExternal);
  std::swap(fCount, other.fCount);
}

int32_t VLanguageParameterList::GetLongParameter(int32_t k) {
  ValueCell* c = GetCell(k);
  int32_t v = 0;
  if (c == nullptr || !GetValueAsLong(*c, &v, true)) return 0;
  return v;
}

void VLanguageParameterList::SetLongParameter(int32_t k, int32_t value) {
  ValueCell* c = GetCell(k);
  if (c == nullptr) return;
  ValueCell v;
  v.SetKind(kValueLong);
  v.longint.value = value;
  ConvertIntoTypedCell(v, *c, true, true);
}

void VLanguageParameterList::SetStringParameter(int32_t k, const mosa::VString& value) {
  ValueCell* c = GetCell(k);
  if (c == nullptr) return;
  ValueCell v;
  if (SetUnicodeTextValue(value, v) != 0) return;
  ConvertIntoTypedCell(v, *c, true, true);
  ClearValueCell(v);
}

mosa::VError VLanguageParameterList::SetParameterVValue(int32_t k, const mosa::VValueSingle* value) {
  ValueCell* c = GetCell(k);
  if (c == nullptr) return mosa::MakeVError(mosa::kCOMPONENT_MOSA, 3);
  ValueCell v;
  if (value == nullptr || ValueCellFromVValue(*value, v) != 0) {
    ClearValueCell(v);
    return mosa::MakeVError(mosa::kCOMPONENT_MOSA, 100);
  }
  bool ok = ConvertIntoTypedCell(v, *c, true, true);
  ClearValueCell(v);
  return ok ? mosa::VE_OK : mosa::MakeVError(mosa::FourCC("brdg"), 1103);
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
    FreeCellHandle(cells, count);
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
  for (int32_t i = 0; i < fCount && status == 0; ++i) status = WriteValueCell(buffer, Cells()[i]);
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
    status = WriteValueCellWithPointerTargets(buffer, Cells()[i], context, targets);
  return WriteList(stream, fCount, buffer, status);
}

mosa::VError VLanguageParameterList::WriteResult(mosa::VStream* stream) const {
  if (fCount == 0) {
    stream->PutLong(0);
    return stream->GetLastError();
  }
  oldmosa::CHandleBuffer buffer;
  buffer.InitWrite(stream->NeedSwap(), false);
  int16_t status = buffer.error;
  if (status == 0) status = WriteValueCell(buffer, Cells()[0]);
  if (status != 0) {
    buffer.Dispose();
    return mosa::_ThrowError(kRecordFailed);
  }
  stream->PutLong(buffer.length);
  if (buffer.length > 0) stream->PutData(*buffer.handle, buffer.length);
  buffer.Dispose();
  return stream->GetLastError();
}

namespace {

// Reads size bytes of the stream into a new handle (the size checked against what is left).
mosa::VError ReadBlock(mosa::VStream* stream, int32_t size, Handle& out) {
  out = nullptr;
  int64_t left = stream->GetSize() - stream->GetPos();
  if (size < 0 || size > left) return stream->SetError(mosa::VE_MOSA_STREAM_EOF);
  out = NewHandle(size);
  if (out == nullptr) return stream->SetError(kRecordFailed);
  mosa::VError err = size > 0 ? stream->GetData(*out, size) : mosa::VE_OK;
  if (err != mosa::VE_OK) {
    DisposeHandle(out);
    out = nullptr;
  }
  return err;
}

}  // namespace

mosa::VError VLanguageParameterList::ReadResult(mosa::VStream* stream) {
  int32_t size = 0;
  mosa::VError err = stream->GetLong(size);
  if (err != mosa::VE_OK || size == 0) return err;
  Handle block = nullptr;
  err = ReadBlock(stream, size, block);
  if (err != mosa::VE_OK) return err;
  oldmosa::CHandleBuffer buffer;
  buffer.InitRead(stream->NeedSwap(), block);
  ValueCell value;
  int16_t status = ReadValueCell(buffer, value);
  DisposeHandle(block);
  if (status != 0) {
    ClearValueCell(value);
    return mosa::_ThrowError(kRecordFailed);
  }
  ValueCell* result = GetCell(0);
  if (result == nullptr) {
    ClearValueCell(value);
    return mosa::VE_OK;
  }
  if (result->Kind() != kValueUndefined && !IsSameValueType(*result, value)) {
    ConvertIntoTypedCell(value, *result, false, true);
    ClearValueCell(value);
  } else {
    ClearValueCell(*result);
    *result = value;
  }
  return mosa::VE_OK;
}

mosa::VError VLanguageParameterList::ReadBackVariables(mosa::VStream* stream, ILanguageValueContext&,
                                                       IVariableWriter& writer) {
  int32_t count = 0, size = 0;
  stream->GetLong(count);
  stream->GetLong(size);
  mosa::VError err = stream->GetLastError();
  if (err != mosa::VE_OK || count <= 0) return err;
  Handle block = nullptr;
  err = ReadBlock(stream, size, block);
  if (err != mosa::VE_OK) return err;
  oldmosa::CHandleBuffer buffer;
  buffer.InitRead(stream->NeedSwap(), block);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t name[256] = {};
    ValueCell value;
    if (buffer.BufferReadPString(name) != 0 || ReadValueCell(buffer, value) != 0) {
      ClearValueCell(value);
      break;
    }
    // The parameter index is the number in the name ("p3" gives 3).
    int32_t k = oldmosa::TextToLong(name);
    ValueCell* parameter = k > 0 && k < fCount ? GetCell(k) : nullptr;
    const PointerRecord* record = parameter != nullptr && parameter->Kind() == kValuePointer
                                      ? PointerRecordOfHandle(parameter->pointer.handle)
                                      : nullptr;
    if (record != nullptr && record->PointerKind() == 1)
      writer.WriteVariable(*record, value);
    ClearValueCell(value);
  }
  DisposeHandle(block);
  return stream->GetLastError();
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

namespace {
IMethodRunnerHost gNoRunnerHost;
IMethodRunnerHost* gRunnerHost = &gNoRunnerHost;
}  // namespace

void SetMethodRunnerHost(IMethodRunnerHost* host) { gRunnerHost = host != nullptr ? host : &gNoRunnerHost; }

bool _zkMethodRunner::SetMethodName(const mosa::VString& name) {
  fDatabaseMethod = 0;
  fMethodName = name;
  mosa::IRefCountable* found = gRunnerHost->FindMethod(name, nullptr);
  if (found != nullptr) {
    SetComponentName(nullptr);
  } else if (fComponentName != nullptr) {
    found = gRunnerHost->FindMethod(name, fComponentName);
  } else {
    int32_t count = gRunnerHost->CountComponents();
    for (int32_t i = 1; i <= count && found == nullptr; ++i) {
      mosa::VString component;
      gRunnerHost->GetComponentName(i, component);
      found = gRunnerHost->FindMethod(name, &component);
      if (found != nullptr) SetComponentName(&component);
    }
  }
  SetMethod(found);
  if (found != nullptr) found->Release();
  return found != nullptr;
}

bool _zkMethodRunner::Run(VLanguageParameterList& list, int16_t* error) {
  int16_t r = gRunnerHost->RunMethod(fComponentName, fMethod, fDatabaseMethod, list);
  int16_t combined = int16_t(r | gRunnerHost->GetPendingLanguageError());
  if (error != nullptr) *error = combined;
  return combined == 0;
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
