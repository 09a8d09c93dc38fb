// The 'XKEY' reader. Layout (native order: the resource layer flips it on loading): a 16-bit
// count N, then N records of 6 bytes:
// 32-bit command number, key code, flags. Flags bit 7 command, 6 option, 5 shift, 4 toggle,
// 3 command significant, 2 option significant, 1 shift significant.
#include "core/base/system/Shortcuts.h"

#include <cstring>

#include "core/base/resources/VResourceFile.h"

namespace oldmosa {

namespace {

constexpr size_t kRecordSize = 6;

}  // namespace

void LoadShortcuts(VArrayListPtrOf<VShortcut>* list, VResourceFile_base* file, int16_t id) {
  if (list == nullptr || file == nullptr) return;
  Handle resource = file->GetResource(kShortcutResourceType, id, nullptr);
  if (resource == nullptr) return;
  const uint8_t* data = static_cast<const uint8_t*>(file->LockResource(resource));
  const int32_t size = file->GetResourceSize(resource);
  int16_t count = 0;
  if (data != nullptr && size >= 2) std::memcpy(&count, data, 2);
  if (data != nullptr && size >= 2 && count >= 0 && size_t(count) <= (size_t(size) - 2) / kRecordSize) {
    list->RemoveAll(false);
    const uint8_t* p = data + 2;
    for (int16_t i = 0; i < count; ++i, p += kRecordSize) {
      int32_t command = 0;
      std::memcpy(&command, p, 4);
      const uint8_t key = p[4];
      const uint8_t flags = p[5];
      auto* shortcut = new VShortcut(command, key, (flags & 0x80) != 0, (flags & 0x40) != 0, (flags & 0x20) != 0,
                                     (flags & 0x10) != 0);
      if (shortcut == nullptr) break;
      shortcut->SetSignificant((flags & 0x08) != 0, (flags & 0x04) != 0, (flags & 0x02) != 0);
      const int32_t before = list->GetCount();
      list->Add(shortcut);
      if (list->GetCount() == before) {  // the list could not grow
        delete shortcut;
        break;
      }
    }
  }
  file->UnlockResource(resource);
  file->ReleaseResource(resource);
}

}  // namespace oldmosa
