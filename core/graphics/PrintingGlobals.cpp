// The printing objects destroyed at library shutdown.
#include "core/graphics/PrintingGlobals.h"

namespace oldmosa {

VObject* gPrintingGlobals[kPrintingGlobalCount] = {};

void DestroyPrintingGlobals() {
  for (VObject*& object : gPrintingGlobals) {
    delete object;
    object = nullptr;
  }
}

}  // namespace oldmosa
