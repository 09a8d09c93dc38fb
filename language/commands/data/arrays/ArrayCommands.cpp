// Array commands over the accessors of the command runtime.
#include "language/commands/data/arrays/ArrayCommands.h"

#include <cstring>
#include <memory>
#include <vector>

#include "language/runtime/CommandCalls.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "language/values/MultiArraySort.h"
#include "platform/mac/memory/MacMemory.h"

const int ArrayCommandNumbers[] = {911, 226, 218, 219, 220, 221, 222, 223, 224, 279, 280, 274, 227, 228, 229, 718, 230, 907, 0};

namespace {

constexpr int16_t kArrayMemoryItem = 62;
constexpr int16_t kArraySearchItem = 110;
constexpr int16_t kErrNotAnArray = 52;
constexpr int16_t kErrArraySizes = 74;
constexpr int16_t kErrNotSortable = 76;
constexpr int16_t kErrBadOrderMark = 78;

bool ArrayIsUnicodeMode(const CommandCallBlock& call) {
  VDBLanguageContext* context = call.GetLanguageContext();
  if (context == nullptr || context->GetRoot() == nullptr) return false;
  return GetLanguageRuntimeHost().IsUnicodeMode(context->GetRoot()->GetDatabase());
}

// An operator mark (kind byte 0, non-zero second byte): its code, else -1.
int32_t ArrayOrderMark(const CommandCallBlock& call, int32_t n) {
  const ValueCell* cell = call.Parameter(n);
  if (cell == nullptr || cell->raw[0] != 0 || cell->raw[1] == 0) return -1;
  return cell->raw[2];
}

// A two-dimensional array of rows of the kind, each of columns elements.
void ArrayDeclareRows(CommandCallBlock& call, int32_t n, uint8_t kind, int32_t width, int32_t rows, int32_t columns) {
  VDataSource* source = call.GetParameterDataSource(n, false);
  if (source == nullptr) {
    RaiseDataSourceError(call.block, kSourceNotAssignable, kValueUndefined, kArrayMemoryItem);
    return;
  }
  ValueCell view, work;
  int32_t status = source->GetValue(view);
  bool keep = false;
  if (status == kSourceOK && view.Kind() == kValueArray2D) {
    const ValueCell row0 = GetArrayRowCell(view, 0);
    keep = row0.Kind() == kind && (kind != kValueStringArray || StringArrayWidth(row0.array.block) == width);
  }
  if (keep) {
    status = DuplicateValueCell(view, work) ? kSourceOK : kSourceMemory;
  } else if (status == kSourceOK && view.Kind() != kValueUndefined && !source->IsRetypable()) {
    status = kSourceWrongKind;
  } else {
    status = NewTwoDimensionalArrayValue(work, kind, width);
  }
  if (status == kSourceOK && (rows < 0 || columns < 0)) status = kSourceNotApplicable;
  if (status == kSourceOK) status = DeclareArrayValue(work, kValueUndefined, width, rows, false);
  const uint8_t element = ElementKindOfArrayKind(kind);
  for (int32_t i = rows; status == kSourceOK && i >= 0; --i) {
    ValueCell row = GetArrayRowCell(work, i);
    if (row.Kind() == kValueUndefined || row.array.block == nullptr) row = ValueCell();
    status = DeclareArrayValue(row, element, width, columns, false);
    if (status == kSourceOK) SetArrayRowCell(work, i, row);
  }
  if (status != kSourceOK && work.Kind() == kValueArray2D && work.array.count > 0)
    DeleteArrayElements(work, 1, work.array.count);  // a failed row empties the array
  if (work.Kind() != kValueUndefined) {
    const int32_t written = source->SetValue(work, kSourceHandOver);
    if (written != kSourceOK) ClearValueCell(work);
    if (status == kSourceOK) status = written;
  }
  source->Release();
  RaiseDataSourceError(call.block, status, kValueUndefined, kArrayMemoryItem);
}

void ArrayDeclare(CommandCallBlock& call) {
  uint8_t kind = 0;
  int32_t width = 0, first = 1;
  const bool unicode = ArrayIsUnicodeMode(call);
  switch (call.number) {
    case 218:
      width = call.GetWordParameter(1);
      first = 2;
      kind = unicode ? kValueUnicodeArray : kValueStringArray;
      if (unicode) width = 0;
      break;
    case 219: kind = kValueRealArray; break;
    case 220: kind = kValueIntegerArray; break;
    case 221: kind = kValueLongArray; break;
    case 222: kind = unicode ? kValueUnicodeArray : kValueTextArray; break;
    case 223: kind = kValueBooleanArray; break;
    case 224: kind = kValueDateArray; break;
    case 279: kind = kValuePictureArray; break;
    case 280: kind = kValuePointerArray; break;
    default: return;
  }
  if (call.number == 218) {
    const int16_t given = call.GetWordParameter(1);
    if (given < 1 || given > 255) {
      RaiseDataSourceError(call.block, kSourceNotApplicable, kValueUndefined, kArrayMemoryItem);
      return;
    }
  }
  const int32_t size = call.GetLongParameter(first + 1);
  if (call.count > first + 1) {
    ArrayDeclareRows(call, first, kind, width, size, call.GetLongParameter(first + 2));
    return;
  }
  VDataSource_array_link array(call, first);
  int32_t status = array.Retype(kind, width);
  if (status == kSourceOK) status = array.VDataSource_array::Resize(size, kind, width, false);
  if (status == kSourceOK) status = array.Flush();
  RaiseDataSourceError(call.block, status, kValueUndefined, kArrayMemoryItem);
}

void ArraySize(CommandCallBlock& call) {
  VDataSource_array_link array(call, 1);
  if (!array.HoldsArray()) {
    call.RaiseError(kErrNotAnArray);
    return;
  }
  call.SetLongResult(array.GetCount());
}

void ArrayInsertDelete(CommandCallBlock& call) {
  VDataSource_array_link array(call, 1);
  const int32_t position = call.GetLongParameter(2);
  int32_t count = 1;
  if (call.count >= 3) count = call.GetLongParameter(3);
  int32_t status = kSourceOK;
  if (!array.HoldsArray()) {
    status = kSourceWrongKind;
  } else if (call.number == 227) {
    if (position < 0 || count < 0) status = kSourceNotApplicable;
    else if (count > 0) {
      const int32_t n = array.GetCount();
      status = array.InsertElements(position > n + 1 ? n + 1 : position, count);
    }
  } else {
    if (count < 0) status = kSourceNotApplicable;
    else if (count > 0) {
      const int32_t n = array.GetCount();
      if (position < 1 || position > n) status = kSourceOutOfRange;
      else status = array.DeleteElements(position, count > n - position + 1 ? n - position + 1 : count);
    }
  }
  if (status == kSourceOK) status = array.Flush();
  RaiseDataSourceError(call.block, status, kValueUndefined, kArrayMemoryItem);
}

void ArrayFind(CommandCallBlock& call) {
  const bool counting = call.number == 907;
  int32_t start = 1;
  if (call.count >= 3) start = call.GetLongParameter(3);
  if (start < 0) {
    call.SetLongResult(counting ? 0 : -1);
    return;
  }
  VDataSource_array_link array(call, 1);
  ValueCell value;
  call.GetValueParameter(2, value);
  int32_t position = -1;
  const int32_t status = array.FindElement(value, start, position, counting ? 1 : 0);
  ClearValueCell(value);
  if (!RaiseDataSourceError(call.block, status, kValueUndefined, kArraySearchItem)) return;
  call.SetLongResult(position);
}

void ArrayAppend(CommandCallBlock& call) {
  VDataSource_array_link array(call, 1);
  const uint8_t kind = call.GetParameterKind(2);
  const ValueCell* given = call.Parameter(2);
  if (!array.HoldsArray()) {
    // A new array of the kind that holds the value.
    int32_t width = 0;
    uint8_t element = kind;
    if ((kind == kValueFixedString || kind == kValueString) && given != nullptr && kind == kValueFixedString &&
        given->fixed.maxLength > 0 && !ArrayIsUnicodeMode(call)) {
      width = given->fixed.maxLength;
    } else if (kind == kValueFixedString || kind == kValueString || kind == kValueUnicode || kind == kValueText) {
      element = kValueText;
    }
    if (!array.Resize(0, element, width, false)) return;
  }
  int32_t status = kSourceWrongKind;
  switch (kind) {
    case kValueInteger:
    case kValueLong: status = array.AppendNumber(call.GetLongParameter(2)); break;
    case kValueReal: status = array.AppendReal(call.GetRealParameter(2)); break;
    case kValueBoolean: status = array.AppendBoolean(call.GetBooleanParameter(2) ? 1 : 0); break;
    case kValueDate: {
      DateValue d{};
      call.GetDateParameter(2, d);
      status = array.AppendDate(d);
      break;
    }
    case kValueString:
    case kValueFixedString:
    case kValueText:
    case kValueUnicode: {
      mosa::VString text;
      call.GetTextParameter(2, text);
      status = array.AppendText(text);
      break;
    }
    case kValuePointer: {
      PointerRecord pointer;
      call.GetPointerParameter(2, pointer);
      status = array.AppendPointer(pointer);
      break;
    }
    default: break;
  }
  if (status == kSourceOK) status = array.Flush();
  RaiseDataSourceError(call.block, status, kValueUndefined, kArrayMemoryItem);
}

void ArrayCopy(CommandCallBlock& call) {
  VDataSource* source = call.GetParameterDataSource(1, true);
  if (source == nullptr) return;
  ValueCell view;
  int32_t status = source->GetValue(view);
  if (status == kSourceOK) {
    ValueCell copy;
    if (!DuplicateValueCell(view, copy)) {
      status = kSourceMemory;
    } else if (VDataSource* target = call.GetParameterDataSource(2, false)) {
      status = target->SetValue(copy, kSourceHandOver);
      if (status != kSourceOK) ClearValueCell(copy);
      target->Release();
    } else {
      ClearValueCell(copy);
      status = kSourceNotAssignable;
    }
  } else if (status == kSourceNoValue) {
    status = kSourceOK;  // no source variable: the destination stays as it is
  }
  source->Release();
  RaiseDataSourceError(call.block, status, kValueUndefined, 68);
}

// The arrays of one sort call: their links (flushed when the call ends) and the keys.
struct ArraySortJob {
  std::vector<std::unique_ptr<VDataSource_array>> links;
  std::vector<MultiSortLevel> levels;

  bool Add(const CommandCallBlock& call, int32_t n) {
    auto link = std::make_unique<VDataSource_array_link>(call, n);
    if (!link->HoldsArray()) return false;
    links.push_back(std::move(link));
    return true;
  }
  // An array reached through a pointer.
  bool AddPointed(VDBLanguageContext* context, const PointerRecord& pointer) {
    VDataSource* source = new VDataSource_variable(context, pointer, 0);
    auto array = std::make_unique<VDataSource_array>(source);
    source->Release();
    if (!array->HoldsArray()) return false;
    links.push_back(std::move(array));
    return true;
  }
  int32_t Count(size_t i) { return links[i]->GetCount(); }
  uint8_t Kind(size_t i) { return links[i]->GetArrayKind(nullptr); }

  int16_t Run(const CommandCallBlock& call) {
    const size_t n = links.size();
    Handle heads = NewHandle(Size(sizeof(ArrayHeader) * n));
    if (heads == nullptr) return -108;
    std::vector<ValueCell*> cells(n);
    for (size_t i = 0; i < n; ++i) {
      cells[i] = const_cast<ValueCell*>(&links[i]->Cell());
      std::memcpy(*heads + sizeof(ArrayHeader) * i, &cells[i]->array, sizeof(ArrayHeader));
    }
    MultiSortRecord record;
    VDBLanguageContext* context = call.GetLanguageContext();
    record.collator = context != nullptr ? context->GetCollator() : nullptr;
    record.arrayCount = int32_t(n);
    record.heads = heads;
    record.levelCount = int32_t(levels.size());
    record.levels = levels.data();
    record.cells = cells.data();
    const int16_t error = SortArraysTogether(record);
    DisposeHandle(heads);
    // The elements moved inside the arrays' storage: write every array back as a whole.
    for (auto& link : links) {
      int16_t width = 0;
      const uint8_t kind = link->GetArrayKind(&width);
      link->Retype(kind, width);
      link->Flush();
    }
    return error;
  }
};

void ArraySortOneKey(CommandCallBlock& call) {
  ArraySortJob job;
  job.levels.push_back(MultiSortLevel{0, 1, {0, 0, 0}});
  if (!job.Add(call, 1)) {
    call.RaiseError(kErrNotAnArray);
    return;
  }
  bool failed = false;
  for (int32_t n = 2; n <= call.count; ++n) {
    const int32_t mark = ArrayOrderMark(call, n);
    if (mark >= 0) job.levels[0].ascending = mark == 5 ? 1 : 0;
    else if (!job.Add(call, n)) {
      call.RaiseError(kErrNotAnArray);
      failed = true;
    }
  }
  if (failed) return;
  const int16_t error = job.Run(call);
  if (error != 0) RaiseDataSourceError(call.block, kSourceMemory, kValueUndefined, 68);
}

void ArraySortKeys(CommandCallBlock& call) {
  if (call.count < 1) {
    call.RaiseError(kErrNotAnArray);
    return;
  }
  ArraySortJob job;
  if (call.GetParameterKind(1) == kValuePointerArray) {
    VDataSource_array_link pointers(call, 1), directions(call, 2);
    if (!directions.CheckElementKind(kValueLong)) return;
    const int32_t n = pointers.GetCount();
    if (directions.GetCount() != n) {
      call.RaiseError(kErrArraySizes);
      return;
    }
    for (int32_t i = 1; i <= n; ++i) {
      int32_t direction = 0;
      directions.GetLongElement(i, direction);
      if (direction < -1 || direction > 1) {
        call.RaiseError(kErrBadOrderMark);
        return;
      }
      PointerRecord pointer;
      pointers.GetPointerElement(i, pointer);
      if (!job.AddPointed(call.GetLanguageContext(), pointer) || job.Kind(job.links.size() - 1) == kValueArray2D) {
        call.RaiseError(kErrNotSortable);
        return;
      }
      if (direction != 0)
        job.levels.push_back(MultiSortLevel{int32_t(job.links.size() - 1), uint8_t(direction == 1 ? 1 : 0), {0, 0, 0}});
    }
    pointers.Flush();
    directions.Flush();
    if (job.levels.empty()) return;  // nothing to sort by
    const int16_t error = job.Run(call);
    if (error != 0) RaiseDataSourceError(call.block, kSourceMemory, kValueUndefined, 68);
    return;
  }
  int32_t n = 1;
  while (n <= call.count) {
    if (!job.Add(call, n) || job.Kind(job.links.size() - 1) == kValueArray2D) {
      call.RaiseError(kErrNotSortable);
      return;
    }
    const size_t added = job.links.size() - 1;
    if (job.Count(added) != job.Count(0)) {
      call.RaiseError(kErrArraySizes);
      return;
    }
    ++n;
    const int32_t mark = ArrayOrderMark(call, n);
    if (mark >= 0) {
      if (mark != 4 && mark != 5) {
        call.RaiseError(kErrBadOrderMark);
        return;
      }
      job.levels.push_back(MultiSortLevel{int32_t(added), uint8_t(mark == 5 ? 1 : 0), {0, 0, 0}});
      ++n;
    }
  }
  if (job.levels.empty()) {
    call.RaiseError(kErrBadOrderMark);
    return;
  }
  const int16_t error = job.Run(call);
  if (error != 0) RaiseDataSourceError(call.block, kSourceMemory, kValueUndefined, 68);
}

}  // namespace

bool RunArrayCommand(CommandCallBlock& call) {
  switch (call.number) {
    case 218: case 219: case 220: case 221: case 222: case 223: case 224: case 279: case 280:
      ArrayDeclare(call);
      return true;
    case 274: ArraySize(call); return true;
    case 911: ArrayAppend(call); return true;
    case 226: ArrayCopy(call); return true;
    case 227: case 228: ArrayInsertDelete(call); return true;
    case 229: ArraySortOneKey(call); return true;
    case 718: ArraySortKeys(call); return true;
    case 230: case 907: ArrayFind(call); return true;
    default: return false;
  }
}
