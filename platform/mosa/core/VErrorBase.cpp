// Framework error objects, per-task error contexts and the calls that raise errors.
#include "platform/mosa/core/VErrorBase.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/mosa/core/VValueBag.h"

namespace mosa {

namespace {

std::mutex& LocalizerMutex() {
  static std::mutex m;
  return m;
}

std::map<OsType, ILocalizer*>& Localizers() {
  static auto* m = new std::map<OsType, ILocalizer*>();  // lives to the end of the process
  return *m;
}

thread_local VErrorTaskContext* tCurrentContext = nullptr;

VErrorTaskContext* ThreadOwnContext() {
  thread_local std::unique_ptr<VErrorTaskContext> own;
  if (!own) own = std::make_unique<VErrorTaskContext>();
  return own.get();
}

VString ComponentText(OsType c) {
  char b[5] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c), 0};
  for (int i = 0; i < 4; ++i)
    if (uint8_t(b[i]) < 0x20 || uint8_t(b[i]) > 0x7E) b[i] = '?';
  return VString(b);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// VErrorBase

VErrorBase::VErrorBase(VError error, VNativeError native) : fError(error), fNativeError(native) {
  fTaskName = VErrorTaskContext::GetCurrent()->GetTaskName();
}

VErrorBase::~VErrorBase() {
  if (fBag != nullptr) fBag->Release();
}

void VErrorBase::SetBag(const VValueBag* bag) {
  VValueBag* copy = bag != nullptr ? bag->Clone() : nullptr;
  if (fBag != nullptr) fBag->Release();
  fBag = copy;
}

VString& VErrorBase::DebugDump(VString& out) const { return DumpToString(out); }

VString& VErrorBase::GetErrorString(VString& out) const {
  out = ComponentText(GetComponent());
  out.AppendCString(" ");
  out.AppendLong(GetNumber());
  return out;
}

VString& VErrorBase::GetErrorDescription(VString& out) const {
  out.Clear();
  ILocalizer* loc = nullptr;
  {
    std::lock_guard<std::mutex> lock(LocalizerMutex());
    auto it = Localizers().find(GetComponent());
    if (it != Localizers().end()) {
      loc = it->second;
      loc->Retain();
    }
  }
  if (loc != nullptr) {
    VString text;
    bool found = loc->LocalizeErrorMessage(fError, text);
    loc->Release();
    if (found && !text.IsEmpty()) {
      out = text;
      return out;
    }
  }
  out.FromCString("Error ");
  out.AppendLong(GetNumber());
  return out;
}

VString& VErrorBase::GetActionDescription(VString& out) const {
  out.Clear();
  return out;
}

VString& VErrorBase::GetLocation(VString& out) const {
  out = fLocation;
  return out;
}

VString& VErrorBase::GetTaskName(VString& out) const {
  out = fTaskName;
  return out;
}

VString& VErrorBase::DumpToString(VString& out) const {
  VString part;
  out.Clear();
  out.AppendCString("[");
  out.AppendString(GetErrorString(part));
  out.AppendCString("] ");
  out.AppendString(GetErrorDescription(part));
  if (!GetActionDescription(part).IsEmpty()) out.AppendCString(" / ").AppendString(part);
  if (fNativeError != 0) out.AppendCString(" (native ").AppendLong(fNativeError).AppendCString(")");
  if (!GetLocation(part).IsEmpty()) out.AppendCString(" at ").AppendString(part);
  if (!GetTaskName(part).IsEmpty()) out.AppendCString(" in task ").AppendString(part);
  return out;
}

void VErrorBase::RegisterLocalizer(OsType component, ILocalizer* localizer) {
  ILocalizer* old = nullptr;
  {
    std::lock_guard<std::mutex> lock(LocalizerMutex());
    auto it = Localizers().find(component);
    if (it != Localizers().end()) {
      old = it->second;
      Localizers().erase(it);
    }
    if (localizer != nullptr) {
      localizer->Retain();
      Localizers()[component] = localizer;
    }
  }
  if (old != nullptr) old->Release();
}

ILocalizer* VErrorBase::GetLocalizer(OsType component) {
  std::lock_guard<std::mutex> lock(LocalizerMutex());
  auto it = Localizers().find(component);
  return it == Localizers().end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// VErrorContext

VErrorContext::VErrorContext(const VErrorContext& other)
    : VObject(other), IRefCountable(other), fSilent(other.fSilent) {
  PushErrorsFromContext(&other);
}

VErrorContext::~VErrorContext() { Flush(); }

void VErrorContext::PushRetainedError(VErrorBase* error) {
  if (error == nullptr) return;
  error->Retain();
  fErrors.push_back(error);
}

void VErrorContext::PushErrorsFromContext(const VErrorContext* other) {
  if (other == nullptr || other == this) return;
  for (VErrorBase* e : other->fErrors) PushRetainedError(e);
}

void VErrorContext::Flush() {
  std::vector<VErrorBase*> errors;
  errors.swap(fErrors);
  for (VErrorBase* e : errors) e->Release();
}

// ---------------------------------------------------------------------------------------------
// VErrorTaskContext

VErrorTaskContext::VErrorTaskContext() { fStack.push_back(new VErrorContext()); }

VErrorTaskContext::~VErrorTaskContext() {
  if (tCurrentContext == this) tCurrentContext = nullptr;
  for (auto it = fStack.rbegin(); it != fStack.rend(); ++it) (*it)->Release();
}

VErrorTaskContext* VErrorTaskContext::GetCurrent() {
  return tCurrentContext != nullptr ? tCurrentContext : ThreadOwnContext();
}

VErrorTaskContext* VErrorTaskContext::SetCurrent(VErrorTaskContext* ctx) {
  VErrorTaskContext* previous = GetCurrent();
  tCurrentContext = ctx;
  return previous;
}

VErrorContext* VErrorTaskContext::PushNewContext(bool silent) {
  auto* ctx = new VErrorContext(silent);
  fStack.push_back(ctx);
  return ctx;
}

void VErrorTaskContext::PopContext(VErrorContext* expected, bool keepErrors) {
  if (fStack.size() <= 1) return;
  VErrorContext* top = fStack.back();
  if (expected != nullptr && top != expected) return;  // unbalanced pop: leave the stack alone
  fStack.pop_back();
  if (keepErrors) fStack.back()->PushErrorsFromContext(top);
  top->Release();
}

bool VErrorTaskContext::IsSilent() const {
  for (const VErrorContext* c : fStack)
    if (c->IsSilent()) return true;
  return false;
}

void VErrorTaskContext::PushRetainedError(VErrorBase* error) { GetLastContext()->PushRetainedError(error); }

// ---------------------------------------------------------------------------------------------
// StErrorContextInstaller

StErrorContextInstaller::StErrorContextInstaller(bool keepErrors, bool silentContext)
    : fTaskContext(VErrorTaskContext::GetCurrent()), fContext(nullptr), fKeepErrors(keepErrors) {
  fContext = fTaskContext->PushNewContext(silentContext);
}

StErrorContextInstaller::~StErrorContextInstaller() { fTaskContext->PopContext(fContext, fKeepErrors); }

// ---------------------------------------------------------------------------------------------

VError _ThrowError(VError error, VNativeError native) {
  if (error == VE_OK) return VE_OK;
  auto* e = new VErrorBase(error, native);
  VErrorTaskContext::GetCurrent()->PushRetainedError(e);
  e->Release();
  return error;
}

VError _ThrowNativeError(VNativeError native) {
  if (native == 0) return VE_OK;
  return _ThrowError(MakeNativeVError(native), native);
}

VError _PushRetainedError(VErrorBase* error) {
  if (error == nullptr) return VE_OK;
  VErrorTaskContext::GetCurrent()->PushRetainedError(error);
  return error->GetError();
}

}  // namespace mosa
