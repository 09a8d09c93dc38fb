// The call-back services over a small database: handles, records, fields, queries and sets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/text-conversion/ValueToText.h"
#include "database/DatabaseServices.h"
#include "database/queries/VQueryLines.h"
#include "database/sets/NamedSetOperations.h"
#include "database/tests/EngineTestSupport.h"
#include "language/values/ArrayElements.h"
#include "language/values/PointerRecord.h"
#include "language/values/ExecutionBlock.h"
#include "language/values/TextCharacters.h"
#include "language/values/TokenizedCode.h"
#include "language/values/ValueStorage.h"
#include "language/values/VariableTables.h"
#include "platform/mac/memory/MacMemory.h"
#include "plugins/host/PluginValueCollector.h"
#include "plugins/host/services/PluginServices.h"

namespace {

using dbtest::Ref;

constexpr int16_t kTable = 1;
constexpr int16_t kFieldId = 1, kFieldName = 2, kFieldMemo = 3, kFieldData = 4, kFieldNote = 5;

void SetName(uint8_t* target, const std::string& text) {
  target[0] = uint8_t(text.size());
  std::memcpy(target + 1, text.data(), text.size());
}

TEST(PluginMemoryHandleTest, SubCodes) {
  InstallPluginServices();
  PluginCallBlock block;
  PluginCallbackCall call;
  call.block = &block;
  call.selector = 434;
  auto run = [&](int32_t subCode, intptr_t param2) {
    block.param1 = subCode;
    block.param2 = param2;
    block.error = 0;
    PluginCallbackSwitch(call);
  };
  run(9, 12);
  Handle h = reinterpret_cast<Handle>(block.handle);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 12);
  EXPECT_EQ((*h)[11], 0);
  run(3, 40);
  EXPECT_EQ(block.error, 0);
  run(4, 0);
  EXPECT_EQ(block.param2, 40);
  run(5, 0);
  EXPECT_EQ(block.param3, reinterpret_cast<intptr_t>(*h));
  run(7, 0);
  EXPECT_EQ(block.param2, int8_t(0x80));  // locked
  run(6, 0);
  run(7, 0);
  EXPECT_EQ(block.param2, 0);
  run(10, 77);  // unknown: nothing
  EXPECT_EQ(block.param2, 77);
  EXPECT_EQ(reinterpret_cast<Handle>(block.handle), h);
  const int64_t live = MacMemoryLiveHandles();
  run(2, 0);
  EXPECT_EQ(MacMemoryLiveHandles(), live - 1);
  block.handle = 0;
  block.param3 = 99;
  run(5, 0);  // a null handle locks to address 0
  EXPECT_EQ(block.param3, 0);
  EXPECT_EQ(block.error, 0);

  // A text into a new handle and back (424, text form).
  char text[] = "abc";
  PluginCallBlock convert;
  convert.param1 = 5;
  convert.param3 = reinterpret_cast<intptr_t>(text);
  convert.param4 = 3;
  PluginCallbackCall call424{&convert, 424, 0, nullptr};
  PluginCallbackSwitch(call424);
  Handle t = reinterpret_cast<Handle>(convert.handle);
  ASSERT_NE(t, nullptr);
  char back[4] = {};
  convert.param1 = 4;
  convert.param3 = reinterpret_cast<intptr_t>(back);
  convert.param4 = 0;
  PluginCallbackSwitch(call424);
  EXPECT_EQ(convert.param4, 3);
  EXPECT_STREQ(back, "abc");
  DisposeHandle(t);
}

class PluginServicesTest : public dbtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    oldmosa::InstallDatabaseServices();
    InstallPluginServices();
    fBlock = std::make_unique<calcblock>(lang_, nullptr, 0, nullptr);
  }
  void TearDown() override {
    fBlock.reset();
    oldmosa::UninstallDatabaseServices();
    EngineTest::TearDown();
  }
  void BuildStructure(dbmg::CDBZkBase* base) override {
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkTable> a(base->CreateTable(u"A", &err));
    Ref<dbmg::CDBZkField>(a->AddField(u"Id", mosa::VK_LONG, 0, dbmg::kFieldIndexed, &err));
    Ref<dbmg::CDBZkField>(a->AddField(u"Name", mosa::VK_STRING, 80, 0, &err));
    Ref<dbmg::CDBZkField>(a->AddField(u"Memo", mosa::VK_TEXT, 0, 0, &err));
    Ref<dbmg::CDBZkField>(a->AddField(u"Data", mosa::VK_BLOB, 0, 0, &err));
    Ref<dbmg::CDBZkField>(a->AddField(u"Note", mosa::VK_TEXT, 0, 0, &err));
  }
  // Runs a selector of the older table on the block, for the test's calling method.
  void Call(uint16_t selector, PluginCallBlock& block) {
    block.error = 0;
    PluginCallbackCall call{&block, selector, 1, fBlock.get()};
    PluginCallbackSwitch(call);
  }
  PluginCallBlock TableBlock(int16_t field = 0, int16_t table = kTable) {
    PluginCallBlock block;
    block.tableNumber = table;
    block.fieldNumber = field;
    return block;
  }
  void AddRecord(int32_t id, const std::string& name) {
    PluginCallBlock b = TableBlock();
    Call(1, b);
    ASSERT_EQ(b.error, 0);
    b = TableBlock(kFieldId);
    b.longValue = id;
    Call(18, b);
    ASSERT_EQ(b.error, 0);
    b = TableBlock(kFieldName);
    SetName(b.string, name);
    Call(18, b);
    ASSERT_EQ(b.error, 0);
    b = TableBlock();
    Call(2, b);
    ASSERT_EQ(b.error, 0);
  }
  int32_t Count() {
    PluginCallBlock b = TableBlock();
    Call(6, b);
    return int32_t(b.param1);
  }
  std::unique_ptr<calcblock> fBlock;
};

TEST_F(PluginServicesTest, RecordsMoveThroughTheSelection) {
  AddRecord(1, "one");
  AddRecord(2, "two");
  AddRecord(3, "three");
  VDBTableContext* t = Context();
  t->SelectAllRecords(0);
  ASSERT_EQ(Count(), 3);
  struct Case {
    int32_t position;
    int16_t error;
    int32_t id;  // read after the move; 0: not read
  };
  for (const Case& c : {Case{3, 4002, 0}, Case{-1, 4002, 0}, Case{0, 0, 1}, Case{2, 0, 3}}) {
    PluginCallBlock b = TableBlock();
    b.recordNumber = c.position;
    Call(5, b);
    EXPECT_EQ(b.error, c.error) << c.position;
    if (c.id == 0) continue;
    b = TableBlock(kFieldId);
    Call(17, b);
    EXPECT_EQ(b.longValue, c.id) << c.position;
    EXPECT_EQ(b.param1, kValueLong);
  }
  PluginCallBlock b = TableBlock(0, 99);
  Call(3, b);
  EXPECT_EQ(b.error, 4001);

  // Read-only only for 1.
  for (intptr_t p : {intptr_t(1), intptr_t(0), intptr_t(2), intptr_t(1), intptr_t(-5)}) {
    b = TableBlock();
    b.param1 = p;
    Call(41, b);
    EXPECT_EQ(t->IsReadOnly(), p == 1) << p;
  }

  // Relate one and many without a current record: nothing.
  t->UnloadRecord(false);
  ASSERT_FALSE(t->HasCurrentRecord());
  for (uint16_t selector : {uint16_t(43), uint16_t(44)}) {
    b = TableBlock();
    Call(selector, b);
    EXPECT_EQ(b.error, 0);
    EXPECT_FALSE(t->HasCurrentRecord());
  }
  b = TableBlock(kFieldId);
  Call(17, b);
  EXPECT_EQ(b.error, 4004);
}

TEST_F(PluginServicesTest, TextAndBlobFieldsGoThroughHandles) {
  AddRecord(1, "one");
  Context()->SelectAllRecords(0);
  PluginCallBlock b = TableBlock();
  b.recordNumber = 0;
  Call(5, b);
  ASSERT_EQ(b.error, 0);

  // A 40,000-byte text written comes back shortened to 32,000 bytes and stays the plug-in's.
  Handle big = NewHandle(40000);
  std::memset(*big, 'x', 40000);
  b = TableBlock(kFieldMemo);
  b.textHandle = reinterpret_cast<intptr_t>(big);
  Call(18, b);
  EXPECT_EQ(b.error, 0);
  EXPECT_EQ(GetHandleSize(big), 32000);
  DisposeHandle(big);

  // Two text reads: the second disposes of the first handle; above 32,000 bytes the length is -1.
  Handle note = NewHandle(5);
  std::memcpy(*note, "hello", 5);
  b = TableBlock(kFieldNote);
  b.textHandle = reinterpret_cast<intptr_t>(note);
  Call(18, b);
  DisposeHandle(note);
  const int64_t live = MacMemoryLiveHandles();
  b = TableBlock(kFieldMemo);
  Call(17, b);
  EXPECT_EQ(b.textLength, 32000);
  EXPECT_EQ(b.param1, kValueText);
  ASSERT_NE(b.textHandle, 0);
  EXPECT_EQ(MacMemoryLiveHandles(), live + 1);
  b = TableBlock(kFieldNote);
  Call(17, b);
  EXPECT_EQ(b.textLength, 5);
  EXPECT_EQ(std::string(*reinterpret_cast<Handle>(b.textHandle), 5), "hello");
  EXPECT_EQ(MacMemoryLiveHandles(), live + 1);  // the first one gone

  // A BLOB write takes the handle; reading it back above 32,000 bytes gives -1.
  Handle data = NewHandle(33000);
  std::memset(*data, 7, 33000);
  const int64_t before = MacMemoryLiveHandles();
  b = TableBlock(kFieldData);
  b.textHandle = reinterpret_cast<intptr_t>(data);
  Call(18, b);
  EXPECT_EQ(b.error, 0);
  EXPECT_EQ(MacMemoryLiveHandles(), before - 1);
  b = TableBlock(kFieldData);
  Call(17, b);
  EXPECT_EQ(b.textLength, -1);
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(b.textHandle)), 33000);
  // The host's own last handle written back: taken once, never disposed of twice.
  Handle last = reinterpret_cast<Handle>(b.textHandle);
  ASSERT_EQ(last, PluginLastFieldHandle());
  b = TableBlock(kFieldData);
  b.textHandle = reinterpret_cast<intptr_t>(last);
  Call(18, b);
  EXPECT_EQ(PluginLastFieldHandle(), nullptr);
  b = TableBlock(kFieldMemo);
  Call(17, b);  // disposes of nothing twice
  EXPECT_EQ(b.error, 0);

  b = TableBlock(9);
  Call(17, b);
  EXPECT_EQ(b.error, 4003);
}

TEST_F(PluginServicesTest, QueriesWithLinesAndWithoutDialog) {
  AddRecord(1, "Ada");
  AddRecord(2, "Bob");
  AddRecord(3, "Bob");
  VDBTableContext* t = Context();
  t->SelectAllRecords(0);
  struct {
    PluginCallBlock block;
    uint8_t line[kPluginCallLineSize];
  } query{};
  query.block.tableNumber = kTable;
  query.block.lineCount = 1;
  const int16_t field = kFieldName;
  std::memcpy(query.line + 2, &field, sizeof field);  // table 0: the block's
  query.line[6] = kQueryOpEqual;
  SetName(query.line + 8, "Bob");
  Call(14, query.block);
  EXPECT_EQ(query.block.error, 0);
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(lang_->GetOKVariable());

  // No lines: the dialog would ask; with none the query is cancelled.
  query.block.lineCount = 0;
  Call(14, query.block);
  EXPECT_EQ(Count(), 2);
  EXPECT_FALSE(lang_->GetOKVariable());

  // Adding to a set without a current record reports 0 and adds nothing.
  t->UnloadRecord(false);
  PluginCallBlock b = TableBlock();
  SetName(b.name, "s");
  Call(75, b);  // an empty set
  ASSERT_EQ(b.error, 0);
  Call(74, b);
  EXPECT_EQ(b.error, 0);
  int32_t count = -1;
  EXPECT_EQ(CountRecordsInNamedSet(lang_, mosa::VString("s"), &count), 0);
  EXPECT_EQ(count, 0);
  b.recordNumber = 0;
  Call(5, b);
  Call(74, b);
  EXPECT_EQ(CountRecordsInNamedSet(lang_, mosa::VString("s"), &count), 0);
  EXPECT_EQ(count, 1);
}

// ---- Variables

PluginCV_GarbageCollector* gTestProcessCollector = nullptr;
PluginCV_GarbageCollector* TestProcessCollector() { return gTestProcessCollector; }

class PluginVariableServicesTest : public PluginServicesTest {
 protected:
  void SetUp() override {
    PluginServicesTest::SetUp();
    gTestProcessCollector = &fCollector;
    SetPluginProcessCollectorProvider(&TestProcessCollector);
  }
  void TearDown() override {
    fCollector.Collect(true);
    SetPluginProcessCollectorProvider(nullptr);
    gTestProcessCollector = nullptr;
    PluginServicesTest::TearDown();
  }
  void StoreText(const char* name, const std::string& text) {
    ValueCell cell;
    cell.SetKind(kValueText);
    cell.text.length = int16_t(text.size());
    cell.text.handle = NewHandle(Size(text.size()));
    std::memcpy(*cell.text.handle, text.data(), text.size());
    uint8_t pname[32];
    SetName(pname, name);
    ASSERT_EQ(lang_->StoreVariable(kScopeProcess, pname, 0, &cell, kStoreHandOver, nullptr, nullptr), 0);
  }
  void StoreLongs(const char* name, const std::vector<int32_t>& values) {
    ValueCell cell;
    InitValueCell(kValueLongArray, 0, cell);
    for (int32_t v : values) {
      ValueCell element;
      InitValueCell(kValueLong, 0, element);
      element.longint.value = v;
      ASSERT_EQ(AppendValueCellToArray(cell, element), 0);
    }
    uint8_t pname[32];
    SetName(pname, name);
    ASSERT_EQ(lang_->StoreVariable(kScopeProcess, pname, 0, &cell, kStoreHandOver, nullptr, nullptr), 0);
  }
  std::vector<int32_t> Longs(const char* name) {
    uint8_t pname[32];
    SetName(pname, name);
    ValueCell view;  // the variable's own storage: read only
    std::vector<int32_t> out;
    if (!lang_->LookupVariable(kScopeProcess, pname, 0, &view, nullptr, nullptr, nullptr)) return out;
    for (int32_t i = 1; i <= view.array.count; ++i) out.push_back(reinterpret_cast<int32_t*>(*view.array.block)[i]);
    return out;
  }
  std::string Text(const char* name) {
    uint8_t pname[32];
    SetName(pname, name);
    ValueCell view;
    mosa::VString text;
    if (!lang_->LookupVariable(kScopeProcess, pname, 0, &view, nullptr, nullptr, nullptr)) return "?";
    if (!GetValueCellText(view, text)) return "?";
    std::string bytes;
    text.ToBlock(bytes, mosa::VTC_SystemCharSet);
    return bytes;
  }
  // Runs a variable selector through the newer switch with a UTF-16 name.
  void CallEx(uint16_t selector, PluginCallBlockEx& block, const char* name, ValueCell* cell) {
    size_t n = std::strlen(name);
    for (size_t i = 0; i <= n; ++i) block.uName[i] = PA_Unichar(name[i]);
    block.oldBlock.handle = reinterpret_cast<intptr_t>(cell);
    PluginCallbackCall call{&block, selector, 1, fBlock.get()};
    PluginCallbackSwitchEx(call);
  }
  PluginCV_GarbageCollector fCollector;
};

TEST_F(PluginVariableServicesTest, WritingBackTheValueReadLeavesTheCollector) {
  StoreText("vText", "hello");
  PluginCallBlockEx block;
  ValueCell cell;
  CallEx(19, block, "vText", &cell);
  ASSERT_EQ(cell.Kind(), kValueUnicode);  // converted for the newer API and kept by the collector
  EXPECT_EQ(fCollector.CountEntries(), 1);
  ValueCell again;
  CallEx(19, block, "vText", &again);  // unchanged variable: the same storage
  EXPECT_TRUE(IsSameValueStorage(cell, again));
  EXPECT_EQ(fCollector.CountEntries(), 1);

  // Written back: the variable takes it over, the collector forgets it, and a collection later
  // frees nothing the variable holds (ASan would catch it).
  for (uint8_t clearOld : {0, 1}) {
    block.oldBlock.clearOldValue = clearOld;
    CallEx(20, block, "vText", &cell);
    EXPECT_EQ(fCollector.CountEntries(), 0);
    fCollector.Collect(true);
    EXPECT_EQ(Text("vText"), "hello");
    CallEx(19, block, "vText", &cell);
  }
  fCollector.Collect(true);

  // Once the variable changed, a read gives new storage with the new text.
  CallEx(19, block, "vText", &cell);
  StoreText("vText", "bye");
  CallEx(19, block, "vText", &again);
  EXPECT_FALSE(IsSameValueStorage(cell, again));
  mosa::VString read;
  ASSERT_TRUE(GetValueCellText(again, read));
  EXPECT_TRUE(read.EqualToUSASCIICString("bye"));
  EXPECT_EQ(fCollector.CountEntries(), 1);

  // An unknown variable reads as undefined.
  CallEx(19, block, "vMissing", &cell);
  EXPECT_EQ(cell.Kind(), kValueUndefined);
}

TEST_F(PluginVariableServicesTest, WritesKeepTheOldValueUntilAssigned) {
  // Older API, classic texts: the plug-in shares the variable's storage and writes it back.
  StoreText("vOld", "first");
  PluginCallBlock block;
  SetName(block.name, "vOld");
  ValueCell cell;
  block.handle = reinterpret_cast<intptr_t>(&cell);
  for (uint8_t clearOld : {0, 1}) {
    Call(19, block);
    ASSERT_EQ(cell.Kind(), kValueText);
    EXPECT_EQ(fCollector.CountEntries(), 0);
    block.clearOldValue = clearOld;
    Call(20, block);  // the very value read: never freed before the assignment takes it
    EXPECT_EQ(Text("vOld"), "first");
  }
  // A new value replaces the old one (old storage freed once, by the assignment).
  ValueCell fresh;
  InitValueCell(kValueLong, 0, fresh);
  fresh.longint.value = 7;
  block.handle = reinterpret_cast<intptr_t>(&fresh);
  block.clearOldValue = 0;
  Call(20, block);
  Call(19, block);
  EXPECT_EQ(fresh.Kind(), kValueLong);
  EXPECT_EQ(fresh.longint.value, 7);
  // Interprocess scope is its own.
  Call(125, block);
  EXPECT_EQ(fresh.Kind(), kValueUndefined);
}

struct SortBlock {
  alignas(8) PluginCallBlock block;
  uint8_t lines[6][kPluginCallLineSize] = {};
};

void SetSortLine(SortBlock& s, int32_t i, const char* name, uint8_t order, Handle index = nullptr) {
  uint8_t* line = PluginCallLine(&s.block, i);
  std::memset(line, 0, kPluginCallLineSize);
  const int16_t scope = index != nullptr ? int16_t(-1) : int16_t(kScopeProcess);
  std::memcpy(line + 2, &scope, sizeof scope);
  line[6] = order;
  if (index != nullptr) std::memcpy(line + 8, &index, sizeof index);
  else SetName(line + 8, name);
}

TEST_F(PluginVariableServicesTest, SortsArraysTogether) {
  StoreLongs("aKey", {3, 1, 2});
  StoreLongs("aOther", {30, 10, 20});
  StoreText("vNotArray", "x");
  SortBlock s;
  s.block.lineCount = 3;
  SetSortLine(s, 0, "aKey", 5);
  SetSortLine(s, 1, "aOther", 0);
  SetSortLine(s, 2, "vNotArray", 0);
  Call(518, s.block);
  EXPECT_EQ(s.block.error, 52);  // refused: nothing moved
  EXPECT_EQ(Longs("aKey"), (std::vector<int32_t>{3, 1, 2}));
  EXPECT_EQ(Longs("aOther"), (std::vector<int32_t>{30, 10, 20}));

  // No criterion: the order stays.
  s.block.lineCount = 2;
  SetSortLine(s, 0, "aKey", 0);
  Call(518, s.block);
  EXPECT_EQ(s.block.error, 0);
  EXPECT_EQ(Longs("aKey"), (std::vector<int32_t>{3, 1, 2}));

  // Ascending by the first, the second follows, an index line receives the permutation.
  Handle index = NewHandle(0);
  s.block.lineCount = 3;
  SetSortLine(s, 0, "aKey", 5);
  SetSortLine(s, 2, nullptr, 0, index);
  Call(518, s.block);
  EXPECT_EQ(s.block.error, 0);
  EXPECT_EQ(Longs("aKey"), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Longs("aOther"), (std::vector<int32_t>{10, 20, 30}));
  ASSERT_EQ(GetHandleSize(index), Size(4 * sizeof(int32_t)));
  const auto* permutation = reinterpret_cast<const int32_t*>(*index);
  EXPECT_EQ(std::vector<int32_t>(permutation + 1, permutation + 4), (std::vector<int32_t>{2, 3, 1}));

  // Descending; an index line before any criterion is refused.
  s.block.lineCount = 2;
  SetSortLine(s, 0, "aKey", 1);
  Call(553, s.block);
  EXPECT_EQ(Longs("aKey"), (std::vector<int32_t>{3, 2, 1}));
  SetSortLine(s, 0, nullptr, 0, index);
  SetSortLine(s, 1, "aKey", 5);
  Call(518, s.block);
  EXPECT_EQ(s.block.error, 52);
  DisposeHandle(index);
}

TEST_F(PluginVariableServicesTest, ClearVariableLeavesCollectedValues) {
  StoreText("vText", "held");
  PluginCallBlockEx ex;
  ValueCell held;
  CallEx(19, ex, "vText", &held);
  ASSERT_EQ(fCollector.CountEntries(), 1);
  PluginCallBlock block;
  block.param1 = reinterpret_cast<intptr_t>(&held);
  Call(410, block);  // the collector's: left for it to free
  EXPECT_EQ(fCollector.CountEntries(), 1);
  ValueCell own;
  own.SetKind(kValueText);
  own.text.handle = NewHandle(4);
  const int64_t live = MacMemoryLiveHandles();
  block.param1 = reinterpret_cast<intptr_t>(&own);
  Call(410, block);
  EXPECT_EQ(MacMemoryLiveHandles(), live - 1);
}

TEST_F(PluginVariableServicesTest, CopiesAndPointersGiveIndependentValues) {
  StoreText("vText", "abc");
  StoreLongs("aList", {4, 5});
  // A copy for the newer API: Unicode, owned by the plug-in, the collector not involved.
  PluginCallBlockEx ex;
  ValueCell copy;
  CallEx(677, ex, "vText", &copy);
  EXPECT_EQ(ex.oldBlock.error, 0);
  ASSERT_EQ(copy.Kind(), kValueUnicode);
  EXPECT_EQ(fCollector.CountEntries(), 0);
  ClearValueCell(copy);
  CallEx(677, ex, "aList", &copy);  // nothing to convert: a deep copy
  ASSERT_EQ(copy.Kind(), kValueLongArray);
  {
    uint8_t listName[32];
    SetName(listName, "aList");
    ValueCell view;
    ASSERT_TRUE(lang_->LookupVariable(kScopeProcess, listName, 0, &view, nullptr, nullptr, nullptr));
    EXPECT_FALSE(IsSameValueStorage(copy, view));
  }
  ClearValueCell(copy);
  EXPECT_EQ(Longs("aList"), (std::vector<int32_t>{4, 5}));
  ex.oldBlock.flagA = 1;  // interprocess: none of that name
  CallEx(677, ex, "aList", &copy);
  EXPECT_EQ(copy.Kind(), kValueUndefined);

  // Through a pointer: read a copy, write it back changed, ask the kind and size.
  PointerRecord pointer;
  std::memset(pointer.bytes, 0, sizeof pointer.bytes);
  pointer.SetPointerKind(1);
  pointer.SetScope(kScopeProcess);
  uint8_t pname[32];
  SetName(pname, "aList");
  pointer.SetName(pname);
  pointer.SetElementIndex(-1);
  PluginCallBlock block;
  ValueCell cell;
  block.handle = reinterpret_cast<intptr_t>(&cell);
  block.param1 = reinterpret_cast<intptr_t>(&pointer);
  Call(585, block);
  ASSERT_EQ(block.error, 0);
  ASSERT_EQ(cell.Kind(), kValueLongArray);
  reinterpret_cast<int32_t*>(*cell.array.block)[1] = 40;
  EXPECT_EQ(Longs("aList"), (std::vector<int32_t>{4, 5}));  // the plug-in's own copy
  Call(586, block);  // handed over
  EXPECT_EQ(block.error, 0);
  EXPECT_EQ(Longs("aList"), (std::vector<int32_t>{40, 5}));
  Call(662, block);
  EXPECT_EQ(block.error, 0);
  EXPECT_EQ(block.param1, kValueLongArray);
  EXPECT_EQ(block.param3, 2);
  block.param1 = 0;  // no pointer
  Call(662, block);
  EXPECT_EQ(block.error, -1);
  Call(585, block);
  EXPECT_EQ(block.error, -1);
  EXPECT_EQ(cell.Kind(), kValueUndefined);
}

TEST(PluginFormatTest, ValuesThroughFormats) {
  InstallPluginServices();
  auto format = [](int32_t kind, int32_t number, PluginCallBlock block) {
    block.param1 = kind;
    block.param2 = number;
    PluginCallbackCall call{&block, 47, 0, nullptr};
    PluginCallbackSwitch(call);
    return std::string(reinterpret_cast<const char*>(block.string + 1), block.string[0]);
  };
  PluginCallBlock date;
  date.dateDay = 5;
  date.dateMonth = 3;
  date.dateYear = 2024;
  const oldmosa::VDayMonthYear dmy{5, 3, 2024};
  uint8_t four[256] = {}, seven[256] = {};
  oldmosa::DateToPString(dmy, four, 4);
  oldmosa::DateToPString(dmy, seven, 7);
  const std::string as7(reinterpret_cast<const char*>(seven + 1), seven[0]);
  ASSERT_FALSE(as7.empty());
  ASSERT_NE(as7, std::string(reinterpret_cast<const char*>(four + 1), four[0]));
  EXPECT_EQ(format(4, 4, date), as7);  // 4 reads as 7
  EXPECT_EQ(format(4, 7, date), as7);
  PluginCallBlock time;
  time.longValue = 3661;
  uint8_t expected[256] = {};
  oldmosa::TimeToPString(3661, expected, 1);
  EXPECT_EQ(format(11, 1, time), std::string(reinterpret_cast<const char*>(expected + 1), expected[0]));
  SetName(time.string, "kept");
  EXPECT_EQ(format(2, 1, time), "kept");  // other kinds: nothing

  // Numbers through a numeric format in string, alpha through a mask in name.
  PluginCallBlock number;
  SetName(number.string, "###,##0.00");
  number.real.native = 1234.5;
  EXPECT_EQ(format(1, 0, number), "1,234.50");
  SetName(number.string, "##0");
  number.longValue = 42;
  EXPECT_EQ(format(9, 0, number), "42");
  number.shortValue = -7;
  SetName(number.string, "##0;-##0");
  EXPECT_EQ(format(8, 0, number), "-7");
  PluginCallBlock alpha;
  SetName(alpha.string, "1234");
  SetName(alpha.name, "##-##");
  EXPECT_EQ(format(0, 0, alpha), "12-34");
}

}  // namespace
