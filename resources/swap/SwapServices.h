// Swappers of layouts that other subsystems own, reached through procedures they install at
// start-up. Until a subsystem installs its swapper, its layouts are left as they are.
#pragma once

#include <cstdint>

struct SwapServices {
  // Method list ('TPZk' data whose first word is -1).
  void (*methodList)(void* data, int32_t length, bool fileToNative) = nullptr;
  // Form list ('TFZk').
  void (*formList)(void* data, int32_t length, bool fileToNative) = nullptr;
  // Style-sheet list ('Stl#', 'Stlx', 'Styl').
  void (*styleSheetList)(bool fileToNative, int32_t length, void* data) = nullptr;
  // Print record ('PSZk' data over 65 bytes).
  void (*printRecord)(void* data) = nullptr;
  // Classic print data (120 bytes, as in a form list entry).
  void (*classicPrintRecord)(void* data) = nullptr;
  // Users-and-groups record ('PAZk').
  void (*securityRecord)(bool fileToNative, int32_t length, void* data, bool flag) = nullptr;
};

// Installs the procedures (null members leave those layouts alone). Start-up and tests.
void SetSwapServices(const SwapServices& services);
SwapServices GetSwapServices();

void SwapMethodList(void* data, int32_t length, bool fileToNative);
void SwapFormList(void* data, int32_t length, bool fileToNative);
void SwapStyleSheetList(bool fileToNative, int32_t length, void* data);
void SwapPrintRecord(void* data);
void SwapClassicPrintRecord(void* data);
void SwapSecurityRecord(bool fileToNative, int32_t length, void* data, bool flag);
