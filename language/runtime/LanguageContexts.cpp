// Language roots and contexts: construction, chains, the context registry, component contexts
// and the per-process state.
#include "language/runtime/LanguageContexts.h"

#include <algorithm>

#include "core/base/tree/VTreeCommands.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/LanguageErrors.h"

namespace {

int32_t gRootCounter = 0;
uint32_t gContextSequence = 0;

template <class T>
T* CreateOnDemand(T*& field, bool create) {
  if (field == nullptr && create) field = new T();
  return field;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Roots

VDBLanguageRoot::VDBLanguageRoot(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent, bool unicodeMode)
    : fDatabase(database), fParent(parent), fRootId(++gRootCounter), fUnicodeMode(unicodeMode ? 1 : 0) {
  fCodeOption = parent != nullptr ? GetTopRoot(parent)->fCodeOption : 1;
}

VDBLanguageRoot::~VDBLanguageRoot() {
  mosa::ReleaseRefCountable(&fSets);
  mosa::ReleaseRefCountable(&fSelections);
  mosa::ReleaseRefCountable(&fSemaphores);
  mosa::ReleaseRefCountable(&fFileManager);
  mosa::ReleaseRefCountable(&fTreeCommands);
  fContexts.clear();
  fContextsByRoot.clear();
}

VDBLanguageRoot* VDBLanguageRoot::GetTopRoot(VDBLanguageRoot* root) {
  if (root == nullptr) return nullptr;
  VDBLanguageRoot* w = root->fWrapper != nullptr ? root->fWrapper : root;
  VDBLanguageRoot* p = w->fParent != nullptr ? w->fParent : w;
  return p->fWrapper != nullptr ? p->fWrapper : p;
}

uint32_t VDBLanguageRoot::RegisterContext(VDBLanguageRoot* root, VDBLanguageContext* context) {
  VDBLanguageRoot* top = GetTopRoot(root);
  if (top == nullptr || context == nullptr) return 0;
  uint32_t low = uint32_t(root->fRootId) & 0x3FFu;
  uint32_t id = 0;
  // A wrapped sequence may meet an id still in use: skip it (there are fewer live contexts
  // than sequence values, so the search ends).
  for (size_t tries = 0; tries <= top->fContexts.size(); ++tries) {
    ++gContextSequence;
    id = (gContextSequence << 10) | low;
    if (top->fContexts.find(id) == top->fContexts.end()) break;
  }
  top->fContexts[id] = context;
  top->fContextsByRoot.emplace(root->fRootId, context);
  context->fId = id;
  context->fRegisteredRootKey = root->fRootId;
  return id;
}

void VDBLanguageRoot::UnregisterContext(VDBLanguageRoot* root, VDBLanguageContext* context) {
  VDBLanguageRoot* top = GetTopRoot(root);
  if (top == nullptr || context == nullptr) return;
  auto it = top->fContexts.find(context->fId);
  if (it != top->fContexts.end() && it->second == context) top->fContexts.erase(it);
  // Erased under the key it was registered with (the full root id).
  auto [first, last] = top->fContextsByRoot.equal_range(context->fRegisteredRootKey);
  for (auto at = first; at != last; ++at)
    if (at->second == context) {
      top->fContextsByRoot.erase(at);
      break;
    }
}

VDBLanguageContext* VDBLanguageRoot::FindContextById(VDBLanguageRoot* root, uint32_t id, bool byRoot) {
  VDBLanguageRoot* top = GetTopRoot(root);
  if (top == nullptr) return nullptr;
  if (byRoot) {
    auto it = top->fContextsByRoot.find(int32_t(id & 0x3FFu));
    return it != top->fContextsByRoot.end() ? it->second : nullptr;
  }
  auto it = top->fContexts.find(id);
  return it != top->fContexts.end() ? it->second : nullptr;
}

void VDBLanguageRoot::SetCodeOptionForAllContexts(VDBLanguageRoot* root, uint8_t option) {
  VDBLanguageRoot* top = GetTopRoot(root);
  if (top == nullptr) return;
  for (auto& [key, context] : top->fContextsByRoot) context->SetCodeOption(option);
  top->fCodeOption = option;
}

VNamedSetList* VDBLanguageRoot::GetInterprocessSetList(bool create) {
  return CreateOnDemand(GetTopRoot()->fSets, create);
}

VNamedSelectionList* VDBLanguageRoot::GetInterprocessNamedSelectionList(bool create) {
  return CreateOnDemand(GetTopRoot()->fSelections, create);
}

namespace {
FileManagerMaker gFileManagerMaker = nullptr;
}  // namespace

void SetFileManagerMaker(FileManagerMaker maker) { gFileManagerMaker = maker; }

VZkFileManager* VDBLanguageRoot::GetFileManager() {
  VZkFileManager*& table = GetTopRoot()->fFileManager;
  if (table == nullptr && gFileManagerMaker != nullptr) table = gFileManagerMaker();
  return table;
}

oldmosa::VTreeCommands* VDBLanguageRoot::GetTreeCommands() {
  return CreateOnDemand(GetTopRoot()->fTreeCommands, true);
}

void VDBLanguageRoot::SetTreeCommands(oldmosa::VTreeCommands* commands) { mosa::CopyRefCountable(&GetTopRoot()->fTreeCommands, commands); }

void VDBLanguageRoot::SetAboutMethodName(const mosa::VString& name) { GetTopRoot()->fAboutMethod = name; }

void VDBLanguageRoot::GetAboutMethodName(mosa::VString& name) { name = GetTopRoot()->fAboutMethod; }

VZkSemaphoreList* VDBLanguageRoot::GetSemaphoreList() {
  for (VDBLanguageRoot* r = this; r != nullptr; r = r->fWrapper)
    if (r->fSemaphores != nullptr) return r->fSemaphores;
  return nullptr;
}

void VDBLanguageRoot::SetCountersForTest(int32_t rootCounter, uint32_t contextSequence) {
  gRootCounter = rootCounter;
  gContextSequence = contextSequence;
}

// ---------------------------------------------------------------------------------------------
// Contexts

VDBLanguageContext::VDBLanguageContext(VDBLanguageRoot* root, VDBBaseContext* base, VDBLanguageContext* parent)
    : fRoot(root), fBaseContext(base), fParent(parent) {
  if (base != nullptr) GetLanguageRuntimeHost().RetainBaseContext(base);
  VDBLanguageRoot* top = VDBLanguageRoot::GetTopRoot(root);
  fCodeOption = top != nullptr ? top->GetCodeOption() : 1;
  VDBLanguageRoot::RegisterContext(root, this);
}

VDBLanguageContext::~VDBLanguageContext() {
  VDBLanguageRoot::UnregisterContext(fRoot, this);
  mosa::ReleaseRefCountable(&fGraphs);
  if (fBaseContext != nullptr) {
    GetLanguageRuntimeHost().LanguageContextEnds(this, fBaseContext);
    GetLanguageRuntimeHost().ReleaseBaseContext(fBaseContext);
  }
  mosa::ReleaseRefCountable(&fSets);
  mosa::ReleaseRefCountable(&fSelections);
  mosa::ReleaseRefCountable(&fKeptErrors);
  mosa::ReleaseRefCountable(&fIntl);
  mosa::ReleaseRefCountable(&fUserLock);
  mosa::ReleaseRefCountable(&fPHP);
  mosa::ReleaseRefCountable(&fCollator);
  mosa::ReleaseRefCountable(&fEnvironment);
  mosa::ReleaseRefCountable(&fXMLSettings);
  mosa::ReleaseRefCountable(&fHTTPClient);
  mosa::ReleaseRefCountable(&fServerAuthentication);
  mosa::ReleaseRefCountable(&fProxyAuthentication);
  ReleaseComponentContexts();
}

VDBLanguageContext* VDBLanguageContext::GetTopContext(VDBLanguageContext* context) {
  if (context == nullptr) return nullptr;
  VDBLanguageContext* o = context->fOwner != nullptr ? context->fOwner : context;
  VDBLanguageContext* p = o->fParent != nullptr ? o->fParent : o;
  return p->fOwner != nullptr ? p->fOwner : p;
}

VDBLanguageContext* VDBLanguageContext::GetOutermostOwner() {
  VDBLanguageContext* c = this;
  while (c->fOwner != nullptr) c = c->fOwner;
  return c;
}

void VDBLanguageContext::SetCodeOption(uint8_t option) {
  if (fOwner != nullptr)
    fOwner->fCodeOption = option;
  else
    fCodeOption = option;
}

bool VDBLanguageContext::WriteVariableName(uint8_t scope, const uint8_t* name, uint8_t* buffer, int32_t length,
                                           int32_t* written) {
  int32_t n = name != nullptr ? name[0] : 0;
  if (written != nullptr) *written = 0;
  if (buffer == nullptr || length < n + 2) return false;
  buffer[0] = scope;
  buffer[1] = uint8_t(n);
  if (n > 0) std::memcpy(buffer + 2, name + 1, size_t(n));
  if (written != nullptr) *written = n + 2;
  return true;
}

bool VDBLanguageContext::ReadVariableName(const uint8_t* buffer, int32_t available, int32_t* consumed,
                                          uint8_t* scope, uint8_t* name, int32_t capacity) {
  auto fail = [&] {
    if (scope != nullptr) *scope = kScopeProcess;
    if (name != nullptr && capacity > 0) name[0] = 0;
    if (consumed != nullptr) *consumed = 0;
    return false;
  };
  if (buffer == nullptr || available <= 2 || buffer[0] > 3) return fail();
  int32_t n = buffer[1];
  if (n + 2 > available) return fail();
  if (scope != nullptr) *scope = buffer[0];
  if (name != nullptr && capacity > 0) {
    int32_t kept = std::min(n, capacity - 1);
    name[0] = uint8_t(kept);
    std::memcpy(name + 1, buffer + 2, size_t(kept));
  }
  if (consumed != nullptr) *consumed = n + 2;
  return true;
}

void VDBLanguageContext::ClearFormVariables(int32_t formInstance) {
  VDBLanguageContext* interpreted = GetTopContext()->GetInterpretedContext();
  if (interpreted != nullptr && interpreted != this) interpreted->ClearFormVariables(formInstance);
}

// ---- Component contexts

bool VDBLanguageContext::InitComponentContexts() {
  VDBLanguageContext* top = GetTopContext();
  ILanguageRuntimeHost& host = GetLanguageRuntimeHost();
  oldmosa::VZkDatabase* database = GetRoot()->GetDatabase();
  int32_t n = std::max<int32_t>(host.CountComponents(database), 0);
  std::vector<VDBLanguageContext*>& list = top->fContextList;
  if (int32_t(list.size()) < n + 1) list.resize(size_t(n + 1), nullptr);
  mosa::CopyRefCountable(&list[0], this);
  for (int32_t i = 1; i <= n; ++i) {
    oldmosa::VZkDatabase* component = host.GetComponentDatabase(database, i);
    VDBLanguageContext* e = component != nullptr ? host.NewLanguageContext(component, fBaseContext, this) : nullptr;
    if (e == nullptr) return false;
    if (list[size_t(i)] != nullptr) list[size_t(i)]->Release();
    list[size_t(i)] = e;
  }
  for (VDBLanguageContext* c : list)
    if (c != nullptr && !c->LinkComponentContexts(database, list)) return false;
  return true;
}

void VDBLanguageContext::ReleaseComponentContexts() {
  std::vector<VDBLanguageContext*> list;
  list.swap(fContextList);
  // Entry 0 is this context itself in the top context: it is not released from its own
  // destructor again.
  for (VDBLanguageContext* c : list)
    if (c != nullptr && c != this) c->Release();
  if (!list.empty() && list[0] == this && GetRefCount() > 0) {
    // The self-reference taken by InitComponentContexts.
    Release();
  }
}

VDBLanguageContext* VDBLanguageContext::FindContextForDatabase(oldmosa::VZkDatabase* database) {
  if (GetRoot()->GetDatabase() == database) return this;
  for (VDBLanguageContext* c : GetTopContext()->fContextList)
    if (c != nullptr && c->GetRoot()->GetDatabase() == database) return c;
  return nullptr;
}

bool VDBLanguageContext::IsComponentContext(VDBLanguageContext* other) {
  const std::vector<VDBLanguageContext*>& list = GetTopContext()->fContextList;
  return other != nullptr && list.size() > 1 && std::find(list.begin() + 1, list.end(), other) != list.end();
}

VDBLanguageContext* VDBLanguageContext::GetComponentContext(int32_t n) {
  const std::vector<VDBLanguageContext*>& list = GetTopContext()->fContextList;
  return n >= 0 && n < int32_t(list.size()) ? list[size_t(n)] : nullptr;
}

// ---- Per-process state

calcblock* VDBLanguageContext::SetCurrentBlock(calcblock* block) {
  VDBLanguageContext* top = GetTopContext();
  calcblock* previous = top->fCurrentBlock;
  top->fCurrentBlock = block;
  return previous;
}

void VDBLanguageContext::PushExecutionFrame(void* eventData, void* formObject) {
  GetOutermostOwner()->fExecutionFrames.push_back(VExecutionFrame{eventData, formObject});
}

void VDBLanguageContext::PopExecutionFrame() {
  std::deque<VExecutionFrame>& frames = GetOutermostOwner()->fExecutionFrames;
  if (!frames.empty()) frames.pop_back();
}

const VExecutionFrame* VDBLanguageContext::GetCurrentExecutionFrame() {
  std::deque<VExecutionFrame>& frames = GetOutermostOwner()->fExecutionFrames;
  return frames.empty() ? nullptr : &frames.back();
}

void* VDBLanguageContext::GetCurrentFrameObject() {
  const VExecutionFrame* frame = GetCurrentExecutionFrame();
  return frame != nullptr ? frame->formObject : nullptr;
}

void VDBLanguageContext::GetOnErrorMethodName(mosa::VString& name) { name = GetOutermostOwner()->fOnErrorMethod; }
void VDBLanguageContext::SetOnErrorMethodName(const mosa::VString& name) { GetOutermostOwner()->fOnErrorMethod = name; }
bool VDBLanguageContext::IsOnErrorEnabled() { return GetOutermostOwner()->fOnErrorEnabled != 0; }
void VDBLanguageContext::SetOnErrorEnabled(uint8_t enabled) { GetOutermostOwner()->fOnErrorEnabled = enabled; }
int16_t VDBLanguageContext::GetDefaultTable() { return GetOutermostOwner()->fDefaultTable; }
void VDBLanguageContext::SetDefaultTable(int16_t table) { GetOutermostOwner()->fDefaultTable = table; }
VGraphSVG* VDBLanguageContext::GetSVGGraphs() { return CreateOnDemand(GetOutermostOwner()->fGraphs, true); }

VNamedSetList* VDBLanguageContext::GetCurrentSetList(bool create) {
  return CreateOnDemand(GetTopContext()->fSets, create);
}
VNamedSelectionList* VDBLanguageContext::GetCurrentNamedSelectionList(bool create) {
  return CreateOnDemand(GetTopContext()->fSelections, create);
}
VXMLSettings* VDBLanguageContext::GetXMLSettings() { return CreateOnDemand(GetTopContext()->fXMLSettings, true); }
VEnvironmentVariables* VDBLanguageContext::GetEnvironmentVariables() {
  return CreateOnDemand(GetTopContext()->fEnvironment, true);
}
VCallScriptPHP* VDBLanguageContext::GetPHPScript() { return GetTopContext()->fPHP; }
void VDBLanguageContext::SetPHPScript(VCallScriptPHP* script) { mosa::CopyRefCountable(&GetTopContext()->fPHP, script); }
VZkUserLock* VDBLanguageContext::GetUserLock() { return GetTopContext()->fUserLock; }
void VDBLanguageContext::SetUserLock(VZkUserLock* lock) { mosa::CopyRefCountable(&GetTopContext()->fUserLock, lock); }
int32_t VDBLanguageContext::GetRunningDatabaseMethod() { return GetTopContext()->fRunningDatabaseMethod; }
void VDBLanguageContext::SetRunningDatabaseMethod(int16_t method) { GetTopContext()->fRunningDatabaseMethod = method; }

bool VDBLanguageContext::GetWebTaskString(mosa::VString& out) {
  out = GetTopContext()->fWebTaskString;
  return !out.IsEmpty();
}
void VDBLanguageContext::SetWebTaskString(const mosa::VString& text) { GetTopContext()->fWebTaskString = text; }

int16_t VDBLanguageContext::KeepLastErrors() {
  VDBLanguageContext* top = GetTopContext();
  mosa::VErrorTaskContext* task = mosa::VErrorTaskContext::GetCurrent();
  if (task == nullptr || task->GetLast() == nullptr) {
    mosa::ReleaseRefCountable(&top->fKeptErrors);
    return 0;
  }
  auto* kept = new mosa::VErrorContext();
  task->GetErrors(*kept);
  mosa::ReleaseRefCountable(&top->fKeptErrors);
  top->fKeptErrors = kept;
  return int16_t(GetLanguageErrorCode(kept));
}

void VDBLanguageContext::SetHTTPClient(VZkHTTPClient* client) { mosa::CopyRefCountable(&fHTTPClient, client); }
VAuthenticationInfos* VDBLanguageContext::GetServerAuthentication() { return CreateOnDemand(fServerAuthentication, true); }
VAuthenticationInfos* VDBLanguageContext::GetProxyAuthentication() { return CreateOnDemand(fProxyAuthentication, true); }
VZkFileManager* VDBLanguageContext::GetFileManager() { return GetRoot()->GetFileManager(); }
oldmosa::VTreeCommands* VDBLanguageContext::GetTreeCommands() { return GetRoot()->GetTreeCommands(); }
void VDBLanguageContext::CloseWindowsAbove(int32_t n) {
  ShowPendingDebugger();
  ILanguageRuntimeHost& host = GetLanguageRuntimeHost();
  host.EndCurrentProcessPrintPreview();
  int32_t count = host.CountCurrentProcessWindows();
  for (int32_t i = 0; i < count - n + 1; ++i)
    if (!host.CloseCurrentProcessFrontWindow()) break;
  if (fBaseContext != nullptr) host.CloseBaseContextWindowsAbove(fBaseContext, n);
}

bool VDBLanguageContext::IsCompiledDatabase() { return GetLanguageRuntimeHost().RunsCompiled(GetRoot()->GetDatabase()); }
bool VDBLanguageContext::IsDatabaseRemote() { return GetLanguageRuntimeHost().IsRemote(GetRoot()->GetDatabase()); }
void VDBLanguageContext::SetIntlSettings(mosa::VIntlMgr* intl) { mosa::CopyRefCountable(&GetTopContext()->fIntl, intl); }
void VDBLanguageContext::SetCollator(mosa::VCollator* collator) { mosa::CopyRefCountable(&GetTopContext()->fCollator, collator); }

void VDBLanguageContext::ErrorView::GetRunningLocation(mosa::VString& location, int32_t& line) {
  line = 0;
  fContext->GetCurrentMethodNameAndLine(location, true, &line);
}

// ---- Running code

int16_t VDBLanguageContext::ExecuteCode(TokenizedCode code, oldmosa::VDBZkTableProxy* defaultTable,
                                        int16_t tableNumber, VFormContext* form, int32_t eventCode,
                                        ValueCell* result, int32_t parameterCount, ValueCell* parameters) {
  calcblock block(this, form, parameterCount, parameters);
  block.fDefaultTable = defaultTable;
  block.SetTableNumber(defaultTable != nullptr ? tableNumber : 0);
  block.fEventCode = eventCode;
  block.fCode = code;
  calcblock* previous = SetCurrentBlock(&block);
  int16_t r = RunCode(block, code, result);
  // The top context is found again: the run may have changed the chains.
  GetTopContext()->fCurrentBlock = previous;
  return r;
}

// ---------------------------------------------------------------------------------------------
// Creation

VDBLanguageContext* NewLanguageContext(VDBLanguageRoot* root, VDBBaseContext* base, VDBLanguageContext* parent,
                                       mosa::VIntlMgr* intlSource) {
  if (root == nullptr) return nullptr;
  VDBLanguageContext* c = root->NewContext(base, parent);
  if (c == nullptr) return nullptr;
  VDBLanguageContext* top = c->GetTopContext();
  if (parent == nullptr) {
    mosa::VIntlMgr* clone = intlSource != nullptr ? intlSource->Clone() : nullptr;
    top->SetIntlSettings(clone);
    if (clone != nullptr) {
      mosa::VCollator* collator = clone->GetCollator();
      mosa::DialectCode language = collator != nullptr ? collator->GetLanguageID() : 0;
      bool replaced = std::find(std::begin(kReplacedCollatorLanguages), std::end(kReplacedCollatorLanguages),
                                language) != std::end(kReplacedCollatorLanguages);
      if (replaced) {
        mosa::VCollator* own = mosa::VICUCollator::Create(kVariableNameCollatorLanguage);
        top->SetCollator(own);
        if (own != nullptr) own->Release();
      } else {
        top->SetCollator(collator);
      }
      clone->Release();
    }
  }
  if (top->GetIntlSettings() == nullptr || top->GetCollator() == nullptr) {
    c->Release();
    return nullptr;
  }
  c->CreateSystemVariables();
  return c;
}
