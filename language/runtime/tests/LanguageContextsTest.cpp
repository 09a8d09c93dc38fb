// Language roots and contexts: ids and the registry, chains, component contexts, per-process
// state, and the current execution block of a process.
#include <memory>

#include "core/base/tree/TreeHost.h"
#include "core/base/tree/VTreeCommands.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/LanguageErrors.h"

using namespace runtime_test;

TEST_F(RuntimeTest, RootAndContextIds) {
  FakeDatabase a{"a"}, b{"b"};
  VDBLanguageRoot* ra = MakeRoot(a);
  EXPECT_EQ(ra->GetRootId(), 1);
  VDBLanguageContext* c1 = MakeContext(ra);
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(c1->GetId(), 1025u);
  VDBLanguageRoot* rb = MakeRoot(b);
  EXPECT_EQ(rb->GetRootId(), 2);
  VDBLanguageContext* c2 = MakeContext(rb);
  EXPECT_EQ(c2->GetId(), (2u << 10) | 2u);  // the next context anywhere uses sequence 2
  EXPECT_EQ(VDBLanguageRoot::FindContextById(ra, 1025, false), c1);
  // By root: the low 10 bits name the root, whatever the sequence.
  EXPECT_EQ(VDBLanguageRoot::FindContextById(ra, (77u << 10) | 1u, true), c1);
  EXPECT_EQ(VDBLanguageRoot::FindContextById(ra, (77u << 10) | 1u, false), nullptr);
  EXPECT_EQ(VDBLanguageRoot::FindContextById(rb, (5u << 10) | 2u, true), c2);
  c1->Release();
  EXPECT_EQ(VDBLanguageRoot::FindContextById(ra, 1025, false), nullptr);
  EXPECT_EQ(VDBLanguageRoot::FindContextById(ra, 1, true), nullptr);
  c2->Release();
  ra->Release();
  rb->Release();
}

TEST_F(RuntimeTest, ContextsOfRootsFrom1024OnAreUnregisteredByTheirKey) {
  FakeDatabase d{"late"};
  VDBLanguageRoot::SetCountersForTest(1024, 0);
  VDBLanguageRoot* root = MakeRoot(d);
  ASSERT_EQ(root->GetRootId(), 1025);
  VDBLanguageContext* c = MakeContext(root);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetId() & 0x3FFu, 1u);
  // The by-root search uses the low 10 bits, which no longer name this root.
  EXPECT_EQ(VDBLanguageRoot::FindContextById(root, c->GetId(), true), nullptr);
  EXPECT_EQ(VDBLanguageRoot::FindContextById(root, c->GetId(), false), c);
  // A dead context does not stay mapped: setting the code option of all contexts after it is
  // gone touches only live ones (the sanitizer reports a use of the dead one).
  c->Release();
  VDBLanguageRoot::SetCodeOptionForAllContexts(root, 3);
  EXPECT_EQ(root->GetCodeOption(), 3);
  VDBLanguageContext* later = MakeContext(root);
  EXPECT_EQ(later->GetCodeOption(), 3);
  later->Release();
  root->Release();
}

TEST_F(RuntimeTest, AWrappedSequenceSkipsIdsStillRegistered) {
  FakeDatabase d{"d"};
  VDBLanguageRoot* root = MakeRoot(d);
  VDBLanguageContext* first = MakeContext(root);  // sequence 1: id 1025
  ASSERT_EQ(first->GetId(), 1025u);
  // The sequence is about to wrap to values whose ids are taken: 2^22 + 1 gives 1025 again.
  VDBLanguageRoot::SetCountersForTest(1, (1u << 22));
  VDBLanguageContext* second = MakeContext(root);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetId(), first->GetId());
  EXPECT_EQ(VDBLanguageRoot::FindContextById(root, first->GetId(), false), first);
  EXPECT_EQ(VDBLanguageRoot::FindContextById(root, second->GetId(), false), second);
  second->Release();
  EXPECT_EQ(VDBLanguageRoot::FindContextById(root, first->GetId(), false), first);
  first->Release();
  root->Release();
}

TEST_F(RuntimeTest, ContextsTakeSettingsAndACollatorOfVariableNames) {
  FakeDatabase d{"d"};
  VDBLanguageRoot* root = MakeRoot(d);
  const std::pair<mosa::DialectCode, mosa::DialectCode> cases[] = {
      {1055, 1033}, {1029, 1033}, {1063, 1033}, {1061, 1033}, {1036, 1036}, {1033, 1033}};
  for (auto [language, collator] : cases) {
    VDBLanguageContext* c = MakeContext(root, language);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->GetCollator(), nullptr);
    EXPECT_EQ(c->GetCollator()->GetLanguageID(), collator) << language;
    EXPECT_EQ(c->GetIntlSettings()->GetDialectCode(), language);
    // A context with a parent shares the parent's top context and its settings.
    VDBLanguageContext* child = NewLanguageContext(root, nullptr, c, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetTopContext(), c);
    EXPECT_EQ(child->GetCollator(), c->GetCollator());
    child->Release();
    c->Release();
  }
  // Without a parent and without settings there is no context.
  EXPECT_EQ(NewLanguageContext(root, nullptr, nullptr, nullptr), nullptr);
  root->Release();
}

TEST_F(RuntimeTest, ChainsOfRootsAndContexts) {
  FakeDatabase host{"host"}, component{"comp"};
  VDBLanguageRoot* hostRoot = MakeRoot(host);
  VDBLanguageRoot* compRoot = MakeRoot(component, hostRoot);
  EXPECT_EQ(compRoot->GetTopRoot(), hostRoot);
  // Contexts of the component root register in the host's (top) root.
  VDBLanguageContext* top = MakeContext(hostRoot);
  VDBLanguageContext* comp = NewLanguageContext(compRoot, nullptr, top, nullptr);
  ASSERT_NE(comp, nullptr);
  EXPECT_EQ(comp->GetTopContext(), top);
  EXPECT_EQ(VDBLanguageRoot::FindContextById(hostRoot, comp->GetId(), false), comp);
  // An inner context of a wrapping context made without a parent: its top is the wrapper.
  VDBLanguageContext* inner = MakeContext(hostRoot);
  VDBLanguageContext* wrapper = MakeContext(hostRoot);
  inner->SetOwner(wrapper);
  EXPECT_EQ(inner->GetTopContext(), wrapper);
  EXPECT_EQ(inner->GetOutermostOwner(), wrapper);
  EXPECT_EQ(wrapper->GetTopContext(), wrapper);
  // The code option goes to the owner.
  inner->SetCodeOption(9);
  EXPECT_EQ(wrapper->GetCodeOption(), 9);
  // Frames, on-error method and default table live in the outermost owner.
  inner->SetDefaultTable(4);
  EXPECT_EQ(wrapper->GetDefaultTable(), 4);
  int e1 = 0, e2 = 0, e3 = 0, o1 = 0, o2 = 0, o3 = 0;
  EXPECT_EQ(inner->GetCurrentExecutionFrame(), nullptr);
  EXPECT_EQ(inner->GetCurrentFrameObject(), nullptr);
  inner->PushExecutionFrame(&e1, &o1);
  inner->PushExecutionFrame(&e2, &o2);
  wrapper->PushExecutionFrame(&e3, &o3);
  inner->PopExecutionFrame();
  EXPECT_EQ(wrapper->GetCurrentFrameObject(), &o2);
  EXPECT_EQ(inner->GetCurrentExecutionFrame()->eventData, &e2);
  inner->SetOwner(nullptr);
  for (VDBLanguageContext* c : {inner, wrapper, comp, top}) c->Release();
  compRoot->Release();
  hostRoot->Release();
}

TEST_F(RuntimeTest, ComponentContextsOfAProcess) {
  FakeDatabase host{"host"}, c1{"one"}, c2{"two"};
  host.components = {&c1, &c2};
  VDBLanguageRoot* hostRoot = MakeRoot(host);
  MakeRoot(c1, hostRoot);
  MakeRoot(c2, hostRoot);
  VDBLanguageContext* process = MakeContext(hostRoot);
  ASSERT_TRUE(process->InitComponentContexts());
  VDBLanguageContext* one = process->GetComponentContext(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(process->GetComponentContext(0), process);
  EXPECT_EQ(process->FindContextForDatabase(Db(&c2)), process->GetComponentContext(2));
  EXPECT_EQ(process->FindContextForDatabase(Db(&host)), process);
  EXPECT_TRUE(process->IsComponentContext(one));
  EXPECT_FALSE(process->IsComponentContext(process));
  // The component shares the host's local stack.
  auto* hostInterpreted = static_cast<VDBLanguageContext_interpreted*>(process);
  auto* oneInterpreted = static_cast<VDBLanguageContext_interpreted*>(one);
  EXPECT_EQ(hostInterpreted->GetLocalStack(), oneInterpreted->GetLocalStack());
  // The tree registry of a database reached through the process's context.
  fHost.fProcessContext = process;
  oldmosa::VTreeCommands* commands = oldmosa::GetTreeHost().GetTreeCommands(Db(&c1));
  EXPECT_NE(commands, nullptr);
  EXPECT_EQ(commands, hostRoot->GetTreeCommands());  // the top root's registry
  EXPECT_EQ(oldmosa::GetTreeHost().GetTreeCommands(Db(&host)), commands);
  fHost.fProcessContext = nullptr;
  EXPECT_EQ(oldmosa::GetTreeHost().GetTreeCommands(Db(&c1)), nullptr);
  process->ReleaseComponentContexts();
  process->Release();

  // A component that cannot make its context: failure, the entries made so far stay.
  c2.refuseContexts = true;
  VDBLanguageContext* other = MakeContext(hostRoot);
  EXPECT_FALSE(other->InitComponentContexts());
  EXPECT_NE(other->GetComponentContext(1), nullptr);
  other->ReleaseComponentContexts();
  other->Release();
  c1.root->Release();
  c2.root->Release();
  hostRoot->Release();
}

TEST_F(RuntimeTest, PerProcessStateLivesInTheTopContext) {
  FakeDatabase d{"d"};
  VDBLanguageRoot* root = MakeRoot(d);
  VDBLanguageContext* top = MakeContext(root);
  VDBLanguageContext* child = NewLanguageContext(root, nullptr, top, nullptr);
  EXPECT_EQ(child->GetCurrentSetList(false), nullptr);
  VNamedSetList* sets = child->GetCurrentSetList(true);
  EXPECT_NE(sets, nullptr);
  EXPECT_EQ(top->GetCurrentSetList(false), sets);
  EXPECT_EQ(child->GetXMLSettings(), top->GetXMLSettings());
  child->SetRunningDatabaseMethod(-3);
  EXPECT_EQ(top->GetRunningDatabaseMethod(), -3);
  mosa::VString web;
  EXPECT_FALSE(top->GetWebTaskString(web));
  child->SetWebTaskString(mosa::VString("task"));
  EXPECT_TRUE(top->GetWebTaskString(web));
  EXPECT_EQ(root->GetInterprocessSetList(false), nullptr);
  EXPECT_NE(root->GetInterprocessSetList(true), nullptr);
  EXPECT_EQ(&child->GetPeekRing(), &top->GetPeekRing());

  // Errors kept in the top context: none gives 0; a language error gives its code.
  EXPECT_EQ(child->KeepLastErrors(), 0);
  mosa::_ThrowError(mosa::MakeVError(kCOMPONENT_LANGUAGE, 47));
  EXPECT_EQ(child->KeepLastErrors(), 47);
  ASSERT_NE(top->GetKeptErrors(), nullptr);
  mosa::VErrorTaskContext::GetCurrent()->Flush();
  EXPECT_EQ(child->KeepLastErrors(), 0);
  EXPECT_EQ(top->GetKeptErrors(), nullptr);
  child->Release();
  top->Release();
  root->Release();
}

namespace {

// A context whose code runs a nested piece of code, which fails.
int16_t gNestedResult = 0;
calcblock* gSeenInner = nullptr;
calcblock* gSeenAfterNested = nullptr;
calcblock* gOuterCall = nullptr;
int16_t NestingRunner(calcblock& block, Handle code, ValueCell*) {
  if (code != nullptr) {
    gOuterCall = &block;
    // The outer call: run a nested one, then look at the current block again.
    gNestedResult = block.GetContext()->ExecuteCode(nullptr, nullptr, 0, nullptr, 0, nullptr, -1, nullptr);
    gSeenAfterNested = GetCurrentCalcblock();
    return 0;
  }
  gSeenInner = GetCurrentCalcblock();
  return 54;  // the nested call fails
}

}  // namespace

TEST_F(RuntimeTest, TheCurrentBlockIsTheInnermostCall) {
  EXPECT_EQ(GetCurrentCalcblock(), nullptr);  // the main task, outside any process
  EXPECT_EQ(ResolvePendingErrors(nullptr), 0);
  FakeDatabase d{"d"};
  VDBLanguageRoot* root = MakeRoot(d);
  VDBLanguageContext* process = MakeContext(root);
  fHost.fProcessContext = process;
  EXPECT_EQ(GetCurrentCalcblock(), nullptr);  // a process that runs nothing

  calcblock outer(process, nullptr, -1, nullptr);
  calcblock* previous = process->SetCurrentBlock(&outer);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(GetCurrentCalcblock(), &outer);
  SetInterpretedCodeRunner(&NestingRunner);
  Handle code = NewHandleClear(16);
  int16_t r = process->ExecuteCode(code, nullptr, 0, nullptr, 0, nullptr, -1, nullptr);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(gNestedResult, 54);
  ASSERT_NE(gSeenInner, nullptr);
  EXPECT_NE(gSeenInner, &outer);
  EXPECT_EQ(gSeenAfterNested, gOuterCall);  // after the failed nested call: its caller's block
  EXPECT_NE(gOuterCall, gSeenInner);
  EXPECT_EQ(GetCurrentCalcblock(), &outer);
  process->SetCurrentBlock(previous);
  DisposeHandle(code);

  // Nothing pending: 0, and the error context is left alone.
  EXPECT_EQ(ResolvePendingErrors(&outer), 0);
  fHost.fProcessContext = nullptr;
  process->Release();
  root->Release();
}

TEST_F(RuntimeTest, PendingErrorsAreKeptWhenTheOnErrorMethodIsOn) {
  FakeDatabase d{"d"};
  VDBLanguageRoot* root = MakeRoot(d);
  VDBLanguageContext* process = MakeContext(root);
  process->SetOnErrorEnabled(1);
  calcblock block(process, nullptr, -1, nullptr);
  mosa::_ThrowError(mosa::MakeVError(kCOMPONENT_LANGUAGE, 12));
  EXPECT_EQ(ResolvePendingErrors(&block), 12);
  EXPECT_EQ(mosa::VErrorTaskContext::GetCurrent()->GetLast(), nullptr);  // flushed
  ASSERT_NE(process->GetKeptErrors(), nullptr);
  // Handled at once: the run-time error dialog, whose default answer (no user) aborts: -1000.
  process->SetOnErrorEnabled(0);
  mosa::_ThrowError(mosa::MakeVError(kCOMPONENT_LANGUAGE, 12));
  EXPECT_EQ(ResolvePendingErrors(&block), -1000);
  EXPECT_TRUE(process->IsAborted());
  EXPECT_EQ(mosa::VErrorTaskContext::GetCurrent()->GetLast(), nullptr);
  process->Release();
  root->Release();
}

TEST_F(RuntimeTest, BlocksOfFormsAndTableNumbers) {
  calcblock block(nullptr, nullptr, -1, nullptr);
  block.SetTableNumber(-5);
  EXPECT_EQ(block.fTableNumber, 5);
  EXPECT_EQ(block.fFlag, 1);
  calcblock project(static_cast<VFormContext*>(nullptr));
  EXPECT_EQ(project.fTableNumber, 0);
  EXPECT_EQ(project.fParameterCount, -1);
  EXPECT_EQ(project.GetFormContext(), nullptr);
  EXPECT_EQ(project.GetEntryContext(), nullptr);
}

TEST_F(RuntimeTest, AbortFlagsAndTheValueCellPool) {
  FakeDatabase d{"d"};
  VDBLanguageRoot* root = MakeRoot(d);
  auto* c = static_cast<VDBLanguageContext_interpreted*>(MakeContext(root));
  c->Abort(false);
  EXPECT_TRUE(c->IsAborted());
  c->ResetAbort();
  EXPECT_FALSE(c->IsAborted());
  c->Abort(true);
  c->ResetAbort();
  EXPECT_TRUE(c->IsAborted());  // sticky
  std::vector<ValueCell*> cells;
  for (int i = 0; i < 21; ++i) cells.push_back(c->NewValueCell());
  for (ValueCell* cell : cells) c->RecycleValueCell(cell);  // the 21st is freed
  c->RecycleValueCell(nullptr);
  EXPECT_EQ(c->GetPooledCellCount(), 20);
  c->Release();
  root->Release();
}

TEST_F(RuntimeTest, EachProcessPeeksRealsIntoItsOwnRing) {
  FakeDatabase d{"d"};
  VDBLanguageRoot* root = MakeRoot(d);
  VDBLanguageContext* a = MakeContext(root);
  VDBLanguageContext* b = MakeContext(root);
  TokenizedCode code = NewTokenizedCode();
  ValueCell real;
  real.SetKind(kValueReal);
  real.real.value = 1.5;
  TokenItem item = TokenItem::Make(kTokenLiteral);
  ASSERT_TRUE(SetTokenLiteral(item, real));
  ASSERT_EQ(AppendTokenItem(code, item), noErr);
  auto inRing = [](const TokenItem* p, TokenPeekRing& ring) {
    return p >= &ring.cells[0] && p < &ring.cells[0] + kTokenPeekRingSize;
  };
  const TokenItem* peeked = nullptr;
  int16_t position = 0;
  fHost.fProcessContext = a;
  PeekTokenItem(code, peeked, position);
  EXPECT_TRUE(inRing(peeked, a->GetPeekRing()));
  position = 0;
  fHost.fProcessContext = b;
  PeekTokenItem(code, peeked, position);
  EXPECT_TRUE(inRing(peeked, b->GetPeekRing()));
  fHost.fProcessContext = nullptr;
  DisposeHandle(code);
  a->Release();
  b->Release();
  root->Release();
}

TEST_F(RuntimeTest, ClosingWindowsAboveACount) {
  FakeDatabase d{"d"};
  VDBLanguageRoot* root = MakeRoot(d);
  VDBLanguageContext* c = MakeContext(root);
  const struct {
    int32_t windows, n, left;
  } cases[] = {{4, 1, 0}, {4, 3, 2}, {2, 5, 2}, {0, 1, 0}, {3, 4, 3}};
  for (const auto& k : cases) {
    fHost.fWindows = k.windows;
    c->CloseWindowsAbove(k.n);
    EXPECT_EQ(fHost.fWindows, k.left) << k.windows << " " << k.n;
  }
  c->Release();
  root->Release();
}
