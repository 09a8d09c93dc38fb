// Engine call-back entries and the selector tables.
#include "plugins/host/PluginCallbacks.h"

#include <cstring>

#include "language/values/ValueNumbers.h"
#include "platform/mosa/core/VString.h"
#include "plugins/host/PluginHostServices.h"
#include "plugins/host/PluginInvocation.h"

namespace {

PluginCallbackService sOlderTable[kPluginSelectorLast + 1] = {};
PluginCallbackService sNewerTable[kPluginSelectorExLast - kPluginSelectorExFirst + 1] = {};
bool sGuarded[kPluginSelectorLast + 1] = {};
thread_local bool tSkipGuarded = false;

uint16_t WithoutSign(int16_t selector) {
  const int32_t wide = selector;
  return static_cast<uint16_t>(wide < 0 ? -wide : wide);
}

// The language error raised during the call, cleared once answered. The language does not
// raise into the host's call-backs yet: none.
int16_t TakePendingLanguageError() { return 0; }

}  // namespace

PluginCallbackService SetPluginCallbackService(uint16_t selector, PluginCallbackService service) {
  if (selector > kPluginSelectorLast) return nullptr;
  PluginCallbackService previous = sOlderTable[selector];
  sOlderTable[selector] = service;
  return previous;
}

PluginCallbackService SetPluginCallbackServiceEx(uint16_t selector, PluginCallbackService service) {
  if (selector < kPluginSelectorExFirst || selector > kPluginSelectorExLast) return nullptr;
  PluginCallbackService& slot = sNewerTable[selector - kPluginSelectorExFirst];
  PluginCallbackService previous = slot;
  slot = service;
  return previous;
}

void PluginCallbackSwitch(PluginCallbackCall& call) {
  auto* block = static_cast<PluginCallBlock*>(call.block);
  if (block == nullptr) return;
  if (call.selector > kPluginSelectorLast) {
    block->error = -1;
    return;
  }
  PluginCallbackService service = sOlderTable[call.selector];
  if (service == nullptr) {
    block->error = -1;
    return;
  }
  if (sGuarded[call.selector] && tSkipGuarded) return;
  service(call);
}

void PluginCallbackSwitchEx(PluginCallbackCall& call) {
  auto* block = static_cast<PluginCallBlockEx*>(call.block);
  if (block == nullptr) return;
  if (call.selector >= kPluginSelectorExFirst && call.selector <= kPluginSelectorExLast) {
    if (PluginCallbackService service = sNewerTable[call.selector - kPluginSelectorExFirst]) {
      if (call.selector <= kPluginSelectorLast && sGuarded[call.selector] && tSkipGuarded) return;
      service(call);
      return;
    }
  }
  // The older services work in place on the embedded block.
  PluginCallbackCall older = call;
  older.block = &block->oldBlock;
  PluginCallbackSwitch(older);
}

int16_t EngineCallZk(int16_t selector, PluginCallBlock* block) {
  if (block == nullptr) return 0;
  block->nativeReal = 1;
  block->error = 0;
  PluginCallbackCall call;
  call.block = block;
  call.selector = WithoutSign(selector);
  PluginCallbackSwitch(call);
  return TakePendingLanguageError();
}

int16_t EngineCallZkEx(int16_t selector, PluginCallBlockEx* block) {
  if (block == nullptr) return 0;
  block->oldBlock.error = 0;
  block->oldBlock.nativeReal = 1;
  PluginCallbackCall call;
  call.block = block;
  call.selector = WithoutSign(selector);
  PluginCallbackSwitchEx(call);
  return TakePendingLanguageError();
}

void SetPluginCallbackSkip(bool skip) { tSkipGuarded = skip; }

void SetPluginCallbackGuarded(uint16_t selector, bool guarded) {
  if (selector <= kPluginSelectorLast) sGuarded[selector] = guarded;
}

namespace {

constexpr int16_t kSelProcessNumber = 91;
constexpr int16_t kSelCompiledMode = 56;

void ServeProcessNumber(PluginCallbackCall& call) {
  static_cast<PluginCallBlock*>(call.block)->param1 = PluginHostProcessNumber();
}

// The mode word of the running code: the interpreter runs every method (no compiled mode).
void ServeCompiledMode(PluginCallbackCall& call) { static_cast<PluginCallBlock*>(call.block)->param1 = 0; }

// The host's own services, installed before any call.
const bool sHostServicesInstalled = [] {
  SetPluginCallbackService(kSelProcessNumber, &ServeProcessNumber);
  SetPluginCallbackService(kSelCompiledMode, &ServeCompiledMode);
  return true;
}();

PluginCallbackCall MakePluginCall(void* block, uint16_t selector) {
  PluginCallbackCall call;
  call.block = block;
  call.selector = selector;
  if (const VZkPluginContext* top = GetTopPluginContext()) {
    call.pluginIndex = int16_t(top->pluginIndex);
    call.calcblock = top->languageContext;
  }
  return call;
}

// Mac text (length-prefixed) into a 0-ended UTF-16 field of 256 units.
void MacToUnits(const uint8_t* pstring, PA_Unichar* units) {
  const mosa::VString s(reinterpret_cast<const char*>(pstring + 1), pstring[0], mosa::VTC_SystemCharSet);
  const std::u16string u(s.GetCPointer(), size_t(s.GetLength()));
  const size_t n = std::min<size_t>(u.size(), 255);
  std::memcpy(units, u.data(), n * sizeof(PA_Unichar));
  units[n] = 0;
}

void UnitsToMac(const PA_Unichar* units, uint8_t* pstring, size_t max) {
  size_t n = 0;
  while (n < 255 && units[n] != 0) ++n;
  std::string bytes;
  mosa::VString(std::u16string(units, n).c_str()).ToBlock(bytes, mosa::VTC_SystemCharSet);
  const size_t length = std::min(bytes.size(), max);
  pstring[0] = uint8_t(length);
  std::memcpy(pstring + 1, bytes.data(), length);
}

}  // namespace

void ExpandPluginCallBlock(const PluginCallBlock& older, PluginCallBlockEx& newer, uint32_t flags) {
  newer.oldBlock = older;
  newer.uName[0] = newer.uString[0] = 0;
  if ((flags & 1) != 0) MacToUnits(older.name, newer.uName);
  if ((flags & 2) != 0) MacToUnits(older.string, newer.uString);
  newer.uniString = PA_Unistring();
}

void ShrinkPluginCallBlock(PluginCallBlock& older, const PluginCallBlockEx& newer, uint32_t flags) {
  const int16_t lineCount = older.lineCount;
  older = newer.oldBlock;
  older.lineCount = lineCount;
  if ((flags & 1) != 0) UnitsToMac(newer.uName, older.name, 255);
  if ((flags & 2) != 0) UnitsToMac(newer.uString, older.string, 80);
}

int16_t PluginCallZk(int16_t selector, PluginCallBlock* block) {
  if (block == nullptr) return 0;
  if (selector == kSelProcessNumber) {
    block->param1 = PluginHostProcessNumber();
    return 0;
  }
  const bool legacy = selector > 0;
  const uint16_t positive = WithoutSign(selector);
  block->nativeReal = legacy ? 0 : 1;
  if (legacy && positive != 154 && positive != 56) {
    double d = 0;
    Extended80ToDouble(block->real.extended, &d);
    block->real.native = d;
  }
  block->error = 0;
  PluginCallbackCall call = MakePluginCall(block, positive);
  PluginCallbackSwitch(call);
  if (legacy && positive != 155 && positive != 56) {
    const double d = block->real.native;
    DoubleToExtended80(d, block->real.extended);
  }
  TakePendingLanguageError();
  return 0;
}

int16_t PluginCallZkEx(int16_t selector, PluginCallBlockEx* block) {
  if (block == nullptr) return 0;
  if (selector == kSelProcessNumber) {
    block->oldBlock.param1 = PluginHostProcessNumber();
    return 0;
  }
  block->oldBlock.error = 0;
  block->oldBlock.nativeReal = 1;
  PluginCallbackCall call = MakePluginCall(block, WithoutSign(selector));
  PluginCallbackSwitchEx(call);
  TakePendingLanguageError();
  return 0;
}
