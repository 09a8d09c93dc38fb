// The evaluator's view of language contexts: variables by scope, the root's comparison
// precision and text mode, pointer equality.
#include "language/runtime/EvaluatorServices.h"

#include "language/runtime/LanguageContexts.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/constants/Constants.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/eval/EvaluatorHost.h"

namespace {

class RuntimeEvaluatorHost : public IEvaluatorHost {
 public:
  double GetRealComparisonPrecision(VDBLanguageContext* context) override {
    VDBLanguageRoot* root = context != nullptr ? context->GetRoot() : nullptr;
    return root != nullptr ? root->GetRealComparisonPrecision() : 1e-6;
  }
  bool IsUnicodeMode(VDBLanguageContext* context) override {
    VDBLanguageRoot* root = context != nullptr ? context->GetRoot() : nullptr;
    return root != nullptr && root->IsUnicodeMode();
  }
  bool IsCompiledDatabase(VDBLanguageContext* context) override {
    return context != nullptr && context->IsCompiledDatabase();
  }
  bool ArePointerHandlesEqual(VDBLanguageContext* context, Handle a, Handle b) override {
    return context != nullptr ? context->ArePointerHandlesEqual(a, b) : IEvaluatorHost::ArePointerHandlesEqual(context, a, b);
  }
  bool LookupVariable(VDBLanguageContext* context, uint8_t scope, const uint8_t* name, int32_t owner,
                      ValueCell* view, bool* declared) override {
    if (context == nullptr) return false;
    bool d = false;
    bool found = context->LookupVariable(scope, name, owner, view, &d, nullptr, nullptr);
    if (declared != nullptr) *declared = found && d;
    return found;
  }
  VariableEntry* FindVariableEntry(VDBLanguageContext* context, uint8_t scope, const uint8_t* name,
                                   int32_t owner) override {
    return context != nullptr ? context->FindVariableEntry(scope, name, owner) : nullptr;
  }
  int16_t AssignVariable(VDBLanguageContext* context, uint8_t scope, const uint8_t* name, int32_t owner,
                         ValueCell* cell) override {
    return context != nullptr ? context->AssignVariable(scope, name, owner, cell) : int16_t(-1);
  }
  int32_t GetOwnerForScope(VDBLanguageContext* context, uint8_t scope) override {
    VDBLanguageContext* interpreted = context != nullptr ? context->GetInterpretedContext() : nullptr;
    if (interpreted == nullptr) return 0;
    PointerRecord record;
    uint8_t empty[1] = {0};
    return interpreted->MakeVariableReference(scope, empty, -1, record) ? record.Owner() : 0;
  }
  int16_t StoreVariable(VDBLanguageContext* context, uint8_t scope, const uint8_t* name, int32_t owner,
                        ValueCell* cell, int32_t mode) override {
    return context != nullptr ? context->StoreVariable(scope, name, owner, cell, mode, nullptr, nullptr) : int16_t(-1);
  }
  bool IsAborted(VDBLanguageContext* context) override { return context != nullptr && context->IsAborted(); }
  bool IsOnErrorEnabled(VDBLanguageContext* context) override {
    return context != nullptr && context->IsOnErrorEnabled();
  }
  void RunOnErrorMethod(VDBLanguageContext* context, int16_t error) override {
    if (context == nullptr) return;
    VDBLanguageContext* target = context->GetOwner() != nullptr ? context->GetOwner() : context;
    VDBLanguageRoot* root = target->GetRoot();
    GetLanguageRuntimeHost().RunOnErrorMethod(root != nullptr ? root->GetDatabase() : nullptr, target, error);
  }
  bool YieldBeforeLine(VDBLanguageContext* context) override { return GetLanguageRuntimeHost().YieldBeforeStatement(); }
  void ServeDebuggerRequest(VDBLanguageContext* context) override {
    GetLanguageRuntimeHost().ProcessPendingDebugRequest();
  }
};

RuntimeEvaluatorHost gEvaluatorHost;

}  // namespace

void InstallEvaluatorServices() {
  SetEvaluatorHost(&gEvaluatorHost);
  SetInterpretedCodeRunner(&RunInterpretedCode);
  InstallConstantsServices();
}
