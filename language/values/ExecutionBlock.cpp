// The execution block, the current block of a process and the resolution of pending errors.
#include "language/values/ExecutionBlock.h"

#include "language/values/LanguageErrorHandler.h"
#include "platform/mosa/core/VErrorBase.h"

namespace {
ICalcblockHost gDefaultHost;
ICalcblockHost* gHost = nullptr;
ICalcblockFormServices gDefaultForms;
ICalcblockFormServices* gForms = nullptr;
}  // namespace

ICalcblockHost& GetCalcblockHost() { return gHost != nullptr ? *gHost : gDefaultHost; }
void SetCalcblockHost(ICalcblockHost* host) { gHost = host; }
ICalcblockFormServices& GetCalcblockFormServices() { return gForms != nullptr ? *gForms : gDefaultForms; }
void SetCalcblockFormServices(ICalcblockFormServices* services) { gForms = services; }

calcblock::calcblock(VDBLanguageContext* context, VFormContext* form, int32_t parameterCount, ValueCell* parameters)
    : fParameterCount(parameterCount), fParameters(parameters), fLanguageContext(context), fFormContext(form) {}

calcblock::calcblock(VFormContext* form) : fFormContext(form) {
  ICalcblockFormServices& forms = GetCalcblockFormServices();
  if (form != nullptr) {
    fDefaultTable = forms.GetTableProxy(form);
    SetTableNumber(forms.GetTableNumber(form));
    fLanguageContext = forms.GetLanguageContext(form);
  }
}

void calcblock::SetTableNumber(int16_t number) {
  // The absolute value of -32768 does not fit: it stays 0.
  fTableNumber = number == INT16_MIN ? 0 : int16_t(number < 0 ? -number : number);
}

oldmosa::VZkDatabase* calcblock::GetDatabase() const { return GetCalcblockHost().GetDatabase(fLanguageContext); }

VDBBaseContext* calcblock::GetBaseContext() const { return GetCalcblockHost().GetBaseContext(fLanguageContext); }

VFormContext* calcblock::GetFormContext() const {
  VFormContext* designated =
      fLanguageContext != nullptr ? GetCalcblockHost().GetDesignatedFormContext(fLanguageContext) : nullptr;
  return designated != nullptr ? designated : fFormContext;
}

saisierec* calcblock::GetEntryContext() const {
  VFormContext* form = GetFormContext();
  return form != nullptr ? GetCalcblockFormServices().GetSaisierec(form) : nullptr;
}

ILanguageErrorContext* calcblock::GetLanguageContext() {
  return fLanguageContext != nullptr ? GetCalcblockHost().GetErrorContext(fLanguageContext) : nullptr;
}

calcblock* GetCurrentCalcblock() { return GetCalcblockHost().GetCurrentCalcblock(); }

int16_t ResolvePendingErrors(calcblock* block) {
  mosa::VErrorTaskContext* task = mosa::VErrorTaskContext::GetCurrent();
  if (task == nullptr || task->GetLast() == nullptr) return 0;
  ICalcblockHost& host = GetCalcblockHost();
  VDBLanguageContext* context = block != nullptr ? block->GetContext() : nullptr;
  int16_t result;
  if (CanShowErrorDialog(block)) {
    HandleLanguageErrors(block != nullptr ? block->GetLanguageContext() : nullptr);
    result = context != nullptr && host.IsAborted(context) ? int16_t(-1000) : int16_t(0);
  } else {
    result = host.KeepLastErrors(context);
  }
  task->Flush();
  return result;
}
