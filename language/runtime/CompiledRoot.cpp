// The compiled root: loads the code header and tables once per database, checks and links
// them to the components and plug-ins, fills the call-back table and loads method code on
// first use (relocated as data; the code is a registry function, never run as machine code).
#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/base/memory/PseudoResourceBlocks.h"
#include "language/runtime/CompiledRuntime.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ValueStorage.h"
#include "platform/mosa/core/VValueBag.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

constexpr int64_t kMaxCompiledArea = int64_t(64) << 20;  // larger areas are refused (error 5)

std::map<uint32_t, CompiledMethodFunction>& CompiledRegistryMap() {
  static std::map<uint32_t, CompiledMethodFunction> map;
  return map;
}

ICompiledCodeHost gDefaultCompiledHost;
ICompiledCodeHost* gCompiledHost = &gDefaultCompiledHost;

std::mutex& CompiledLoadLock() {
  static std::mutex m;
  return m;
}

// Failed-load entry: the process aborts (sticky) through its mode context.
extern "C" void CompiledFailedLoadEntry(CompiledProcessBlock* block, int32_t, ValueCell**) {
  if (block == nullptr || block->context == nullptr) return;
  VDBLanguageContext* c = block->context;
  (c->GetOwner() != nullptr ? c->GetOwner() : c)->Abort(true);
}

}  // namespace

// ---- Registry and builder code

void CompiledMethodRegistry::Register(uint32_t id, CompiledMethodFunction function) { CompiledRegistryMap()[id] = function; }
void CompiledMethodRegistry::Unregister(uint32_t id) { CompiledRegistryMap().erase(id); }
CompiledMethodFunction CompiledMethodRegistry::Find(uint32_t id) {
  auto it = CompiledRegistryMap().find(id);
  return it == CompiledRegistryMap().end() ? nullptr : it->second;
}


// ---- Errors

VCompilerRuntimeError::VCompilerRuntimeError(int32_t number, const std::string& databaseName,
                                             const std::string& component, const std::string& method)
    : mosa::VErrorBase(mosa::MakeVError(kCompilerRuntimeComponent, number)) {
  auto text = [](const std::string& s) {
    mosa::VString v;
    v.FromUTF8(s);
    return v;
  };
  mosa::VValueBag bag;
  bag.SetString("db_name", text(databaseName));
  if (!component.empty()) bag.SetString("required_component_name", text(component));
  if (!method.empty()) bag.SetString("required_method_name", text(method));
  SetBag(&bag);
}

// ---- Host

bool ICompiledCodeHost::ReadResource(oldmosa::VZkDatabase*, uint32_t type, int32_t id, std::vector<uint8_t>& out) {
  Handle h = nullptr;
  if (id < INT16_MIN || id > INT16_MAX) return false;
  if (oldmosa::GetPseudoResourceCopy(type, int16_t(id), &h) != 0 || h == nullptr) return false;
  const int32_t n = GetHandleSize(h);
  out.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + std::max(n, 0));
  DisposeHandle(h);
  return true;
}
std::string ICompiledCodeHost::GetDatabaseName(oldmosa::VZkDatabase* d) {
  mosa::VString name;
  GetLanguageRuntimeHost().GetComponentName(d, name);
  return name.ToUTF8();
}
int32_t ICompiledCodeHost::CountComponents(oldmosa::VZkDatabase* d) { return GetLanguageRuntimeHost().CountComponents(d); }
oldmosa::VZkDatabase* ICompiledCodeHost::GetComponentDatabase(oldmosa::VZkDatabase* d, int32_t n) {
  return GetLanguageRuntimeHost().GetComponentDatabase(d, n);
}
bool ICompiledCodeHost::IsUnicodeMode(oldmosa::VZkDatabase* d) { return GetLanguageRuntimeHost().IsUnicodeMode(d); }
bool ICompiledCodeHost::IsRemote(oldmosa::VZkDatabase* d) { return GetLanguageRuntimeHost().IsRemote(d); }

void SetCompiledCodeHost(ICompiledCodeHost* host) { gCompiledHost = host != nullptr ? host : &gDefaultCompiledHost; }
ICompiledCodeHost& GetCompiledCodeHost() { return *gCompiledHost; }

// ---- Root

VDBLanguageRoot_compiled::VDBLanguageRoot_compiled(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent,
                                                   bool unicodeMode)
    : VDBLanguageRoot(database, parent, unicodeMode) {}

VDBLanguageRoot_compiled::~VDBLanguageRoot_compiled() {
  if (fHeader) ReleaseVariableBlock(fInterprocessVars.data(), fHeader->interprocessBase, int32_t(fInterprocessVars.size()));
}

void VDBLanguageRoot_compiled::PushError(int32_t number, const std::string& component, const std::string& method) {
  auto* e = new VCompilerRuntimeError(number, GetCompiledCodeHost().GetDatabaseName(GetDatabase()), component, method);
  mosa::_PushRetainedError(e);
  e->Release();
}

bool VDBLanguageRoot_compiled::LoadCompiledCode() {
  ICompiledCodeHost& host = GetCompiledCodeHost();
  oldmosa::VZkDatabase* db = GetDatabase();
  std::vector<uint8_t> headerBytes, numbers, process, inter, formulas, image, offsets;
  if (!host.ReadResource(db, kCompiledHeaderType, kCompiledHeaderId, headerBytes)) {
    PushError(6);
    return false;
  }
  if (headerBytes.size() >= 60) {
    uint32_t word = 0;
    std::memcpy(&word, headerBytes.data() + 56, 4);
    if ((word & 0x7fffffff) != uint32_t(kCompiledCodeVersion)) {
      PushError(9);
      return false;
    }
  }
  const bool hasNumbers = host.ReadResource(db, kCompiledHeaderType, kCompiledMethodNumbersId, numbers);
  bool hasProcess = host.ReadResource(db, kCompiledHeaderType, kCompiledProcessVarsId, process);
  bool hasInter = host.ReadResource(db, kCompiledHeaderType, kCompiledInterprocessVarsId, inter);
  fHasFormulas = host.ReadResource(db, kCompiledHeaderType, kCompiledFormulasId, formulas);
  bool hasImage = host.ReadResource(db, kCompiledHeaderType, kCompiledAreaImageId, image);
  bool hasOffsets = host.ReadResource(db, kCompiledHeaderType, kCompiledTextOffsetsId, offsets);
  auto stored = ParseStoredCodeHeader(headerBytes);
  if (!hasNumbers || !stored) {
    PushError(6);
    return false;
  }
  fMethodNumbers = ParseMethodNumbers(numbers);

  // Counts and sizes from the header are checked before anything is laid out.
  const int64_t entries = int64_t(stored->FixedEntries()) + stored->MethodCount();
  const int64_t areaSize = int64_t(stored->AreaBaseSize()) + entries * 6;
  const int64_t headerAt = stored->HeaderOffsetInArea();
  if (stored->FixedEntries() != kCompiledFixedEntries || stored->MethodCount() < 0 ||
      stored->ProcessVariableCount() < 0 || stored->InterprocessVariableCount() < 0 || stored->BlockHandleSize() < 0 ||
      stored->AreaBaseSize() < 0 || headerAt < 0 || headerAt > stored->AreaBaseSize()) {
    PushError(6);
    return false;
  }
  if (areaSize > kMaxCompiledArea || stored->BlockHandleSize() > kMaxCompiledArea) {
    PushError(5);
    return false;
  }
  auto pv = ParseVariableDescriptors(hasProcess ? process : std::vector<uint8_t>(), stored->ProcessVariableCount(),
                                     stored->BlockHandleSize());
  auto iv = ParseVariableDescriptors(hasInter ? inter : std::vector<uint8_t>(), stored->InterprocessVariableCount(),
                                     areaSize - headerAt);
  if (!pv || !iv) {
    PushError(6);
    return false;
  }
  fProcessVars = std::move(*pv);
  fInterprocessVars = std::move(*iv);
  fArea.assign(size_t(areaSize), 0);
  if (hasImage && hasOffsets && !image.empty() && !offsets.empty()) {
    // Unicode text constants of the image are not built here: those cells stay empty texts.
    std::memcpy(fArea.data(), image.data(), std::min(image.size(), fArea.size()));
    for (const auto& v : fInterprocessVars) std::memset(fArea.data() + headerAt + v.offset, 0, sizeof(ValueCell));
  }

  CompiledCodeHeader h;
  h.fixedEntries = stored->FixedEntries();
  h.methodCount = stored->MethodCount();
  h.processVariableCount = int32_t(fProcessVars.size());
  h.blockSize = stored->BlockHandleSize();
  h.processVariables = fProcessVars.data();
  h.interprocessVariableCount = int32_t(fInterprocessVars.size());
  h.interprocessVariables = fInterprocessVars.data();
  h.interprocessBase = fArea.data() + headerAt;
  h.interprocessSize = areaSize - headerAt;
  h.codeWord = uint32_t(stored->Word(56));
  h.unicode = stored->UnicodeMode() ? 1 : 0;
  h.root = this;
  fHeader = h;
  fEntryFlags.assign(size_t(entries), 0);
  fHeader->entryFlags = fEntryFlags.data();
  fHeader->callbacks = &fCallbacks;
  InitVariableBlock(fInterprocessVars.data(), fHeader->interprocessBase, int32_t(fInterprocessVars.size()));

  std::vector<int32_t> server;
  if (host.IsRemote(db)) server = host.GetServerMethods(db);
  FillRuntimeCallbackTable(*fHeader, fMethodNumbers, std::move(server));

  if (fHasFormulas) {
    if (formulas.size() < 10) {
      PushError(6);
      return false;
    }
    fFormulas = std::move(formulas);  // kept as stored; the formula list is read where it is run
  }
  if (!LoadLinkInfo()) return false;
  if (IsUnicodeMode() != (fHeader->unicode != 0)) PushError(7);
  return true;
}

bool VDBLanguageRoot_compiled::LoadLinkInfo() {
  ICompiledCodeHost& host = GetCompiledCodeHost();
  std::vector<uint8_t> req, off, comp;
  std::optional<LinkTable> r, o, c;
  if (host.ReadResource(GetDatabase(), kCompiledHeaderType, kCompiledRequiredId, req)) r = ParseMethodLinks(req);
  if (host.ReadResource(GetDatabase(), kCompiledHeaderType, kCompiledOfferedId, off)) o = ParseMethodLinks(off);
  if (host.ReadResource(GetDatabase(), kCompiledHeaderType, kCompiledComponentsId, comp)) c = ParseComponentLinks(comp);
  if (!r || !o || !c) {
    PushError(6);
    return false;
  }
  fRequired = std::move(*r);
  fOffered = std::move(*o);
  fComponents = std::move(*c);
  return true;
}

bool VDBLanguageRoot_compiled::LinkToDatabase(oldmosa::VZkDatabase* database) {
  bool ok = LinkComponents(database);
  if (ok && fHeader) {
    if (fComponentHeaders.empty()) fComponentHeaders.push_back(nullptr);
    fComponentHeaders[0] = &*fHeader;
    fHeader->componentHeaders = fComponentHeaders.data();
    fHeader->importedEntries = fImported.empty() ? nullptr : fImported.data();
  }
  LoadPluginTable(database);
  return ok;
}

bool VDBLanguageRoot_compiled::LinkComponents(oldmosa::VZkDatabase* d) {
  ICompiledCodeHost& host = GetCompiledCodeHost();
  const int32_t k = std::max(host.CountComponents(d), 0);
  fComponentNumbers.assign(size_t(k) + 1, -1);
  fComponentNumbers[0] = 0;
  fComponentHeaders.assign(size_t(k) + 1, nullptr);
  std::vector<VDBLanguageRoot_compiled*> roots(size_t(k) + 1, nullptr);
  bool failed = false;
  const std::string ownName = host.GetDatabaseName(d);
  for (const LinkRecord& rec : fComponents.records) {
    auto name = fComponents.NameAt(rec.nameOffset);
    const int32_t slot = rec.first;
    if (!name || slot < 0 || slot > 0xffff) {  // a damaged record links nothing
      PushError(6);
      failed = true;
      continue;
    }
    int32_t number = -1;
    VDBLanguageRoot_compiled* root = nullptr;
    for (int32_t n = 1; n <= k; ++n) {
      oldmosa::VZkDatabase* c = host.GetComponentDatabase(d, n);
      if (c != nullptr && host.GetDatabaseName(c) == *name) {
        number = n;
        root = host.GetCompiledRoot(c);
        break;
      }
    }
    if (number < 0 && *name == ownName) {
      number = 0;
      root = this;
    }
    if (number < 0) {
      PushError(1, *name);
      failed = true;
      continue;
    }
    if (size_t(slot) >= fComponentNumbers.size()) fComponentNumbers.resize(size_t(slot) + 1, -1);
    fComponentNumbers[size_t(slot)] = number;
    if (size_t(slot) >= roots.size()) {
      roots.resize(size_t(slot) + 1, nullptr);
      fComponentHeaders.resize(size_t(slot) + 1, nullptr);
    }
    if (root == nullptr || root->GetHeader() == nullptr) {
      PushError(4, *name);
      failed = true;
      continue;
    }
    roots[size_t(slot)] = root;
    fComponentHeaders[size_t(slot)] = root->GetHeader();
  }
  if (failed) return false;
  bool ok = true;
  for (const LinkRecord& rec : fRequired.records) {
    auto name = fRequired.NameAt(rec.nameOffset);
    const int32_t slot = rec.first, index = rec.second;
    VDBLanguageRoot_compiled* root =
        (slot >= 0 && size_t(slot) < roots.size()) ? roots[size_t(slot)] : nullptr;
    if (!name || root == nullptr || index < 0 || index > 0xffff) {
      PushError(6);
      ok = false;
      continue;
    }
    const LinkTable& offered = root->fOffered;
    int32_t found = FindOfferedMethod(offered, *name);
    if (found < 0) {
      PushError(2, host.GetDatabaseName(root->GetDatabase()), *name);
      ok = false;
      continue;
    }
    const LinkRecord& q = offered.records[size_t(found)];
    if (!LinkDescriptorsMatch(fRequired, rec, offered, q)) {
      PushError(3, host.GetDatabaseName(root->GetDatabase()), *name);
      ok = false;
      continue;
    }
    if (size_t(index) >= fImported.size()) fImported.resize(size_t(index) + 1, 0);
    fImported[size_t(index)] = q.second;
  }
  return ok;
}

bool VDBLanguageRoot_compiled::LoadPluginTable(oldmosa::VZkDatabase* database) {
  std::vector<uint8_t> bytes;
  if (!GetCompiledCodeHost().ReadResource(database, kCompiledHeaderType, kCompiledPluginsId, bytes)) return true;
  if (bytes.size() < 4) return false;
  auto refs = ParsePluginReferences(bytes);
  if (!refs) return false;
  for (const auto& p : *refs) {
    void* plugin = p.id > 14999 ? GetCompiledCodeHost().FindPluginByName(p.name) : GetCompiledCodeHost().FindPluginById(p.id);
    fPlugins.emplace_back(p.name, plugin);
  }
  return true;
}

int32_t VDBLanguageRoot_compiled::GetMethodNumber(int32_t entry) const {
  return (entry >= 1 && size_t(entry) <= fMethodNumbers.size()) ? fMethodNumbers[size_t(entry) - 1] : 0;
}

int32_t VDBLanguageRoot_compiled::GetMethodEntryIndex(int32_t number) const {
  auto it = std::find(fMethodNumbers.begin(), fMethodNumbers.end(), number);
  return it == fMethodNumbers.end() ? number : int32_t(it - fMethodNumbers.begin()) + 1;
}

bool VDBLanguageRoot_compiled::ReadMethodParameterDescriptor(int32_t number, std::vector<int16_t>& words) {
  std::vector<uint8_t> block;
  if (!GetCompiledCodeHost().ReadResource(GetDatabase(), kCompiledMethodType, number, block)) return false;
  auto layout = ParseCodeBlock(block);
  if (!layout) return false;
  words.insert(words.end(), layout->descriptor.begin(), layout->descriptor.end());
  return true;
}

void VDBLanguageRoot_compiled::GetPluginName(int32_t index, std::u16string& out) const {
  out = (index >= 1 && size_t(index) <= fPlugins.size()) ? fPlugins[size_t(index) - 1].first : std::u16string();
}
void* VDBLanguageRoot_compiled::GetPlugin(int32_t index) const {
  return (index >= 1 && size_t(index) <= fPlugins.size()) ? fPlugins[size_t(index) - 1].second : nullptr;
}

CompiledMethodFunction VDBLanguageRoot_compiled::LoadMethodCode(int32_t entryIndex, CompiledProcessBlock* block) {
  std::lock_guard<std::mutex> lock(CompiledLoadLock());
  if (!fHeader || entryIndex < 1 || entryIndex > fHeader->methodCount) return &CompiledFailedLoadEntry;
  int16_t& flag = fEntryFlags[size_t(kCompiledFixedEntries + entryIndex - 1)];
  ++flag;
  CompiledMethodFunction result = &CompiledFailedLoadEntry;
  auto bytes = std::make_unique<std::vector<uint8_t>>();
  CompiledMethodSlot& slot = fCallbacks.methods[size_t(entryIndex) - 1];
  if (GetCompiledCodeHost().ReadResource(GetDatabase(), kCompiledMethodType, GetMethodNumber(entryIndex), *bytes) &&
      RelocateCodeBlock(*bytes, uint32_t(reinterpret_cast<uintptr_t>(bytes->data())))) {
    const std::vector<uint8_t>& b = *bytes;
    if (b.size() >= 8 && std::memcmp(b.data(), "ZKFN", 4) == 0) {
      uint32_t id = 0;
      std::memcpy(&id, b.data() + 4, 4);
      if (CompiledMethodFunction f = CompiledMethodRegistry::Find(id)) result = f;
    }
    if (result != &CompiledFailedLoadEntry) {
      fLoadedBlocks.push_back(std::move(bytes));
      if (slot.state == CompiledMethodState::kLazy) {
        slot.state = CompiledMethodState::kCode;
        slot.code = result;
      }
    }
  }
  --flag;
  return result;
}

VDBLanguageRoot* CreateCompiledRoot(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent) {
  auto* root = new VDBLanguageRoot_compiled(database, parent, GetCompiledCodeHost().IsUnicodeMode(database));
  if (!root->LoadCompiledCode()) {
    root->Release();
    return nullptr;
  }
  return root;
}

// ---- Call-back table and variables

void FillRuntimeCallbackTable(CompiledCodeHeader& header, const std::vector<int32_t>& methodNumbers,
                              std::vector<int32_t> serverMethods) {
  RuntimeCallbackTable& t = *header.callbacks;
  std::fill(std::begin(t.fixed), std::end(t.fixed), nullptr);
  t.fixed[kEntryCommand] = reinterpret_cast<CompiledEntry>(&CallCommandFromCompiled);
  t.fixed[kEntryRaise11] = reinterpret_cast<CompiledEntry>(
      +[](CompiledProcessBlock* b) -> int32_t { return RaiseCompiledError(b, 11); });
  t.fixed[kEntryAbort] = reinterpret_cast<CompiledEntry>(+[](CompiledProcessBlock* b) {
    if (b != nullptr && b->context != nullptr)
      (b->context->GetOwner() != nullptr ? b->context->GetOwner() : b->context)->Abort(false);
  });
  t.fixed[kEntryCheckArrayIndex] = reinterpret_cast<CompiledEntry>(&CheckArrayIndex);
  t.fixed[kEntryCheckIndexPair] = reinterpret_cast<CompiledEntry>(&CheckIndexPair);
  t.fixed[kEntryCheckStack] = reinterpret_cast<CompiledEntry>(&CheckCompiledStack);
  t.fixed[kEntryDebugMessage] = reinterpret_cast<CompiledEntry>(&PrintDebugMessage);
  for (int32_t i = 0; i < header.fixedEntries; ++i) header.entryFlags[i] = 1;
  std::sort(serverMethods.begin(), serverMethods.end());
  t.methods.assign(size_t(std::max(header.methodCount, 0)), CompiledMethodSlot{});
  for (int32_t i = 0; i < header.methodCount; ++i) {
    int32_t id = size_t(i) < methodNumbers.size() ? methodNumbers[size_t(i)] : 0;
    bool onServer = std::binary_search(serverMethods.begin(), serverMethods.end(), id);
    t.methods[size_t(i)].state = onServer ? CompiledMethodState::kServer : CompiledMethodState::kLazy;
    header.entryFlags[header.fixedEntries + i] = onServer ? 1 : 0;
  }
}

void InitVariableBlock(const CompiledVariableDescriptor* descriptors, uint8_t* base, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const CompiledVariableDescriptor& d = descriptors[i];
    auto* cell = reinterpret_cast<ValueCell*>(base + d.offset);
    const uint8_t kind = d.kind & 0x7f;
    cell->raw[0] = d.kind;
    if (kind == kValueFixedString) cell->fixed.maxLength = int16_t(d.extra);
    if (IsArrayValueKind(kind)) {
      cell->raw[0] = kValueUndefined;
      cell->raw[2] = d.kind;
      int16_t size = int16_t(d.extra);
      std::memcpy(cell->raw + 4, &size, 2);
    }
    if (d.shared != 0) {
      cell->raw[1] = 0;
      int32_t uses = 0;
      std::memcpy(&uses, base + d.offset - 4, 4);
      ++uses;
      std::memcpy(base + d.offset - 4, &uses, 4);
    } else {
      cell->raw[1] = 3;
    }
  }
}

void ReleaseVariableBlock(const CompiledVariableDescriptor* descriptors, uint8_t* base, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    auto* cell = reinterpret_cast<ValueCell*>(base + descriptors[i].offset);
    ReleaseValueStorage(*cell);
    cell->MarkUndefined();
  }
}

void CallCompiledMethodEntry(CompiledProcessBlock* block, int32_t entryIndex, int32_t count, ValueCell** cells) {
  if (block == nullptr || block->header == nullptr || entryIndex < 1 || entryIndex > block->header->methodCount) return;
  const CompiledMethodSlot slot = block->header->callbacks->methods[size_t(entryIndex) - 1];
  switch (slot.state) {
    case CompiledMethodState::kCode:
      slot.code(block, count, cells);
      return;
    case CompiledMethodState::kServer:
      CallServerMethodFromCompiled(entryIndex, block, count, cells);
      return;
    case CompiledMethodState::kFailedLoad:
      CompiledFailedLoadEntry(block, count, cells);
      return;
    case CompiledMethodState::kLazy:
      block->header->root->LoadMethodCode(entryIndex, block)(block, count, cells);
      return;
  }
}
