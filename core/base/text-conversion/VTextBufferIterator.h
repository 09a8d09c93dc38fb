// Walks the characters of a length-prefixed string in a Mac code page.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"
#include "core/text/intl/IntlServices.h"

namespace oldmosa {

class VTextBufferIterator : public VObject {
public:
  // Starts at the first character of the text; a null manager means the current one.
  explicit VTextBufferIterator(const uint8_t* pstring, VIntlMgr* mgr = nullptr);
  ~VTextBufferIterator() override;
  VTextBufferIterator(const VTextBufferIterator&) = delete;
  VTextBufferIterator& operator=(const VTextBufferIterator&) = delete;

  // Recomputes the double-byte indicator for the current position (0 at the end or without
  // converter data).
  virtual void UpdateDoubleByteKind();

  // The current byte (null at the end) and whether it starts a two-byte character.
  const uint8_t* GetPosition() const { return fStepper.fPosition; }
  bool IsDoubleByte() const { return fStepper.fKind == -1; }
  // Moves to the next character; false at the end.
  bool Next();

private:
  VTextStepper fStepper;
};

}  // namespace oldmosa
