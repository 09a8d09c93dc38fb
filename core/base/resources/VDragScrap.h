// The drag data holder: the scrap interface over the data of a drag the host tracks (through the
// engine's pasteboard services) or, without a host drag, over data kept in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/resources/VScrap.h"

namespace oldmosa {

class VDragScrap : public VScrap {
 public:
  VDragScrap() = default;
  // Over the host's drag: its data reference is asked once (0 when the host gives none, and then
  // every read gives nothing).
  explicit VDragScrap(intptr_t dragContext);
  ~VDragScrap() override;

  intptr_t GetDragContext() const { return fDragContext; }
  intptr_t GetPasteboard() const { return fPasteboard; }

  // Kinds held, each once.
  int32_t CountAvailableKinds() override;
  bool HasKindNamed(const VString& kind) override;
  // A copy owned by the caller (memory-manager handle), null when the kind is absent.
  Handle GetDataNamed(const VString& kind) override;
  int32_t GetDataSizeNamed(const VString& kind) override;
  // Replaces the data of a kind already held; false for a negative length or a null
  // address with a length.
  bool PutDataNamed(const VString& kind, const void* data, int32_t length) override;
  // A new VPictData of the 'PICT' data, null when there is none.
  VPictData* GetScrapPicture() override;

  // The n-th kind held (from 1, in the order first stored); 0 when fewer.
  uint32_t GetKind(int32_t n) const;
  // Drops every kind.
  void Empty();

 private:
  struct Flavor {
    uint32_t kind;
    std::vector<char> data;
  };
  const Flavor* Find(uint32_t kind) const;
  std::vector<Flavor> fFlavors;
  intptr_t fDragContext = 0;
  intptr_t fPasteboard = 0;
};

}  // namespace oldmosa
