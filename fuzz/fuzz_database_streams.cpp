// Stream forms the storage engine hands back to the database layer, and the stored query lines.
// The first byte chooses the form:
//   0  language expression (the creator registered with the engine): read, written, read again
//   1  'dscv' compact array of values: read, asked for values, written and read again
//   2  'dsvv' array of framework values: the same
//   3  stored query lines: 270-byte lines each followed by its 12-byte path record, loaded
//      (LoadQueryLine), adopted by a VQueryLines, each line resolved and stored again
//   4  selection state (CDBZkBase::ReadSelectionFromStream) over a small engine base
//   5  record state (CDBZkBase::ReadRecordFromStream) over the same base
//   6  state of the remote kind of table context (VDBTableContext_dbzk_Table_remote): 's' and a
//      selection, 'r' and a record, an end byte; read with and without loading the record
// The database (one table, four records) is made once per process in the scratch folder.
#include <cstdint>
#include <cstring>
#include <memory>

#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "core/base/system/StructureServices.h"
#include "database/VZkDatabase.h"
#include "database/engine/VDBLanguageExpression.h"
#include "database/engine/VDBZkArrays.h"
#include "database/queries/VQueryLines.h"
#include "fuzz/FuzzDatabase.h"
#include "fuzz/FuzzSupport.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/LanguageParameterList.h"
#include "language/values/TokenizedCode.h"
#include "language/values/ValueStorage.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VConstPtrStream.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

enum Form : uint8_t { kExpression, kCompact, kValues, kQueryLines, kSelection, kRecord, kRemote, kFormCount };

constexpr size_t kStoredPathSize = sizeof(QueryLinePath);
constexpr size_t kStoredLineAndPath = size_t(kStoredQueryLineSize) + kStoredPathSize;
constexpr int32_t kMaxLines = 64;

zkfuzz::Bytes Written(mosa::VPtrStream& out) {
  const auto* p = static_cast<const uint8_t*>(out.GetDataPtr());
  return zkfuzz::Bytes(p, p + out.GetDataSize());
}

template <class Writer>
zkfuzz::Bytes Write(Writer write) {
  mosa::VPtrStream out;
  out.OpenWriting();
  write(&out);
  out.CloseWriting();
  return Written(out);
}

// ---- The small database: table A (L long, T string), records with L = 10, 20, 30, 40, over a
// structure file of the scratch folder; a process context and the remote kind of table context.

struct Engine {
  zkfuzz::FuzzDatabase* database = nullptr;
  dbmg::CDBZkBase* base = nullptr;
  dbmg::CDBZkTable* table = nullptr;
  dbmg::CDBZkUser* user = nullptr;
  VDBBaseContext_dbzk* process = nullptr;
  dbmg::CDBZkBaseContext* ctx = nullptr;
  VDBTableContext_dbzk_Table_remote* remote = nullptr;
};

// Kept for the whole process; null members when a step failed.
Engine* MakeEngine() {
  auto* engine = new Engine();
  const std::string path = zkfuzz::ScratchFolder() + "/s.ZkB";
  {
    mosa::VRefPtr<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    dbmg::CDBZkBase* base = mgr->CreateBase(path, 0, nullptr, &err);
    if (base == nullptr) return engine;
    if (dbmg::CDBZkTable* t = base->CreateTable(u"A", &err)) {
      if (auto* f = t->AddField(u"L", mosa::VK_LONG, 0, 0, &err)) f->Release();
      if (auto* f = t->AddField(u"T", mosa::VK_STRING, 0, 0, &err)) f->Release();
      t->Release();
    }
    base->CloseBase(true);
    base->Release();
  }
  engine->database = new zkfuzz::FuzzDatabase(path);
  engine->base = engine->database->GetEngineBase();
  if (engine->base == nullptr || !engine->database->BuildTableProxies()) return engine;
  if (engine->base->CreateData(zkfuzz::ScratchFolder() + "/s.ZkD", 0) != mosa::VE_OK) return engine;
  oldmosa::VDBZkTableProxy* proxy = engine->database->GetTableProxy(1);
  if (proxy == nullptr) return engine;
  engine->table = proxy->RetainTable();
  mosa::VRefPtr<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
  engine->user = mgr->NewUser(nullptr);
  engine->process = new VDBBaseContext_dbzk(engine->database, engine->user);
  engine->ctx = engine->process->GetEngineContext();
  if (engine->table == nullptr || engine->ctx == nullptr) return engine;
  for (int32_t i = 1; i <= 4; ++i) {
    dbmg::VError err = mosa::VE_OK;
    dbmg::CDBZkRecord* r = engine->table->NewRecord(engine->ctx, &err);
    if (r == nullptr) return engine;
    if (auto* v = dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(1, true))) v->FromLong(10 * i);
    r->Save(&err);
    r->Release();
  }
  engine->remote = new VDBTableContext_dbzk_Table_remote(engine->process, proxy);
  return engine;
}

Engine& TheEngine() {
  static Engine* engine = MakeEngine();
  return *engine;
}

// ---- Seeds

TokenizedCode SampleCode() {
  TokenizedCode code = NewTokenizedCode();
  TokenItem item = TokenItem::Make(kTokenLocalVariable);
  item.SetName("counter", 7);
  AppendTokenItem(code, item);
  AppendTokenItem(code, TokenItem::Make(kTokenAssign));
  item = TokenItem::Make(kTokenField);
  item.SetField(1, 1);
  AppendTokenItem(code, item);
  AppendTokenItem(code, TokenItem::Make(kTokenEnd));
  return code;
}

zkfuzz::Bytes ExpressionSeed() {
  auto* e = new VDBLanguageExpression(mosa::VString("base"), SampleCode());
  VLanguageParameterList list(3);  // the result and two parameters
  InitValueCell(kValueLong, 0, *list.GetCell(1));
  list.GetCell(1)->longint.value = 5;
  InitValueCell(kValueReal, 0, *list.GetCell(2));
  list.GetCell(2)->real.value = 2.5;
  e->GetParameters().Swap(list);
  zkfuzz::Bytes b = Write([e](mosa::VStream* s) { e->WriteToStream(s); });
  e->Release();
  return b;
}

struct ArrayCell {
  ValueCell cell;
  explicit ArrayCell(uint8_t kind) { NewArrayValue(cell, kind, 0, 0); }
  ~ArrayCell() { ClearValueCell(cell); }
};

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  auto add = [&seeds](const std::string& name, uint8_t form, const zkfuzz::Bytes& body) {
    zkfuzz::Bytes b{form};
    b.insert(b.end(), body.begin(), body.end());
    seeds.push_back({name, b});
  };
  add("expression", kExpression, ExpressionSeed());

  // Arrays of each kind, in both stream forms.
  struct Sample {
    const char* name;
    uint8_t arrayKind, fieldKind;
  } samples[] = {
      {"reals", kValueRealArray, mosa::VK_REAL},       {"words", kValueIntegerArray, mosa::VK_WORD},
      {"longs", kValueLongArray, mosa::VK_LONG},       {"durations", kValueLongArray, mosa::VK_DURATION},
      {"dates", kValueDateArray, mosa::VK_TIME},       {"booleans", kValueBooleanArray, mosa::VK_BOOLEAN},
      {"long8s", kValueLong8Array, mosa::VK_LONG8},    {"texts", kValueUnicodeArray, mosa::VK_STRING},
  };
  for (const Sample& s : samples) {
    ArrayCell a(s.arrayKind);
    for (int32_t i = 3; i >= 1; --i) {
      switch (s.arrayKind) {
        case kValueRealArray: AppendRealToArrayValue(a.cell, i * 1.5); break;
        case kValueIntegerArray: AppendLongToArrayValue(a.cell, int16_t(i * 7)); break;
        case kValueLongArray: AppendInt32ToArrayValue(a.cell, i * 70000); break;
        case kValueDateArray: AppendDateToArrayValue(a.cell, DateValue{int16_t(i), 3, 2020}); break;
        case kValueBooleanArray: AppendBooleanToArrayValue(a.cell, i % 2 != 0); break;
        case kValueLong8Array: AppendLong8ToArrayValue(a.cell, int64_t(i) << 40); break;
        default: AppendVStringToArrayValue(a.cell, mosa::VString(i == 2 ? "ab@" : "text")); break;
      }
    }
    auto* cv = new VDBZkDataSourceArray_cv(a.cell, s.fieldKind);
    add(std::string("dscv-") + s.name, kCompact, Write([cv](mosa::VStream* st) { cv->WriteToStream(st); }));
    cv->Release();
    auto* vv = new VDBZkDataSourceArray_vvalue(a.cell, s.fieldKind);
    add(std::string("dsvv-") + s.name, kValues, Write([vv](mosa::VStream* st) { vv->WriteToStream(st); }));
    vv->Release();
  }

  // Query lines of inline values, one through a subtable path.
  VQueryLines lines;
  ValueCell v;
  v.SetKind(kValueLong);
  v.longint.value = 42;
  lines.AddLine(1, 1, kQueryOpEqual, kQueryConjNone, v);
  ValueCell s;
  s.SetKind(kValueString);
  s.str.chars[0] = 3;
  std::memcpy(s.str.chars + 1, "xyz", 3);
  lines.AddLine(1, 2, kQueryOpContains, kQueryConjAnd, s);
  ValueCell r;
  r.SetKind(kValueReal);
  r.real.value = 0.5;
  const int16_t hops[5] = {3, 1, 0, 0, 0};
  lines.AddLineWithPath(1, 4, kQueryOpLess, kQueryConjOr, r, 2, hops);
  zkfuzz::Bytes stored;
  for (int32_t n = 1; n <= lines.GetCount(); ++n) {
    uint8_t line[kStoredQueryLineSize];
    StoreQueryLine(*lines.Line(n), line);
    stored.insert(stored.end(), line, line + kStoredQueryLineSize);
    const auto* path = reinterpret_cast<const uint8_t*>(lines.Path(n));
    stored.insert(stored.end(), path, path + kStoredPathSize);
  }
  add("query-lines", kQueryLines, stored);

  // Table states: a selection of the four records, a record.
  zkfuzz::Bytes selection;
  int64_t count = 4;
  selection.insert(selection.end(), reinterpret_cast<uint8_t*>(&count), reinterpret_cast<uint8_t*>(&count) + 8);
  for (int32_t n : {2, 0, 3, 1})
    selection.insert(selection.end(), reinterpret_cast<uint8_t*>(&n), reinterpret_cast<uint8_t*>(&n) + 4);
  add("selection", kSelection, selection);
  int32_t number = 2;
  zkfuzz::Bytes state{'s'};
  state.insert(state.end(), selection.begin(), selection.end());
  state.push_back('r');
  state.insert(state.end(), reinterpret_cast<uint8_t*>(&number), reinterpret_cast<uint8_t*>(&number) + 4);
  state.push_back(0);
  add("remote-state", kRemote, state);
  zkfuzz::Bytes recordOnly{'r'};
  recordOnly.insert(recordOnly.end(), reinterpret_cast<uint8_t*>(&number), reinterpret_cast<uint8_t*>(&number) + 4);
  recordOnly.push_back(0);
  add("remote-record", kRemote, recordOnly);
  add("record", kRecord, zkfuzz::Bytes(reinterpret_cast<uint8_t*>(&number), reinterpret_cast<uint8_t*>(&number) + 4));
  return seeds;
}

// ---- Drivers

void FuzzExpression(mosa::VStream& in) {
  mosa::VRefPtr<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
  dbmg::VError err = mosa::VE_OK;
  auto* e = static_cast<VDBLanguageExpression*>(mgr->ReadLanguageExpression(&in, &err));
  if (e == nullptr) return;
  if (err != mosa::VE_OK) __builtin_trap();
  // What was read writes back to a stream that reads again.
  mosa::VPtrStream out;
  out.OpenWriting();
  const mosa::VError written = e->WriteToStream(&out);
  out.CloseWriting();
  e->Release();
  if (written != mosa::VE_OK) return;
  zkfuzz::Bytes bytes = Written(out);
  mosa::VConstPtrStream again(bytes.data(), int64_t(bytes.size()));
  again.OpenReading();
  auto* back = mgr->ReadLanguageExpression(&again, &err);
  if (back == nullptr) __builtin_trap();
  back->Release();
  again.CloseReading();
}

void AskArray(dbmg::DBZkArrayOfValues* a) {
  dbmg::DBZkCompareOptions options;
  options.epsilon = 0.001;
  mosa::VLong l(70000);
  mosa::VLong8 l8(int64_t(1) << 40);
  mosa::VReal real(1.5);
  mosa::VString text("text");
  mosa::VBoolean b(true);
  mosa::VTime t;
  const mosa::VValue* keys[] = {&l, &l8, &real, &text, &b, &t};
  for (const mosa::VValue* k : keys) a->ContainsValue(k, options);
  // A raw value in the largest form of any kind; as a text, three units.
  alignas(8) uint8_t raw[16] = {};
  const int32_t length = 3;
  std::memcpy(raw, &length, 4);
  a->ContainsRawValue(raw, options);
  a->CanUseIndexForAll(nullptr);
  a->GetCount();
  a->GetDataPointer();
}

void FuzzArray(mosa::VStream& in, mosa::OsType signature) {
  mosa::VRefPtr<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
  dbmg::VError err = mosa::VE_OK;
  dbmg::DBZkArrayOfValues* a = mgr->ReadArrayOfValues(signature, &in, &err);
  if (a == nullptr) return;
  if (a->GetSignature() != signature) __builtin_trap();
  AskArray(a);
  if (auto* cv = dynamic_cast<VDBZkDataSourceArray_cv*>(a))
    for (int32_t i = -1; i <= 2; ++i) cv->GetText(i);
  // Written and read again, it writes the same bytes.
  zkfuzz::Bytes first = Write([a](mosa::VStream* s) { a->WriteToStream(s); });
  a->Release();
  mosa::VConstPtrStream again(first.data(), int64_t(first.size()));
  again.OpenReading();
  dbmg::DBZkArrayOfValues* back = mgr->ReadArrayOfValues(signature, &again, &err);
  again.CloseReading();
  if (back == nullptr) __builtin_trap();
  zkfuzz::Bytes second = Write([back](mosa::VStream* s) { back->WriteToStream(s); });
  back->Release();
  if (first != second) __builtin_trap();
}

void FuzzQueryLines(const uint8_t* data, size_t size) {
  int32_t count = int32_t(size / kStoredLineAndPath);
  if (count > kMaxLines) count = kMaxLines;
  if (count == 0) return;
  Handle lines = NewHandleClear(Size(count) * Size(sizeof(QueryLineRecord)));
  Handle paths = NewHandleClear(Size(count) * Size(kStoredPathSize));
  if (lines == nullptr || paths == nullptr) {
    if (lines != nullptr) DisposeHandle(lines);
    if (paths != nullptr) DisposeHandle(paths);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* at = data + size_t(i) * kStoredLineAndPath;
    LoadQueryLine(at, reinterpret_cast<QueryLineRecord*>(*lines)[i]);
    std::memcpy(*paths + size_t(i) * kStoredPathSize, at + kStoredQueryLineSize, kStoredPathSize);
  }
  VQueryLines query;
  query.AdoptLines(count, lines, paths);
  for (int32_t n = 0; n <= count + 1; ++n) {
    oldmosa::VDBZkTableProxy* proxy = nullptr;
    int16_t field = 0;
    uint8_t op = 0, conjunction = 0;
    mosa::VValueSingle* value = nullptr;
    query.GetLine(n, TheEngine().table, &proxy, &field, &op, &conjunction, &value);
    delete value;
    if (const QueryLineRecord* line = query.Line(n)) {
      uint8_t stored[kStoredQueryLineSize];
      StoreQueryLine(*line, stored);
      QueryLineRecord back;
      LoadQueryLine(stored, back);
      ClearValueCell(back.value);
    }
  }
}

void FuzzTableState(mosa::VStream& in, bool record) {
  Engine& engine = TheEngine();
  if (engine.ctx == nullptr) __builtin_trap();  // the set-up failed
  dbmg::VError err = mosa::VE_OK;
  if (record) {
    dbmg::CDBZkRecord* r = engine.base->ReadRecordFromStream(&in, engine.ctx, engine.table, &err);
    if (r == nullptr) return;
    if (auto* v = dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(1, false))) v->GetLong();
    r->Release();
    return;
  }
  dbmg::CDBZkSelection* s = engine.base->ReadSelectionFromStream(&in, engine.ctx, engine.table, &err);
  if (s == nullptr) return;
  for (int64_t i = 0; i < s->Count() && i < 1024; ++i) s->GetRecordNumberAt(i);
  s->Release();
}

// The state read twice: loading the record (at a position), then without loading.
void FuzzRemoteState(const uint8_t* data, size_t size) {
  Engine& engine = TheEngine();
  if (engine.remote == nullptr) __builtin_trap();  // the set-up failed
  for (bool load : {true, false}) {
    mosa::VConstPtrStream in(data, int64_t(size));
    if (in.OpenReading() != mosa::VE_OK) return;
    engine.remote->ReadFromStream(&in, load, load ? 1 : -1);
    in.CloseReading();
    const int32_t count = engine.remote->CountRecordsInSelection();
    engine.remote->GetCurrentRecordNumber();
    engine.remote->GetSelectedRecordIndex();
    if (count > 0) engine.remote->GotoSelectedRecord(count - 1, 0);
  }
  engine.remote->UnloadRecord(false);
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterEngineCreators(), true);
  (void)registered;
  const uint8_t form = zkfuzz::Selector(data, size) % kFormCount;
  mosa::StErrorContextInstaller errors(false);
  if (form == kRemote) {
    FuzzRemoteState(data, size);
    return 0;
  }
  if (form == kQueryLines) {
    FuzzQueryLines(data, size);
    return 0;
  }
  mosa::VConstPtrStream in(data, int64_t(size));
  if (in.OpenReading() != mosa::VE_OK) return 0;
  switch (form) {
    case kExpression: FuzzExpression(in); break;
    case kCompact: FuzzArray(in, kCompactArraySignature); break;
    case kValues: FuzzArray(in, kValueArraySignature); break;
    case kSelection: FuzzTableState(in, false); break;
    case kRecord: FuzzTableState(in, true); break;
    default: break;
  }
  in.CloseReading();
  return 0;
}
