// The design resource file: the resource file that the design environment writes its forms,
// lists and pictures into. Its texts are in the Mac character set.
#pragma once

#include "core/base/resources/VMacResFile.h"

namespace oldmosa {

class VDesignResFile : public VMacResFile_mac {
 public:
  explicit VDesignResFile(int16_t refNum, bool closeOnDestruction = false)
      : VMacResFile_mac(refNum, false, closeOnDestruction) {}
  ~VDesignResFile() override;

  int32_t GetCharSet() override;
};

}  // namespace oldmosa
