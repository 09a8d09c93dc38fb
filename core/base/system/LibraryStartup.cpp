// Library start-up and shutdown.
#include "core/base/system/LibraryStartup.h"

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/resources/VScrap.h"
#include "core/controls/MenuServices.h"
#include "core/graphics/PrintingGlobals.h"
#include "core/graphics/QuickTimeComponents.h"
#include "core/graphics/QuickTimeVersion.h"
#include "core/text/TextEngineServices.h"
#include "core/controls/VBlockPool.h"
#include "core/views/VCursor.h"
#include "core/views/VEngine.h"
#include "core/controls/VLookHandler.h"
#include "core/base/system/VSystem.h"
#include "core/views/VTip.h"
#include "core/text/intl/VIntlMgr.h"

namespace oldmosa {

VBlockPool* gBlockPool = nullptr;
VClipScrap* gClipScrap = nullptr;
VIntlConverterData* gCurrentConverter = nullptr;

namespace {

template <class T>
void DeleteAndClear(T*& object) {
  delete object;
  object = nullptr;
}

}  // namespace

void InitLibrary(const PluginInitParams* initBlock, int32_t keyboard, IEngineDelegate* delegate, bool quickTime) {
  // A second start-up would orphan every object of the first one.
  if (gBlockPool != nullptr) return;
  SetHostEntries(initBlock != nullptr ? initBlock->callZk : nullptr, initBlock != nullptr ? initBlock->callZkEx : nullptr);
  gBlockPool = new VBlockPool;
  gMemoryMgr = new VMemoryMgr_Mac;
  VIntlMgr* intl = CreateIntlManager(keyboard);
  gCurrentConverter = intl != nullptr ? intl->GetConverterData() : nullptr;
  gEngine = NewEngine(initBlock, delegate);
  gSystem = new VSystem;
  gSystem->LoadFileTypeMappings();
  FinishIntlSetUp(intl);
  gSystem->BuildFontLists();
  gCursor = new VCursor;
  gTip = new VTip;
  gClipScrap = new VClipScrap;
  CreateLookHandlers();
  const int32_t menuAttributes = MenuManagerAttributes();
  InitQuickTimeVersion();
  InitTextEngine(quickTime ? GetQuickTimeVersion() : menuAttributes);
}

void ShutdownLibrary() {
  if (gBlockPool == nullptr) return;
  DestroyPrintingGlobals();
  DestroyMenuGlobal();
  DestroyLookHandlers();
  ReleaseTextEngine();
  DeleteAndClear(gClipScrap);
  DeleteAndClear(gTip);
  DeleteAndClear(gCursor);
  ReleaseTextEngineFiles();
  DeleteAndClear(gEngine);
  DeleteAndClear(gSystem);
  gCurrentConverter = nullptr;
  ReleaseIntlManager();
  DeleteAndClear(gMemoryMgr);
  gBlockPool->Cleanup();
  DeleteAndClear(gBlockPool);
  SetHostEntries(nullptr, nullptr);
}

}  // namespace oldmosa
