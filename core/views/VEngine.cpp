// The engine and its host state.
#include "core/views/VEngine.h"

#include "core/base/values/EngineHostLink.h"
#include "core/views/VDesignResFile.h"

namespace oldmosa {

VEngine* gEngine = nullptr;
VChainListPtrOf<VObject>* gDialogList = nullptr;
IHostResourceContext* gResourceContext = nullptr;

namespace {
EngineFactory gFactory = nullptr;
}

VEngine::VEngine(const PluginInitParams*, IEngineDelegate* delegate) : fDelegate(delegate) {
  gDialogList = new VChainListPtrOf<VObject>;
  RefreshHostState();
}

VEngine::~VEngine() {
  // The dialogs are not the engine's: the list forgets them without deleting them.
  delete gDialogList;
  gDialogList = nullptr;
  delete fDesignResFile;
  fDesignResFile = nullptr;
  gResourceContext = nullptr;
}

void VEngine::RefreshHostState() {
  if (fDelegate != nullptr) {
    bool first = false, second = false, third = false, fourth = false, fifth = false;
    fDelegate->GetHostFlags(&first, &second, &third, &fourth, &fifth);
    fDatabaseFlag = fourth;
    fResourceContext = fDelegate->GetResourceContext();
  }
  gResourceContext = fDelegate != nullptr ? fResourceContext : nullptr;

  int16_t firstFile = -1;
  int16_t secondFile = 0;
  if (fDelegate != nullptr) {
    fDelegate->GetDesignResFileRefs(&firstFile, &secondFile);
  } else if (GetOlderHostEntry() != nullptr) {
    PluginCallBlock block;
    CallOlderHost(-347, block);
    firstFile = block.tableNumber;
    secondFile = block.fieldNumber;
  }

  delete fDesignResFile;
  fDesignResFile = new VDesignResFile(firstFile, secondFile);
}

void SetEngineFactory(EngineFactory factory) { gFactory = factory; }

VEngine* NewEngine(const PluginInitParams* initBlock, IEngineDelegate* delegate) {
  return gFactory != nullptr ? gFactory(initBlock, delegate) : new VEngine(initBlock, delegate);
}

}  // namespace oldmosa
