// Clipboard and drag data holders: data stored and fetched by kind, with text conveniences.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/memory/VObject.h"
#include "platform/mac/MacTypes.h"

namespace oldmosa {

class VString;
class VPictData;

constexpr uint32_t kScrapKindText = 0x54455854;         // 'TEXT'
constexpr uint32_t kScrapKindUnicodeText = 0x75747874;  // 'utxt'
constexpr uint32_t kScrapKindPicture = 0x50494354;      // 'PICT'

// Kinds are four-character codes; the named operations take them as a string of their four
// characters, highest byte first.
class VScrap : public VObject {
 public:
  VScrap() = default;
  ~VScrap() override;

  virtual int32_t CountAvailableKinds() = 0;
  virtual bool HasKind(uint32_t kind);
  // A handle owned by the caller, null when the kind is absent.
  virtual Handle GetData(uint32_t kind);
  virtual int32_t GetDataSize(uint32_t kind);
  virtual bool PutData(uint32_t kind, const void* data, int32_t length);
  virtual bool HasKindNamed(const VString& kind) = 0;
  virtual Handle GetDataNamed(const VString& kind) = 0;
  virtual int32_t GetDataSizeNamed(const VString& kind) = 0;
  virtual bool PutDataNamed(const VString& kind, const void* data, int32_t length) = 0;
  // Kind 1 (PICT bytes): stored as 'PICT'; kind 109 (a framework picture): false here; any other
  // kind: converted to PICT and stored. The answer of PutData.
  virtual bool PutPicture(const VPictData& picture);
  // A new picture (owned by the caller) from the scrap, null when none.
  virtual VPictData* GetScrapPicture() = 0;
  // Stores the text as 'utxt' (UTF-16) and as 'TEXT' (Mac set); true when both were stored.
  virtual bool PutText(const VString& text);
  // A new text (owned by the caller) from 'utxt', else from 'TEXT'; null when neither is there.
  virtual VString* NewTextFromScrap();
  virtual bool GetTextFromScrap(VString& destination);
};

// The clipboard, reached through the engine's clipboard services.
class VClipScrap : public VScrap {
 public:
  VClipScrap();
  ~VClipScrap() override;

  int32_t CountAvailableKinds() override;
  bool HasKindNamed(const VString& kind) override;
  Handle GetDataNamed(const VString& kind) override;
  int32_t GetDataSizeNamed(const VString& kind) override;
  bool PutDataNamed(const VString& kind, const void* data, int32_t length) override;
  // A framework picture goes to the engine's put-picture service; others as in VScrap.
  bool PutPicture(const VPictData& picture) override;
  // The engine's clipboard picture as a new MOSA_VPictureData, or null.
  VPictData* GetScrapPicture() override;

  void RegisterKind(uint32_t kind);
  // The n-th (from 1) registered kind found available by the last CountAvailableKinds; 0 when fewer.
  uint32_t GetAvailableKind(int32_t n) const;
  // Registration count of a kind, 0 when not registered.
  int16_t GetRegistrationCount(uint32_t kind) const;
  // The engine's clipboard reference (0 when the engine gave none).
  intptr_t GetReference() const { return fReference; }

 private:
  struct KindRecord {
    uint32_t kind;
    int16_t count;
    uint8_t available;
  };
  std::vector<KindRecord> fKinds;
  intptr_t fReference = 0;
};

}  // namespace oldmosa
