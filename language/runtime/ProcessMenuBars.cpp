#include "language/runtime/ProcessMenuBars.h"

#include "language/runtime/ProcessScheduler.h"

namespace {
ProcessMenuBarFactory gFactory = nullptr;
IProcessMenuServices gDefaultMenuServices;
IProcessMenuServices* gMenuServices = &gDefaultMenuServices;
}  // namespace

IProcessMenuBar* GetProcessMenuBar(int32_t n) {
  processinfo* entry = GetProcessEntry(n);
  return entry != nullptr ? entry->menuBar : nullptr;
}

void SetProcessMenuBar(int32_t n, IProcessMenuBar* bar) {
  processinfo* entry = GetProcessEntry(n);
  if (entry == nullptr || (bar != nullptr && entry->menuBar == bar)) return;
  if (bar != nullptr)
    bar->Retain();
  else if (gFactory != nullptr)
    bar = gFactory();
  IProcessMenuBar* old = entry->menuBar;
  entry->menuBar = bar;
  if (old != nullptr) {
    if (bar != nullptr && old->IsInstalled()) bar->Install();
    old->Release();
  }
}

void SetProcessMenuBarFactory(ProcessMenuBarFactory factory) { gFactory = factory; }

IProcessMenuServices& GetProcessMenuServices() { return *gMenuServices; }
void SetProcessMenuServices(IProcessMenuServices* services) {
  gMenuServices = services != nullptr ? services : &gDefaultMenuServices;
}
