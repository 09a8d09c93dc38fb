// Walks the characters of a length-prefixed string in a Mac code page.
#include "core/base/text-conversion/VTextBufferIterator.h"

namespace oldmosa {

VTextBufferIterator::VTextBufferIterator(const uint8_t* pstring, VIntlMgr* mgr) {
  InitTextIterator(fStepper, pstring + 1, pstring[0], false, mgr);
}

// The stepper releases the retained converter data.
VTextBufferIterator::~VTextBufferIterator() = default;

void VTextBufferIterator::UpdateDoubleByteKind() {
  if (fStepper.fPosition == nullptr || fStepper.fConverterData == nullptr) fStepper.fKind = 0;
}

bool VTextBufferIterator::Next() {
  if (fStepper.fPosition == nullptr || fStepper.fStep == nullptr) return false;
  return fStepper.fStep(fStepper) && fStepper.fPosition != nullptr;
}

}  // namespace oldmosa
