// Compiled code: loading, checks and linking of builder-made 'IX86'/'MX86' resources, the
// call-back table and lazy loading, the compiled context, calls and run-time errors.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>

#include "language/runtime/CompiledRuntime.h"
#include "language/runtime/ModeContexts.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/LanguageErrors.h"
#include "language/values/PointerRecord.h"
#include "language/values/eval/Evaluator.h"

using namespace runtime_test;

namespace {

using Bytes = std::vector<uint8_t>;

// Resources by (database, type, id), and the answers of the database layer.
class FakeCompiledHost : public ICompiledCodeHost {
 public:
  bool ReadResource(oldmosa::VZkDatabase* d, uint32_t type, int32_t id, Bytes& out) override {
    if (type == kCompiledMethodType) ++methodReads[id];
    auto it = resources.find({d, type, id});
    if (it == resources.end()) return false;
    out = it->second;
    return true;
  }
  std::string GetDatabaseName(oldmosa::VZkDatabase* d) override { return d != nullptr ? Fake(d)->name : ""; }
  VDBLanguageRoot_compiled* GetCompiledRoot(oldmosa::VZkDatabase* d) override {
    auto it = roots.find(d);
    return it == roots.end() ? nullptr : it->second;
  }
  bool IsUnicodeMode(oldmosa::VZkDatabase* d) override { return d != nullptr && Fake(d)->unicode; }
  bool IsRemote(oldmosa::VZkDatabase*) override { return remote; }
  std::vector<int32_t> GetServerMethods(oldmosa::VZkDatabase*) override { return serverMethods; }
  void* FindPluginById(int32_t id) override { return id == 14999 ? &pluginById : nullptr; }
  void* FindPluginByName(const std::u16string& name) override { return name == u"Big" ? &pluginByName : nullptr; }
  int16_t ExecuteMethodOnServer(VDBLanguageContext*, int32_t number, int32_t, ValueCell*) override {
    serverCalls.push_back(number);
    return 0;
  }

  std::map<std::tuple<oldmosa::VZkDatabase*, uint32_t, int32_t>, Bytes> resources;
  std::map<oldmosa::VZkDatabase*, VDBLanguageRoot_compiled*> roots;
  std::map<int32_t, int32_t> methodReads;
  std::vector<int32_t> serverMethods, serverCalls;
  bool remote = false;
  int pluginById = 0, pluginByName = 0;
};

// The builder's resources, written into the fake host for a database.
struct CodeBuilder : CompiledCodeBuilder {
  void Write(FakeCompiledHost& host, FakeDatabase* db) const {
    for (const auto& r : Resources()) host.resources[{Db(db), r.type, r.id}] = r.bytes;
  }
};

int32_t LastErrorNumber() {
  mosa::VErrorBase* e = mosa::VErrorTaskContext::GetCurrent()->GetLast();
  return e != nullptr && e->GetComponent() == kCompilerRuntimeComponent ? e->GetNumber() : 0;
}

// What the registered method functions saw.
struct MethodCalls {
  int32_t calls = 0;
  int32_t count = 0;
  std::vector<uint8_t> kinds;
  std::vector<double> reals;
};
MethodCalls gSeen;
extern "C" void RecordingMethod(CompiledProcessBlock*, int32_t count, ValueCell** cells) {
  ++gSeen.calls;
  gSeen.count = count;
  gSeen.kinds.clear();
  gSeen.reals.clear();
  for (int32_t j = 1; j <= count; ++j) {
    gSeen.kinds.push_back(cells[j]->Kind());
    gSeen.reals.push_back(cells[j]->Kind() == kValueReal ? cells[j]->real.value : 0);
  }
}

class CompiledCodeTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    SetCompiledCodeHost(&fCode);
    CompiledMethodRegistry::Register(7, &RecordingMethod);
    gSeen = {};
    fDb.name = "Host";
  }
  void TearDown() override {
    for (auto* c : fContexts) c->Release();
    for (auto* r : fRoots) r->Release();
    CompiledMethodRegistry::Unregister(7);
    SetCompiledCodeHost(nullptr);
    SetCompiledCommandRunner(nullptr);
    SetCompiledYieldHook(nullptr);
    RuntimeTest::TearDown();
  }
  VDBLanguageRoot_compiled* Load(FakeDatabase& db) {
    auto* r = static_cast<VDBLanguageRoot_compiled*>(CreateCompiledRoot(Db(&db), nullptr));
    if (r != nullptr) {
      fRoots.push_back(r);
      fCode.roots[Db(&db)] = r;
    }
    return r;
  }
  VDBLanguageContext_compiled* Context(VDBLanguageRoot_compiled* root) {
    auto* c = static_cast<VDBLanguageContext_compiled*>(root->NewContext(nullptr, nullptr));
    fContexts.push_back(c);
    return c;
  }
  // One process variable and two methods: 1 with (real, real) then extra reals, 2 without.
  CodeBuilder Basic() {
    CodeBuilder b;
    b.process = {CompiledCodeBuilder::Var("VREAL", 8, kValueReal), CompiledCodeBuilder::Var("VTEXT", 512, kValueText)};
    b.interprocess = {CompiledCodeBuilder::Var("<>SHARED", 264, kValueLong)};
    b.methods = {{11, 7, {2, 0x0500, 0x0100, 0x0100, 0x0100}}, {12, 7, {0, 0x0500, 0x0500}}};
    return b;
  }

  FakeCompiledHost fCode;
  FakeDatabase fDb;
  std::vector<VDBLanguageRoot*> fRoots;
  std::vector<VDBLanguageContext*> fContexts;
};

// ---- Loading and linking

TEST_F(CompiledCodeTest, DamagedHeadersGiveTheirErrorAndNoRoot) {
  struct Case {
    const char* what;
    size_t headerSize;
    int32_t version;
    int32_t error;
  } cases[] = {{"67 bytes", 67, 37, 6}, {"69 bytes", 69, 37, 6}, {"version 36", 68, 36, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CodeBuilder b = Basic();
    b.headerSize = c.headerSize;
    b.version = c.version;
    b.Write(fCode, &fDb);
    mosa::StErrorContextInstaller errors(false);
    EXPECT_EQ(Load(fDb), nullptr);
    EXPECT_EQ(LastErrorNumber(), c.error);
  }
}

TEST_F(CompiledCodeTest, HostileTablesAreRefused) {
  struct Case {
    const char* what;
    std::function<void(CodeBuilder&)> damage;
    std::function<void(FakeCompiledHost&)> patch;
  } cases[] = {
      {"cell past the block", [](CodeBuilder& b) { b.process.push_back(CompiledCodeBuilder::Var("X", 2000, kValueLong)); }, {}},
      {"cell past 4 GB", [](CodeBuilder& b) { b.process.push_back(CompiledCodeBuilder::Var("X", 0xFFFFFFF8u, kValueLong)); }, {}},
      {"unaligned cell", [](CodeBuilder& b) { b.process.push_back(CompiledCodeBuilder::Var("X", 1100, kValueLong)); }, {}},
      {"overlapping cells", [](CodeBuilder& b) { b.process.push_back(CompiledCodeBuilder::Var("X", 16, kValueLong)); }, {}},
      {"shared cell at 0", [](CodeBuilder& b) { b.process.push_back(CompiledCodeBuilder::Var("X", 1024, kValueLong, true)), b.process[0].shared = 1, b.process[0].offset = 0; }, {}},
      {"huge block", [](CodeBuilder& b) { b.blockSize = 0x7fffffff; }, {}},
      {"negative block", [](CodeBuilder& b) { b.blockSize = -8; }, {}},
      {"count beyond the table", {}, [this](FakeCompiledHost& h) {
         Bytes& hd = h.resources[{Db(&fDb), kCompiledHeaderType, 0}];
         uint32_t n = 1000000;
         std::memcpy(hd.data() + 12, &n, 4);
       }},
      {"link count beyond the bytes", {}, [this](FakeCompiledHost& h) {
         Bytes& l = h.resources[{Db(&fDb), kCompiledHeaderType, kCompiledRequiredId}];
         uint32_t n = 0x7fffffff;
         std::memcpy(l.data(), &n, 4);
       }},
      {"missing link table", {}, [this](FakeCompiledHost& h) { h.resources.erase({Db(&fDb), kCompiledHeaderType, kCompiledComponentsId}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fCode.resources.clear();
    CodeBuilder b = Basic();
    if (c.damage) c.damage(b);
    b.Write(fCode, &fDb);
    if (c.patch) c.patch(fCode);
    mosa::StErrorContextInstaller errors(false);
    EXPECT_EQ(Load(fDb), nullptr);
    int32_t e = LastErrorNumber();
    EXPECT_TRUE(e == 6 || e == 5) << e;
  }
}

TEST_F(CompiledCodeTest, UnicodeMismatchLoadsWithError7) {
  CodeBuilder b = Basic();
  b.unicode = true;
  b.Write(fCode, &fDb);
  mosa::StErrorContextInstaller errors(false);
  EXPECT_NE(Load(fDb), nullptr);
  EXPECT_EQ(LastErrorNumber(), 7);
}

TEST_F(CompiledCodeTest, ComponentsAndMethodsLink) {
  FakeDatabase comp;
  comp.name = "Comp";
  fDb.components = {&comp};
  CodeBuilder c = Basic();
  // Offered, sorted by name: "Fewer" declares one parameter, "More" three.
  CompiledCodeBuilder::AddMethodLink(c.offered, 0, 21, "Fewer", {0x0100});
  CompiledCodeBuilder::AddMethodLink(c.offered, 0, 22, "More", {0x0100, 0x0100, 0x0100});
  c.Write(fCode, &comp);
  ASSERT_NE(Load(comp), nullptr);

  struct Case {
    const char* what;
    std::string method;
    std::vector<uint16_t> kinds;
    bool links;
    int32_t error;
  } cases[] = {{"fewer declared, common words agree", "Fewer", {0x0100, 0x0200}, true, 0},
               {"fewer declared, a common word differs", "Fewer", {0x0200, 0x0200}, false, 3},
               {"more declared", "More", {0x0100, 0x0100}, false, 3},
               {"not offered", "Absent", {}, false, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CodeBuilder h = Basic();
    h.AddComponent(1, "Comp");
    h.AddComponent(2, "Host");  // the database itself
    CompiledCodeBuilder::AddMethodLink(h.required, 1, 3, k.method, k.kinds);
    h.Write(fCode, &fDb);
    mosa::StErrorContextInstaller errors(false);
    auto* root = Load(fDb);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->LinkToDatabase(Db(&fDb)), k.links);
    EXPECT_EQ(root->GetComponentNumbers(), (std::vector<int32_t>{0, 1, 0}));
    if (k.links) {
      ASSERT_GE(root->GetImportedEntries().size(), 4u);
      EXPECT_EQ(root->GetImportedEntries()[3], 21);
      EXPECT_EQ(root->GetHeader()->componentHeaders[1], fCode.roots[Db(&comp)]->GetHeader());
    } else {
      EXPECT_EQ(LastErrorNumber(), k.error);
    }
  }
}

TEST_F(CompiledCodeTest, UnknownComponentGivesError1) {
  CodeBuilder h = Basic();
  h.AddComponent(1, "Nowhere");
  h.Write(fCode, &fDb);
  mosa::StErrorContextInstaller errors(false);
  auto* root = Load(fDb);
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(root->LinkToDatabase(Db(&fDb)));
  EXPECT_EQ(LastErrorNumber(), 1);
}

TEST_F(CompiledCodeTest, PluginsFoundByIdBelow15000ElseByName) {
  CodeBuilder h = Basic();
  h.plugins = {{14999, u"Small"}, {15000, u"Big"}};
  h.Write(fCode, &fDb);
  auto* root = Load(fDb);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->LinkToDatabase(Db(&fDb)));
  EXPECT_EQ(root->GetPlugin(1), &fCode.pluginById);
  EXPECT_EQ(root->GetPlugin(2), &fCode.pluginByName);
  EXPECT_EQ(root->GetPlugin(3), nullptr);
  std::u16string name;
  root->GetPluginName(2, name);
  EXPECT_EQ(name, u"Big");
}

TEST_F(CompiledCodeTest, FactoryMakesTheCompiledModeRoot) {
  Basic().Write(fCode, &fDb);
  SetCompiledRootFactory(&CreateCompiledRoot);
  VDBLanguageRoot* mode = CreateCompiledModeRoot(Db(&fDb), nullptr);
  SetCompiledRootFactory(nullptr);
  ASSERT_NE(mode, nullptr);
  EXPECT_NE(dynamic_cast<VDBLanguageRoot_compiled*>(mode->GetCompiledRoot()), nullptr);
  EXPECT_TRUE(mode->LinkToDatabase(Db(&fDb)));
  VDBLanguageContext* c = MakeContext(mode);
  ASSERT_NE(c, nullptr);
  auto* compiled = dynamic_cast<VDBLanguageContext_compiled*>(c->GetCompiledContext());
  ASSERT_NE(compiled, nullptr);
  EXPECT_EQ(compiled->GetOwner(), c);
  // Compiled variables are reached through the mode context; others stay interpreted.
  ValueCell three = LongCell(3), out;
  EXPECT_EQ(c->StoreVariableInContext(1, PName("vReal"), 0, &three, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(compiled->LookupVariableInContext(1, PName("VREAL"), 0, &out, nullptr, nullptr, nullptr));
  EXPECT_EQ(out.real.value, 3.0);
  EXPECT_EQ(c->StoreVariableInContext(1, PName("other"), 0, &three, 0, nullptr, nullptr), 0);
  EXPECT_FALSE(compiled->LookupVariableInContext(1, PName("OTHER"), 0, &out, nullptr, nullptr, nullptr));
  c->Abort(false);
  EXPECT_EQ(compiled->GetProcessBlock()->abort, 1);
  c->Release();
  mode->Release();
}

// ---- Run-time interface

TEST_F(CompiledCodeTest, RelocationIsAppliedOnce) {
  Bytes block = compiledform::WriteCodeBlock(Bytes(16, 0), {0, 0x0500, 0x0500}, {3, 8});
  ASSERT_TRUE(RelocateCodeBlock(block, 0x1000));
  uint32_t at4 = 0, at9 = 0;
  std::memcpy(&at4, block.data() + 4, 4);
  std::memcpy(&at9, block.data() + 9, 4);
  EXPECT_EQ(at4, 0x1000u + 3 - 1);
  EXPECT_EQ(at9, 0x1000u + 8 - 1);
  EXPECT_EQ(ParseCodeBlock(block)->mark, kCodeBlockRelocated);
  Bytes again = block;
  ASSERT_TRUE(RelocateCodeBlock(again, 0x1000));
  EXPECT_EQ(again, block);

  // An offset whose word reaches the descriptor is refused and nothing is changed.
  Bytes bad = compiledform::WriteCodeBlock(Bytes(16, 0), {0, 0x0500, 0x0500}, {3, 12});
  Bytes before = bad;
  EXPECT_FALSE(RelocateCodeBlock(bad, 0x1000));
  EXPECT_EQ(bad, before);
}

TEST_F(CompiledCodeTest, MethodCodeLoadsOnceAndServerMethodsNever) {
  fCode.remote = true;
  fCode.serverMethods = {12};
  Basic().Write(fCode, &fDb);
  auto* root = Load(fDb);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetHeader()->entryFlags[55], 0);
  EXPECT_EQ(root->GetHeader()->entryFlags[56], 1);
  auto* c = Context(root);
  for (int i = 0; i < 3; ++i) CallCompiledMethodEntry(c->GetProcessBlock(), 1, -1, nullptr);
  EXPECT_EQ(gSeen.calls, 3);
  EXPECT_EQ(fCode.methodReads[11], 1);
  EXPECT_EQ(root->GetHeader()->callbacks->methods[0].state, CompiledMethodState::kCode);
  EXPECT_EQ(root->GetHeader()->entryFlags[55], 0);

  CallCompiledMethodEntry(c->GetProcessBlock(), 2, -1, nullptr);
  EXPECT_EQ(fCode.methodReads[12], 0);
  EXPECT_EQ(fCode.serverCalls, std::vector<int32_t>{12});
}

TEST_F(CompiledCodeTest, UnreadableMethodCodeAbortsTheProcess) {
  CodeBuilder b = Basic();
  b.methods[0].registryId = 99;  // not registered
  b.Write(fCode, &fDb);
  auto* c = Context(Load(fDb));
  CallCompiledMethodEntry(c->GetProcessBlock(), 1, -1, nullptr);
  EXPECT_EQ(gSeen.calls, 0);
  EXPECT_TRUE(c->IsAborted());
}

TEST_F(CompiledCodeTest, NamesAreUpperCasedAndCut) {
  std::string longName(40, 'a');
  PName in(longName);
  uint8_t out[32];
  UpperCasePascalName(in, out, 32);
  EXPECT_EQ(out[0], 31);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), 31), std::string(31, 'A'));
  PName mixed("vReal_1");
  UpperCasePascalName(mixed, out, 32);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "VREAL_1");
}

// ---- Compiled context

TEST_F(CompiledCodeTest, AbortReachesLinkedComponentBlocks) {
  FakeDatabase comp;
  comp.name = "Comp";
  fDb.components = {&comp};
  Basic().Write(fCode, &comp);
  CodeBuilder h = Basic();
  h.AddComponent(1, "Comp");
  h.Write(fCode, &fDb);
  auto* compRoot = Load(comp);
  auto* root = Load(fDb);
  ASSERT_TRUE(root->LinkToDatabase(Db(&fDb)));
  auto* own = Context(root);
  auto* other = Context(compRoot);
  std::vector<VDBLanguageContext*> list = {own, other};
  ASSERT_TRUE(own->LinkComponentContexts(Db(&fDb), list));
  own->Abort(true);
  EXPECT_EQ(own->GetProcessBlock()->abort, 1);
  EXPECT_EQ(other->GetProcessBlock()->abort, 1);
  own->ResetAbort();  // sticky: nothing changes
  EXPECT_EQ(other->GetProcessBlock()->abort, 1);
}

TEST_F(CompiledCodeTest, ProcessVariableReferenceReadsBackInAnotherProcess) {
  Basic().Write(fCode, &fDb);
  auto* root = Load(fDb);
  auto* a = Context(root);
  auto* b = Context(root);
  PointerRecord ref;
  ASSERT_TRUE(a->MakeVariableReference(1, PName("vReal"), 0, ref));
  EXPECT_EQ(ref.Name()[1], 7);  // form 7, offset from the block
  int32_t offset = 0;
  std::memcpy(&offset, ref.Name() + 2, 4);
  EXPECT_EQ(offset, 8);
  EXPECT_EQ(uint32_t(ref.Owner()), a->GetId());
  uint8_t scope = 0, name[32] = {};
  int32_t element = -5;
  ASSERT_TRUE(b->ReadVariableReference(ref, &scope, name, 32, &element));
  EXPECT_EQ(scope, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "VREAL");
  EXPECT_FALSE(a->MakeVariableReference(1, PName("NOPE"), 0, ref));
}

TEST_F(CompiledCodeTest, StoreConvertsAssignDoesNot) {
  Basic().Write(fCode, &fDb);
  auto* c = Context(Load(fDb));
  ValueCell three = LongCell(3), out;
  EXPECT_EQ(c->AssignVariableInContext(1, PName("VREAL"), 0, &three), 0);
  ASSERT_TRUE(c->LookupVariableInContext(1, PName("VREAL"), 0, &out, nullptr, nullptr, nullptr));
  EXPECT_EQ(out.Kind(), kValueReal);
  EXPECT_EQ(out.real.value, 0.0);
  EXPECT_EQ(c->StoreVariableInContext(1, PName("VREAL"), 0, &three, 0, nullptr, nullptr), 0);
  ASSERT_TRUE(c->LookupVariableInContext(1, PName("VREAL"), 0, &out, nullptr, nullptr, nullptr));
  EXPECT_EQ(out.Kind(), kValueReal);
  EXPECT_EQ(out.real.value, 3.0);
  EXPECT_EQ(c->StoreVariableInContext(1, PName("NOPE"), 0, &three, 0, nullptr, nullptr), -1);
  EXPECT_EQ(c->DeclareVariable(1, PName("NEW"), kValueLong, 0), -4);
}

// ---- Calls

TEST_F(CompiledCodeTest, ExtraParametersTakeTheExtraKind) {
  Basic().Write(fCode, &fDb);
  auto* root = Load(fDb);
  auto* c = Context(root);
  std::vector<ValueCell> cells(5);
  for (int j = 1; j <= 4; ++j) cells[size_t(j)] = LongCell(j);
  EXPECT_EQ(RunCompiledMethod(root->GetHeader(), c->GetProcessBlock(), 11, 1, 4, cells.data()), 0);
  EXPECT_EQ(gSeen.count, 4);
  EXPECT_EQ(gSeen.kinds, (std::vector<uint8_t>(4, kValueReal)));
  EXPECT_EQ(gSeen.reals, (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(CompiledCodeTest, TextToRealParameterStopsWith20008) {
  Basic().Write(fCode, &fDb);
  auto* root = Load(fDb);
  auto* c = Context(root);
  std::vector<ValueCell> cells(2);
  InitValueCell(kValueText, 0, cells[1]);
  mosa::StErrorContextInstaller errors(false);
  EXPECT_EQ(RunCompiledMethod(root->GetHeader(), c->GetProcessBlock(), 11, 1, 1, cells.data()), -20008);
  EXPECT_EQ(LastRaisedCompiledErrorForTest(), -20008);
  EXPECT_EQ(gSeen.calls, 0);
}

int gYields = 0;
int32_t gRan = 0;
TEST_F(CompiledCodeTest, CommandEntryYieldsOnlyForPositiveNumbers) {
  Basic().Write(fCode, &fDb);
  auto* c = Context(Load(fDb));
  gYields = 0;
  gRan = 0;
  SetCompiledYieldHook([] { ++gYields; });
  SetCompiledCommandRunner([](CommandCallBlock& call) -> int32_t {
    gRan = call.number;
    return 0;
  });
  auto entry = reinterpret_cast<CompiledCommandEntry>(c->GetProcessBlock()->header->callbacks->fixed[kEntryCommand]);
  ValueCell result;
  ValueCell* cells[] = {&result};
  EXPECT_EQ(entry(c->GetProcessBlock(), -25, 0, cells), 0);
  EXPECT_EQ(gRan, 25);
  EXPECT_EQ(gYields, 0);
  EXPECT_EQ(entry(c->GetProcessBlock(), 25, 0, cells), 0);
  EXPECT_EQ(gYields, 1);
  gRan = 0;
  c->Abort(false);
  EXPECT_EQ(entry(c->GetProcessBlock(), 25, -1, cells), 1);
  EXPECT_EQ(gRan, 0);
  EXPECT_EQ(gYields, 1);
}

// ---- Run-time errors

TEST_F(CompiledCodeTest, IndexChecks) {
  Basic().Write(fCode, &fDb);
  auto* c = Context(Load(fDb));
  auto* table = c->GetProcessBlock()->header->callbacks;
  auto index = reinterpret_cast<CompiledArrayIndexEntry>(table->fixed[kEntryCheckArrayIndex]);
  auto pair = reinterpret_cast<CompiledIndexPairEntry>(table->fixed[kEntryCheckIndexPair]);
  CompiledProcessBlock* b = c->GetProcessBlock();
  mosa::StErrorContextInstaller errors(false);
  struct Case {
    int32_t index, size;
    uint8_t kind;
    int32_t result;
  } cases[] = {{0, 5, kValueLongArray, 0}, {5, 5, kValueLongArray, 0}, {6, 5, kValueLongArray, 1},
               {-1, 5, kValueLongArray, 1}, {1, 5, kValueUndefined, 1}, {0, 5, kValueUndefined, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    EXPECT_EQ(index(b, k.index, k.size, k.kind), k.result);
    if (k.result == 1) EXPECT_EQ(LastRaisedCompiledErrorForTest(), -20001);
  }
  EXPECT_EQ(pair(b, 0, 0), 1);
  EXPECT_EQ(LastRaisedCompiledErrorForTest(), -20002);
  EXPECT_EQ(pair(b, -1, 5), 1);
  EXPECT_EQ(pair(b, 0, 5), 0);
}

TEST_F(CompiledCodeTest, RaisingByCodeKeepsTheLastErrorNumber) {
  Basic().Write(fCode, &fDb);
  auto* c = Context(Load(fDb));
  LanguageErrorNumber = 17;
  {
    mosa::StErrorContextInstaller errors(false);
    RaiseLanguageErrorCode(c->GetProcessBlock(), -9996);
    EXPECT_EQ(LanguageErrorNumber, 17);
  }
  c->SetOnErrorEnabled(1);
  {
    mosa::StErrorContextInstaller errors(false);
    RaiseLanguageErrorCode(c->GetProcessBlock(), 12);
    EXPECT_EQ(errors.GetContext()->GetLast(), nullptr);
    EXPECT_EQ(LanguageErrorNumber, 17);
  }
  LanguageErrorNumber = 0;
}

}  // namespace
