// Form windows: the window type, options and place of a form, remembered per user in 'POSW'.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "app/database/VZkDatabase_application.h"
#include "app/services/VZkToolbar.h"
#include "app/windows/WindowCreation.h"
#include "app/windows/WindowHelpers.h"
#include "language/runtime/dialogs/MainTaskMessages.h"
#include "platform/bytes/BoundedReader.h"
#include "platform/wm/WindowServer.h"

namespace {

FormWindowLoader gFormLoader;
FormPositionStore gPositionStore;
std::function<int32_t()> gUserSource;

constexpr size_t kPositionEntrySize = 10;

struct Margins {
  int16_t left, top, right, bottom;
};

Margins MarginsOf(int32_t finalType, bool toolbarShown) {
  switch (finalType) {
    case 1: return toolbarShown ? Margins{2, 2, 0, 6} : Margins{2, 0, -2, -2};
    case 4:
    case 8: return toolbarShown ? Margins{3, 1, -4, 6} : Margins{3, -2, -4, -3};
    case 5: return toolbarShown ? Margins{2, 0, -6, 6} : Margins{2, -2, -2, -1};
    case 1984:
    case 1990: return toolbarShown ? Margins{0, 0, 0, 7} : Margins{2, 0, -2, -2};
    default: return {0, 0, 0, 0};
  }
}

int16_t Clamp16(int64_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

int32_t ToolbarHeight() {
  VZkToolbar* toolbar = VZkToolbar::Get();
  return toolbar != nullptr && toolbar->IsVisible() ? toolbar->GetHeight() : 0;
}

int32_t CurrentUser() {
  return gUserSource ? gUserSource() : VZkDatabase_application_impl::GetCurrentUserNumber();
}

}  // namespace

void SetFormWindowLoader(FormWindowLoader loader) { gFormLoader = std::move(loader); }
void SetFormPositionStore(FormPositionStore store) { gPositionStore = std::move(store); }
void SetWindowPositionUserSource(std::function<int32_t()> source) { gUserSource = std::move(source); }
int32_t GetWindowPositionUser() { return CurrentUser(); }

bool FindRememberedWindowRect(const std::vector<uint8_t>& bytes, bool needsSwap, int32_t user, Rect& rect) {
  zk::BoundedReader reader(bytes);
  while (reader.Has(kPositionEntrySize)) {
    const int8_t entryUser = int8_t(reader.U8());
    reader.Skip(1);
    int16_t v[4];
    for (int16_t& x : v) x = int16_t(needsSwap ? reader.BE16() : reader.Host16());
    if (reader.failed()) return false;
    if (entryUser == user) {
      rect = {v[0], v[1], v[2], v[3]};
      return true;
    }
  }
  return false;
}

FormWindowKind FormWindowKindOf(int32_t formType, bool resizable) {
  FormWindowKind k;
  switch (formType) {
    case 1:
      k.type = 1;
      break;
    case 5:
      k.type = resizable ? 8 : 5;
      k.level = 4;
      break;
    case 32:
      k.type = 32;
      k.level = 8;
      k.closeBox = false;
      break;
    case 33:
    case 34:
      k.type = resizable ? 8 : 1;
      k.level = 4;
      k.sheetOfFormWindow = true;
      break;
    case 720:
    case 1984:
      k.type = resizable ? 1990 : 1984;
      k.modalTypeFlag = true;
      break;
    default:
      k.type = resizable ? 8 : 4;
      break;
  }
  return k;
}

Rect ComputeFormWindowRect(const Rect& area, int32_t width, int32_t height, int32_t h, int32_t v, int32_t finalType,
                           bool toolbarShown) {
  const int32_t areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  int64_t left, top;
  switch (h) {
    case kFormWindowLeft: left = area.left; break;
    case kFormWindowRight: left = int64_t(area.right) - width; break;
    case kFormWindowCentredH: left = area.left + areaWidth / 2 - width / 2; break;
    default: left = int64_t(area.left) + h; break;
  }
  switch (v) {
    case kFormWindowTop: top = area.top; break;
    case kFormWindowBottom: top = int64_t(area.bottom) - height; break;
    case kFormWindowCentredV: top = area.top + areaHeight / 2 - height / 2; break;
    default: top = v; break;
  }
  const Margins m = MarginsOf(finalType, toolbarShown);
  if (v == kFormWindowTop) top += m.top;
  else if (v == kFormWindowBottom) top += m.bottom;
  if (h == kFormWindowLeft) left += m.left;
  else if (h == kFormWindowRight) left += m.right;
  return {Clamp16(top), Clamp16(left), Clamp16(top + height), Clamp16(left + width)};
}

WindowRef OpenFormWindow(WindowCallContext& block, void* formReference, int32_t type, int32_t h, int32_t v,
                         bool rememberPosition) {
  FormWindowFacts facts;
  if (!gFormLoader || !gFormLoader(formReference, facts)) return nullptr;
  // The flag bits are taken from the type's magnitude: the final type is chosen by it.
  int64_t code = std::llabs(int64_t(type));
  bool unified = facts.unified, compositing = facts.compositing;
  if (code & 0x2000) unified = true;
  if (code & 0x4000) compositing = true;
  uint32_t options = facts.textured ? 0x18 : facts.hasWebArea ? kWindowOptionCompositing : 0;
  if (code & 0x1000) options |= kWindowOptionCompositing;
  if (code & 0x8000) options |= kWindowOptionCocoa;
  code &= ~int64_t(0x1000 | 0x2000 | 0x4000 | 0x8000);
  if (unified) options |= kWindowOptionUnified;
  if (compositing) options |= kWindowOptionCompositing;

  const FormWindowKind kind = FormWindowKindOf(int32_t(code), facts.resizable);
  if (kind.sheetOfFormWindow && facts.textured) options &= ~uint32_t(0x18);
  WindowRef sheetParent = kind.sheetOfFormWindow ? block.currentFormWindow : nullptr;

  Rect rect{};
  bool remembered = false;
  if (rememberPosition && !block.dialogInOwnContext && gPositionStore.read) {
    std::vector<uint8_t> bytes;
    bool swap = false;
    if (gPositionStore.read(facts.formId, bytes, swap)) {
      Rect saved{};
      if (FindRememberedWindowRect(bytes, swap, CurrentUser(), saved)) {
        PlaceWindowRect(saved);
        if (saved.right > 0 && saved.bottom > 0) {
          rect = saved;
          remembered = true;
        }
      }
    } else if (gPositionStore.addEmpty) {
      gPositionStore.addEmpty(facts.formId);
    }
  }
  if (!remembered) {
    const int32_t toolbarHeight = ToolbarHeight();
    const wm::Rect visible = wm::WindowServer::shared().mainScreen().visible;
    const Rect area = {Clamp16(int64_t(visible.top) + toolbarHeight), Clamp16(visible.left), Clamp16(visible.bottom),
                       Clamp16(visible.right)};
    rect = ComputeFormWindowRect(area, facts.width, facts.height, h, v, kind.type, toolbarHeight > 0);
  }
  WindowRef window = OpenProcessWindow(block, rect, kind.type, kind.level, kind.modalTypeFlag, facts.title,
                                       mosa::VString(), kind.closeBox, sheetParent, options);
  if (!remembered && v == kFormWindowTop && window != nullptr) {
    Rect bar{};
    if (GetWindowBounds(window, kWindowTitleBarRgn, &bar) == noErr) MainTaskMoveWindowStructure(window, bar.left, bar.bottom);
  }
  return window;
}
