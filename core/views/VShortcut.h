// A keyboard shortcut of the views layer as the library builds it from 'XKEY' records: the
// command, the key character, three modifier flags, an extra flag and a flag word whose option
// bits the loader sets after construction.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VShortcut : public VObject {
 public:
  // Option bits of the flag word.
  static constexpr uint32_t kOptionBit17 = 1u << 17;
  static constexpr uint32_t kOptionBit19 = 1u << 19;
  static constexpr uint32_t kOptionBit21 = 1u << 21;

  VShortcut(int32_t command, uint8_t key, bool modifier1, bool modifier2, bool modifier3, bool extra);
  ~VShortcut() override;

  int32_t GetCommand() const { return fCommand; }
  uint8_t GetKey() const { return fKey; }
  // Modifier 1 to 3, in the order given to the constructor; false for any other number.
  bool GetModifier(int32_t n) const { return n >= 1 && n <= 3 ? fModifiers[n - 1] : false; }
  bool GetExtraFlag() const { return fExtra; }
  uint32_t GetFlags() const { return fFlags; }
  void SetFlags(uint32_t flags) { fFlags = flags; }

 private:
  int32_t fCommand;
  uint8_t fKey;
  bool fModifiers[3];
  bool fExtra;
  uint32_t fFlags = 0;
};

}  // namespace oldmosa
