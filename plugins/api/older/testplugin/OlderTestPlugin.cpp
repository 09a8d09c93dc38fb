// A plug-in built on the older library for the tests: each command runs a few library calls
// on its parameters and result.
#include "plugins/api/older/OlderPluginAPI.h"

void PluginMain(int32_t selector, PA_CallParams* params) {
  switch (selector) {
    case 1:  // the short parameter 1, returned as a long
      PA_ReturnLong(params, PA_GetShortParameter(params, 1));
      break;
    case 2: {  // text parameter 1 copied into text parameter 2; its length returned
      static char text[40000];
      const int32_t length = PA_GetTextParameter(params, 1, text);
      PA_SetTextParameter(params, 2, text, length);
      PA_ReturnLong(params, length);
      break;
    }
    case 3: {  // the kind of the variable named by string parameter 1; the last error in 2
      char name[256];
      PA_GetStringParameter(params, 1, name);
      ValueCell variable = PA_GetVariable(name);
      PA_SetLongParameter(params, 2, PA_GetLastError());
      PA_ReturnShort(params, PA_GetVariableKind(variable));
      break;
    }
    case 4:  // a new host handle of long parameter 1 bytes, returned as a BLOB
      PA_ReturnBlobHandle(params, PA_NewHandle(PA_GetLongParameter(params, 1)));
      break;
    default:
      break;
  }
}
