// Library start-up and shutdown.
#include "core/base/system/LibraryStartup.h"

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/resources/VScrap.h"
#include "core/controls/MenuServices.h"
#include "core/graphics/PrintingGlobals.h"
#include "core/graphics/QuickTimeVersion.h"
#include "core/text/TextEngineServices.h"
#include "core/controls/VBlockPool.h"
#include "core/views/VCursor.h"
#include "core/base/system/VEngine.h"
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

void InitLibrary(const VLibraryInitRecord* record, int32_t keyboard, intptr_t engineArgument, bool quickTime) {
  // A second start-up would orphan every object of the first one.
  if (gBlockPool != nullptr) return;
  SetHostEntries(record != nullptr ? record->olderEntry : nullptr, record != nullptr ? record->newerEntry : nullptr);
  gBlockPool = new VBlockPool;
  gMemoryMgr = new VMemoryMgr_Mac;
  VIntlMgr* intl = CreateIntlManager(keyboard);
  gCurrentConverter = intl != nullptr ? intl->GetConverterData() : nullptr;
  gEngine = NewEngine(record, engineArgument);
  gSystem = new VSystem;
  gSystem->LoadFileTypeMappings();
  FinishIntlSetUp(intl);
  gSystem->BuildFontLists();
  gCursor = new VCursor;
  gTip = new VTip;
  gClipScrap = new VClipScrap;
  CreateLookHandlers();
  const int32_t menuAttributes = MenuManagerAttributes();
  InitTextEngine(quickTime ? QuickTimeVersion() : menuAttributes);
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
