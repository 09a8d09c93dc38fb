// Query lines and query settings.
#include "database/queries/VQueryLines.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/TextToValue.h"
#include "database/VZkDatabase.h"
#include "language/values/ArrayValues.h"
#include "language/values/FrameworkValues.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VValue.h"

namespace {

bool IsInlineKind(uint8_t kind) {
  switch (kind) {
    case kValueString: case kValueReal: case kValueDate: case kValueUndefined: case kValueBoolean:
    case kValueInteger: case kValueLong: case kValueTime: case kValueFixedString: case kValueLong8:
      return true;
    default:
      return false;
  }
}

constexpr int32_t kStoredValueSize = 260;

}  // namespace

void StoreQueryLine(const QueryLineRecord& line, uint8_t out[kStoredQueryLineSize]) {
  std::memset(out, 0, kStoredQueryLineSize);
  std::memcpy(out, &line.field, 2);
  std::memcpy(out + 2, &line.table, 2);
  out[4] = line.op;
  ValueCell stored;
  if (IsInlineKind(line.value.Kind())) {
    std::memcpy(stored.raw, line.value.raw, kStoredValueSize);
  } else if (line.value.Kind() == kValueUnicode || line.value.Kind() == kValueText) {
    // Texts are kept as strings of the system character set.
    mosa::VString text;
    GetValueCellText(line.value, text);
    stored.SetKind(kValueString);
    text.ToPString(stored.str.chars, sizeof stored.str.chars);
  }
  std::memcpy(out + 6, stored.raw, kStoredValueSize);
  out[266] = line.conjunction;
}

void LoadQueryLine(const uint8_t in[kStoredQueryLineSize], QueryLineRecord& line) {
  std::memcpy(&line.field, in, 2);
  std::memcpy(&line.table, in + 2, 2);
  line.op = in[4];
  line.unused = 0;
  line.value = ValueCell();
  if (IsInlineKind(in[6])) std::memcpy(line.value.raw, in + 6, kStoredValueSize);
  // Lengths of inline strings are bytes of their own cells: nothing points outside.
  line.conjunction = in[266];
  line.zero[0] = line.zero[1] = 0;
  line.unused2 = 0;
}

// ---- VQueryLines

VQueryLines::~VQueryLines() { Clear(); }

const QueryLineRecord* VQueryLines::Line(int32_t n) const {
  if (n < 1 || n > fCount || fLines == nullptr) return nullptr;
  return reinterpret_cast<const QueryLineRecord*>(*fLines) + (n - 1);
}

const QueryLinePath* VQueryLines::Path(int32_t n) const {
  if (n < 1 || n > fCount || fPaths == nullptr) return nullptr;
  return reinterpret_cast<const QueryLinePath*>(*fPaths) + (n - 1);
}

OSErr VQueryLines::AddLineWithPath(int16_t table, int16_t field, uint8_t op, uint8_t conjunction,
                                   const ValueCell& value, int16_t hops, const int16_t* hopWords) {
  if (hops < 0 || hops > 5) return paramErr;
  if (fCount >= INT32_MAX / int32_t(sizeof(QueryLineRecord)) - 1) return memFullErr;
  Size lineBytes = Size(fCount + 1) * Size(sizeof(QueryLineRecord));
  Size pathBytes = Size(fCount + 1) * Size(sizeof(QueryLinePath));
  if (fLines == nullptr) {
    fLines = NewHandle(lineBytes);
    fPaths = NewHandle(pathBytes);
    if (fLines == nullptr || fPaths == nullptr) {
      if (fLines != nullptr) DisposeHandle(fLines);
      if (fPaths != nullptr) DisposeHandle(fPaths);
      fLines = fPaths = nullptr;
      return memFullErr;
    }
  } else {
    SetHandleSize(fLines, lineBytes);
    if (MemError() != noErr) return memFullErr;
    SetHandleSize(fPaths, pathBytes);
    if (MemError() != noErr) {
      SetHandleSize(fLines, Size(fCount) * Size(sizeof(QueryLineRecord)));
      return memFullErr;
    }
  }
  auto* line = reinterpret_cast<QueryLineRecord*>(*fLines) + fCount;
  std::memset(static_cast<void*>(line), 0, sizeof *line);
  line->field = hops != 0 ? int16_t(-field) : field;
  line->table = table;
  line->op = op;
  line->conjunction = conjunction;
  line->value = ValueCell();
  if (!DuplicateValueCell(value, line->value)) line->value = ValueCell();
  auto* path = reinterpret_cast<QueryLinePath*>(*fPaths) + fCount;
  std::memset(path, 0, sizeof *path);
  path->hops = hops;
  if (hopWords != nullptr) std::memcpy(path->words, hopWords, sizeof path->words);
  ++fCount;
  return noErr;
}

OSErr VQueryLines::AddFieldLine(oldmosa::VDBZkTableProxy* proxy, int16_t field, uint8_t op, uint8_t conjunction,
                                const ValueCell& value) {
  if (proxy == nullptr) return paramErr;
  // From the field up to the top-level table: each parent holds the view through a field.
  std::vector<int16_t> chain{field};
  oldmosa::VDBZkTableProxy* top = proxy;
  int16_t holding = 0;
  while (oldmosa::VDBZkTableProxy* parent = top->GetParentTableProxy(&holding)) {
    chain.push_back(holding);
    top = parent;
  }
  int16_t hops = int16_t(chain.size() - 1);
  if (hops > 5) return paramErr;
  int16_t words[5] = {};
  // chain: field, then the subtable fields from the innermost out; the line keeps the outermost
  // subtable field and the hops inside it.
  for (int16_t i = 0; i < hops; ++i) words[i] = chain[size_t(hops - 1 - i)];
  int16_t lineField = hops != 0 ? chain.back() : field;
  return AddLineWithPath(top->GetTableNumber(), lineField, op, conjunction, value, hops, hops ? words : nullptr);
}

bool VQueryLines::GetLine(int32_t n, dbmg::CDBZkTable* table, oldmosa::VDBZkTableProxy** proxy, int16_t* field,
                          uint8_t* op, uint8_t* conjunction, mosa::VValueSingle** value) const {
  const QueryLineRecord* line = Line(n);
  const QueryLinePath* path = Path(n);
  if (line == nullptr || path == nullptr) return false;
  int16_t tableNumber = line->table;
  if (tableNumber == 0 && table != nullptr) tableNumber = int16_t(table->GetTableNumber());
  int16_t f = int16_t(std::abs(int32_t(line->field)));
  oldmosa::VZkDatabase* database = oldmosa::VZkDatabase::GetCurrentDatabase();
  oldmosa::VDBZkTableProxy* p =
      database != nullptr && tableNumber > 0 ? database->GetTableProxy(tableNumber) : nullptr;
  for (int16_t i = 0; p != nullptr && i < path->hops && i < 5; ++i) {
    p = oldmosa::VDBZkTableProxy::GetSubtableProxy(p, f);
    f = path->words[i];
  }
  if (p == nullptr) f = 0;
  if (proxy != nullptr) *proxy = p;
  if (field != nullptr) *field = f;
  if (op != nullptr) *op = line->op;
  if (conjunction != nullptr) *conjunction = line->conjunction;
  mosa::VValueSingle* v = nullptr;
  bool made = NewVValueFromValueCell(line->value, &v) == 0 && v != nullptr;
  if (!made) {
    delete v;
    v = nullptr;
  }
  if (value != nullptr)
    *value = v;
  else
    delete v;
  return made;
}

void VQueryLines::Clear() {
  if (fLines != nullptr) {
    auto* lines = reinterpret_cast<QueryLineRecord*>(*fLines);
    for (int32_t i = 0; i < fCount; ++i) ClearValueCell(lines[i].value);
    DisposeHandle(fLines);
  }
  if (fPaths != nullptr) DisposeHandle(fPaths);
  fLines = fPaths = nullptr;
  fCount = 0;
}

void VQueryLines::AdoptLines(int32_t count, Handle lines, Handle paths) {
  if (fLines != nullptr && fLines != lines) {
    auto* own = reinterpret_cast<QueryLineRecord*>(*fLines);
    for (int32_t i = 0; i < fCount; ++i) ClearValueCell(own[i].value);
    DisposeHandle(fLines);
  }
  fLines = lines;
  fCount = lines != nullptr && count > 0 ? count : 0;
  if (fPaths != nullptr && fPaths != paths) DisposeHandle(fPaths);
  fPaths = paths;
}

// ---- Typed text

void ParseQueryValueText(const mosa::VString& text, uint8_t kind, ValueCell& out) {
  ClearValueCell(out);
  out = ValueCell();
  switch (kind) {
    case kValueString: case kValueText: case kValueFixedString: case kValueUnicode:
      SetUnicodeTextValue(text, out);
      return;
    default:
      break;
  }
  uint8_t bytes[256] = {};
  text.ToPString(bytes, sizeof bytes);
  switch (kind) {
    case kValueReal: {
      double d = 0;
      oldmosa::TextToReal(bytes, &d, false);
      out.SetKind(kValueReal);
      out.real.value = d;
      return;
    }
    case kValueDate: {
      oldmosa::VDayMonthYear d;
      oldmosa::TextToDate(bytes, &d);
      out.SetKind(kValueDate);
      out.date.value = DateValue{d.day, d.month, d.year};
      return;
    }
    case kValueBoolean: {
      int16_t yes = 0;
      oldmosa::EqualsLanguageTerm214(bytes, &yes);
      out.SetKind(kValueBoolean);
      out.boolean.value = yes != 0 ? 1 : 0;
      return;
    }
    case kValueInteger:
      out.SetKind(kValueInteger);
      out.integer.value = int16_t(uint16_t(uint32_t(oldmosa::TextToLong(bytes)) & 0xFFFF));
      return;
    case kValueLong:
      out.SetKind(kValueLong);
      out.longint.value = oldmosa::TextToLong(bytes);
      return;
    case kValueTime: {
      int32_t seconds = 0;
      oldmosa::TextToTime(bytes, &seconds);
      out.SetKind(kValueTime);
      out.longint.value = seconds;
      return;
    }
    case kValueLong8: {
      int64_t v = 0;
      oldmosa::TextToLong64(bytes, &v);
      out.SetKind(kValueLong8);
      out.long8.value = v;
      return;
    }
    default:
      out.SetKind(kValueUndefined);
      return;
  }
}

// ---- VQuerySettings

VQuerySettings::VQuerySettings() { ClearPointerRecord(fVariable); }

VQuerySettings::VQuerySettings(const VQuerySettings& other)
    : mosa::VObject(),
      fRecordLimit(other.fRecordLimit),
      fLock(other.fLock),
      fInSelection(other.fInSelection),
      fKind(other.fKind),
      fName(other.fName),
      fVariable(other.fVariable),
      fChangeCount(0) {}

void VQuerySettings::SetDestinationCurrentSelection() {
  fKind = kQueryToSelection;
  fName.Clear();
  ++fChangeCount;
}

void VQuerySettings::SetDestinationSet(const mosa::VString& name) {
  fKind = kQueryToNamedSet;
  fName = name;
  ++fChangeCount;
}

void VQuerySettings::SetDestinationNamedSelection(const mosa::VString& name) {
  fKind = kQueryToNamedSelection;
  fName = name;
  ++fChangeCount;
}

void VQuerySettings::SetDestinationVariable(const PointerRecord& variable) {
  fKind = kQueryToVariable;
  fVariable = variable;
  fName.Clear();
  ++fChangeCount;
}

uint8_t VQuerySettings::GetDestination(PointerRecord* variable, mosa::VString* name) const {
  switch (fKind) {
    case kQueryToSelection:
      if (variable != nullptr) ClearPointerRecord(*variable);
      if (name != nullptr) name->Clear();
      break;
    case kQueryToNamedSet:
    case kQueryToNamedSelection:
      if (variable != nullptr) ClearPointerRecord(*variable);
      if (name != nullptr) *name = fName;
      break;
    case kQueryToVariable:
      if (variable != nullptr) *variable = fVariable;
      if (name != nullptr) name->Clear();
      break;
    default:
      break;
  }
  return fKind;
}
