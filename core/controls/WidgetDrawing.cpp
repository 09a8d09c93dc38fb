// The look manager of form-widget drawing and its recording handlers.
#include "core/controls/WidgetDrawing.h"

#include "core/base/system/LookRoutines.h"
#include "core/controls/VLookHandler.h"

namespace oldmosa {

namespace {
WidgetHandlerFactory gWidgetFactory = nullptr;

GCVI_Handler* MakeWidgetHandler(int16_t lookKind) {
  GCVI_Handler* handler = gWidgetFactory != nullptr ? gWidgetFactory(lookKind) : nullptr;
  if (handler != nullptr) return handler;
  if (lookKind == 7) return new GCVI_Handler_Printer;
  return new GCVI_Handler_MacHITheme;
}
}  // namespace

GCVI_Handler::~GCVI_Handler() = default;

bool GCVI_Handler::DrawObject(void*, void*) {
  fCalls.push_back("draw");
  return true;
}

uint32_t GCVI_Handler::GetLookColor(int32_t index) const {
  VLookHandler* look = GetLookHandler(fLookKind > 0 ? fLookKind : 3);
  return look != nullptr ? look->GetColor(index) : GetBuiltInLookColor(index);
}

void SetWidgetHandlerFactory(WidgetHandlerFactory factory) { gWidgetFactory = factory; }

VI_Manager::VI_Manager() : fTheme(MakeWidgetHandler(5)), fPrinter(MakeWidgetHandler(7)) {
  fTheme->InitHandler();
  fPrinter->InitHandler();
}

VI_Manager::~VI_Manager() {
  fTheme->EndHandler();
  fPrinter->EndHandler();
  delete fTheme;
  delete fPrinter;
}

void VI_Manager::StartHandlers() {
  fTheme->StartHandler();
  fPrinter->StartHandler();
}

int16_t VI_Manager::GetLookKind(const GCVI_Handler* handler) const {
  return (handler != nullptr ? handler : fTheme)->GetLookKind();
}

}  // namespace oldmosa
