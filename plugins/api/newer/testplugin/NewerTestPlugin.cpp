// A plug-in built on the newer library for the tests: each command runs a few library calls.
#include "plugins/api/newer/NewerPluginAPI.h"

void PluginMain(int32_t selector, PA_CallParams* params) {
  switch (selector) {
    case 1: {  // an alert with the text that parameter 1 points at
      const auto* text = *static_cast<const PA_Unichar* const*>(static_cast<void**>(params->parameters)[0]);
      PA_Alert(text, 7);
      break;
    }
    case 2: {  // a Unicode string made and disposed of; its length into the result
      PA_Unistring record = PA_CreateUnistring(u"plug-in");
      *static_cast<int32_t*>(params->result) = PA_GetUnistringLength(&record);
      PA_DisposeUnistring(&record);
      break;
    }
    default:
      break;
  }
}
