// Framework error objects, per-task error contexts and the calls that raise errors.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/ILocalizer.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

class VValueBag;

using VNativeError = int32_t;  // the operating system's own number (OSErr, errno), 0 for none

// One error: a 64-bit code (component signature high, number low) and an optional native code.
// Reference counted; the context that holds it keeps its own reference.
class VErrorBase : public VObject, public IRefCountable {
public:
  explicit VErrorBase(VError error, VNativeError native = 0);
  ~VErrorBase() override;

  VString& DebugDump(VString& out) const override;
  // The code as text: the component's four characters and the number, "mosa 100".
  virtual VString& GetErrorString(VString& out) const;
  // The message of the code from the component's localiser; without one, "Error <number>".
  virtual VString& GetErrorDescription(VString& out) const;
  // What was being done; empty in the base.
  virtual VString& GetActionDescription(VString& out) const;
  // Where the error was raised (as the raiser set it); empty by default.
  virtual VString& GetLocation(VString& out) const;
  // The name of the task that raised it.
  virtual VString& GetTaskName(VString& out) const;
  // Everything above on one line, for logs.
  virtual VString& DumpToString(VString& out) const;

  VError GetError() const { return fError; }
  VNativeError GetNativeError() const { return fNativeError; }
  OsType GetComponent() const { return ComponentFromVError(fError); }
  int32_t GetNumber() const { return NumberFromVError(fError); }
  void SetLocation(const VString& location) { fLocation = location; }
  // The parameters of the message's "{key}" placeholders; null when none were given.
  const VValueBag* GetBag() const { return fBag; }
  // Keeps a copy of the bag's attributes and elements (null forgets the bag).
  void SetBag(const VValueBag* bag);

  // Localisers by component signature; the registry keeps a reference. Null unregisters.
  static void RegisterLocalizer(OsType component, ILocalizer* localizer);
  // The registered localiser or null; the reference stays the registry's.
  static ILocalizer* GetLocalizer(OsType component);

private:
  VError fError;
  VNativeError fNativeError;
  VString fLocation;
  VString fTaskName;
  VValueBag* fBag = nullptr;
};

// An ordered list of errors (oldest first), each retained.
class VErrorContext : public VObject, public IRefCountable {
public:
  explicit VErrorContext(bool silent = false) : fSilent(silent) {}
  VErrorContext(const VErrorContext& other);
  ~VErrorContext() override;

  // Appends the error; the caller keeps its own reference.
  void PushRetainedError(VErrorBase* error);
  // Appends every error of the other context (retained).
  void PushErrorsFromContext(const VErrorContext* other);
  const std::vector<VErrorBase*>& GetErrorStack() const { return fErrors; }
  size_t GetErrorCount() const { return fErrors.size(); }
  bool IsEmpty() const { return fErrors.empty(); }
  VErrorBase* GetFirst() const { return fErrors.empty() ? nullptr : fErrors.front(); }
  VErrorBase* GetLast() const { return fErrors.empty() ? nullptr : fErrors.back(); }
  // Code of the last error, VE_OK when there is none.
  VError GetLastError() const { return fErrors.empty() ? VE_OK : fErrors.back()->GetError(); }
  void Flush();

  bool IsSilent() const { return fSilent; }
  void SetSilent(bool silent) { fSilent = silent; }

private:
  std::vector<VErrorBase*> fErrors;
  bool fSilent;
};

// The error contexts of one task: a stack whose bottom context always exists.
// Each task (thread or fiber) has its own; GetCurrent answers the running task's.
class VErrorTaskContext : public VObject {
public:
  VErrorTaskContext();
  ~VErrorTaskContext() override;
  VErrorTaskContext(const VErrorTaskContext&) = delete;
  VErrorTaskContext& operator=(const VErrorTaskContext&) = delete;

  // The running task's context. Threads get one of their own on first use; a fiber
  // scheduler installs the context of the task it switches to with SetCurrent.
  static VErrorTaskContext* GetCurrent();
  // Installs ctx as the running task's context (null: the thread's own); answers the previous.
  static VErrorTaskContext* SetCurrent(VErrorTaskContext* ctx);

  // The innermost context, where errors are pushed.
  VErrorContext* GetLastContext() const { return fStack.back(); }
  VErrorContext* PushNewContext(bool silent = false);
  // Removes the innermost context (never the bottom one). With keepErrors its errors
  // move to the context below; otherwise they are dropped.
  void PopContext(VErrorContext* expected, bool keepErrors);
  size_t GetContextDepth() const { return fStack.size(); }
  // True when some context of the stack is silent (errors are kept, not shown).
  bool IsSilent() const;

  void PushRetainedError(VErrorBase* error);
  // The last error of the innermost context, or null.
  VErrorBase* GetLast() const { return GetLastContext()->GetLast(); }
  // Copies the innermost context's errors into out (appended, retained).
  void GetErrors(VErrorContext& out) const { out.PushErrorsFromContext(GetLastContext()); }
  // Drops the innermost context's errors.
  void Flush() { GetLastContext()->Flush(); }

  // Count of pushes in progress (the language raises it around its pushes).
  int32_t GetPushNesting() const { return fPushNesting; }
  void IncrementPushNesting() { ++fPushNesting; }
  void DecrementPushNesting() { if (fPushNesting > 0) --fPushNesting; }

  void SetTaskName(const VString& name) { fTaskName = name; }
  const VString& GetTaskName() const { return fTaskName; }

private:
  std::vector<VErrorContext*> fStack;
  int32_t fPushNesting = 0;
  VString fTaskName;
};

// Installs a new innermost error context for the scope. keepErrors: errors collected here
// go to the enclosing context at the end of the scope; otherwise they are dropped.
class StErrorContextInstaller {
public:
  explicit StErrorContextInstaller(bool keepErrors = true, bool silentContext = false);
  ~StErrorContextInstaller();
  StErrorContextInstaller(const StErrorContextInstaller&) = delete;
  StErrorContextInstaller& operator=(const StErrorContextInstaller&) = delete;

  VErrorContext* GetContext() const { return fContext; }
  VError GetLastError() const { return fContext->GetLastError(); }
  // Drops what was collected so far.
  void Flush() { fContext->Flush(); }

private:
  VErrorTaskContext* fTaskContext;
  VErrorContext* fContext;
  bool fKeepErrors;
};

// Makes an error of the code, pushes it on the running task's context and answers the code
// (VE_OK pushes nothing).
VError _ThrowError(VError error, VNativeError native = 0);
// Errors of the operating system (OSStatus, errno): component 'natv', the status as number
// and as native code.
constexpr OsType kCOMPONENT_NATIVE = FourCC("natv");
constexpr VError MakeNativeVError(VNativeError native) { return MakeVError(kCOMPONENT_NATIVE, native); }
// Pushes the native error on the running task's context (0 pushes nothing); answers its code.
VError _ThrowNativeError(VNativeError native);
// Pushes an error made by the caller, who keeps its reference; answers its code.
VError _PushRetainedError(VErrorBase* error);

}  // namespace mosa
