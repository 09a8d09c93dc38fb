// Text menus and their items.
#include "core/controls/VTextMenu.h"

#include <algorithm>
#include <cstring>

#include "core/base/resources/VResourceFile.h"
#include "core/base/values/VScalarValues.h"
#include "core/controls/VValueMenus.h"
#include "core/graphics/VIcon.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VRect.h"
#include "core/views/VCommand.h"
#include "core/views/VShortcut.h"
#include "platform/bytes/BoundedReader.h"

namespace oldmosa {

namespace {
constexpr uint32_t kTextMenuKind = 0x584D4E55;  // 'XMNU'
constexpr size_t kMenuHeader = 38, kItemRecord = 48;
constexpr int32_t kLeaderMixed = -97;

uint32_t FourCC(const char (&c)[5]) {
  return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
         uint8_t(c[3]);
}

// Widths in the menu glyph font.
int32_t GlyphWidth(VPainter& painter, int16_t glyph) {
  painter.PushFont();
  painter.SetFontName("%Menu");
  const auto width = int32_t(painter.GetCharWidth(uint8_t(glyph)));
  painter.PopFont();
  return width;
}
void DrawGlyph(VPainter& painter, int16_t glyph, int32_t x, int32_t baseline) {
  painter.PushFont();
  painter.SetFontName("%Menu");
  const uint8_t c = uint8_t(glyph);
  painter.MoveTo(x, baseline);
  painter.DrawTextBytes(&c, 1, 0);
  painter.PopFont();
}
int32_t IconSide(const VIcon* icon, bool width) {
  if (icon == nullptr) return 0;
  VRect r(*icon);
  return width ? r.GetWidth() : r.GetHeight();
}
}  // namespace

// ---- Items

VMenuItem::VMenuItem(VTextMenu* owner, int32_t commandNumber, int32_t position) : fOwner(owner) {
  if (owner == nullptr) return;
  owner->InsertItem(this, position);
  fCommand = owner->FindCommand(commandNumber);
}

VMenuItem::~VMenuItem() {
  Bind(nullptr);
  if (fOwner != nullptr) fOwner->RemoveItem(this);
}

int32_t VMenuItem::Measure(VPainter&, int32_t rowHeight, int32_t& mark, int32_t& text, int32_t& modifiers,
                           int32_t& key) {
  mark = text = modifiers = key = 0;
  fHeight = 0;
  return rowHeight;
}

void VMenuItem::GetText(VString& text) const { text.Clear(); }

void VMenuItem::Bind(VCommand* command) {
  if (command == fBound) return;
  if (fBound != nullptr) fBound->RemoveMenuItem(this);
  fBound = command;
  if (command != nullptr) command->AddMenuItem(this);
}

void VMenuItem::UpdateFromCommand() {
  ++fUpdates;
  if (fOwner != nullptr) fOwner->UpdateFromCommand(fBound);
}

int32_t VMenuItem::GetCommandNumber() const { return fCommand != nullptr ? fCommand->GetNumber() : 0; }

VMenuItemText::VMenuItemText(VTextMenu* owner, int32_t commandNumber, const VString& title, VIcon* icon)
    : VMenuItem(owner, commandNumber, 0), fIcon(icon) {
  fTitle.FromString(title, kCurrentElement);
}

VMenuItemText::VMenuItemText(VTextMenu* owner, VPainter*, int32_t commandNumber, VResourceFile* file,
                             const uint8_t* text, int16_t iconId, int16_t, bool checkable, int32_t position)
    : VMenuItem(owner, commandNumber, position) {
  fCheckable = checkable;
  if (text != nullptr && text[0] != 0) {
    if (file != nullptr) file->GetText(fTitle, text);
    else fTitle.FromPString(text, kCharSet_Mac);
  }
  if (iconId != 0) fIcon = new VIcon(file, iconId);
}

VMenuItemText::~VMenuItemText() { delete fIcon; }

void VMenuItemText::GetText(VString& text) const { text.FromString(fTitle, kCurrentElement); }

void VMenuItemName::GetText(VString& text) const {
  if (fCommand != nullptr) fCommand->CopyName(text);
  else text.Clear();
}

int16_t VMenuItemText::GetMarkChar(int32_t value, const int32_t* leaderValue, int32_t commandNumber) const {
  if (leaderValue != nullptr) {
    if (*leaderValue == kLeaderMixed) return kMenuGlyphMixed;
    return *leaderValue == commandNumber ? kMenuGlyphCheck : 0;
  }
  if (!fCheckable || fCommand == nullptr || fCommand->GetValue() == nullptr) return 0;
  return value == 2 ? kMenuGlyphMixed : value == 1 ? kMenuGlyphCheck : 0;
}

int16_t VMenuItemText::CurrentMark() const {
  if (fCommand == nullptr) return 0;
  int32_t leader = 0;
  const VCommand* group = fCommand->GetGroup();
  if (group != nullptr) leader = group->GetLong();
  return GetMarkChar(fCommand->GetLong(), group != nullptr ? &leader : nullptr, fCommand->GetNumber());
}

int32_t VMenuItemText::Measure(VPainter& painter, int32_t rowHeight, int32_t& mark, int32_t& text,
                               int32_t& modifiers, int32_t& key) {
  int32_t height = rowHeight;
  const int16_t glyph = CurrentMark();
  mark = glyph != 0 ? GlyphWidth(painter, glyph) : 0;
  int32_t iconPart = 0;
  if (fIcon != nullptr) {
    iconPart = IconSide(fIcon, true) + 4;
    height = std::max(height, IconSide(fIcon, false) + 2);
  }
  VText title;
  GetText(title);
  text = iconPart + (title.GetLength() > 0 ? int32_t(painter.GetTextWidth(title)) : GetCustomWidth(painter)) + 25;
  modifiers = key = 0;
  if (HasSubMenu()) {
    modifiers = GlyphWidth(painter, kMenuGlyphSubMenu);
  } else if (fCommand != nullptr && fOwner != nullptr) {
    // The shortcut measured as its display text.
    if (VShortcut* shortcut = fOwner->FindShortcut(fCommand->GetNumber())) {
      VStr<63> keys;
      shortcut->GetDisplayText(keys);
      key = int32_t(painter.GetTextWidth(keys));
    }
  }
  fHeight = height;
  return height;
}

void VMenuItemText::Draw(VPainter& painter, bool hilited, int32_t width, int32_t m, int32_t t, int32_t k,
                         int32_t e) {
  const bool enabled = fEnabled && fCommand != nullptr && fCommand->IsEnabled();
  painter.SetFillColorIndex(hilited ? 34 : 33);
  painter.FillRect(0, 0, width, fHeight);
  painter.SetTextColorIndex(hilited && enabled ? 32 : enabled ? 25 : 29);
  painter.SetFontFromLook(fSmall ? 1 : 0);
  const int32_t baseline = ((fHeight - painter.GetLineHeight()) >> 1) + painter.GetFontAscent();
  if (const int16_t glyph = CurrentMark(); glyph != 0) DrawGlyph(painter, glyph, 4, baseline);
  int32_t iconPart = 0;
  if (fIcon != nullptr) {
    iconPart = IconSide(fIcon, true) + 4;
    painter.PushOrigin(m + 8, (fHeight - IconSide(fIcon, false)) >> 1);
    painter.DrawIcon(*fIcon, enabled ? 0 : hilited ? 1 : 2);
    painter.PopOrigin();
  }
  VText title;
  GetText(title);
  if (title.GetLength() > 0) painter.DrawText(title, m + 8 + iconPart, baseline);
  else DrawCustom(painter, hilited, width, m, t, k, e);
  const int32_t right = m + t + k + 16;
  if (HasSubMenu()) {
    DrawGlyph(painter, kMenuGlyphSubMenu, right - GlyphWidth(painter, kMenuGlyphSubMenu), baseline);
  } else if (fCommand != nullptr && fOwner != nullptr) {
    if (VShortcut* shortcut = fOwner->FindShortcut(fCommand->GetNumber())) {
      VStr<63> keys;
      shortcut->GetDisplayText(keys);
      painter.DrawText(keys, right, baseline);
    }
  }
}

VMenuItemLine::VMenuItemLine(VTextMenu* owner, int32_t position) : VMenuItem(owner, 0, position) { fEnabled = false; }

int32_t VMenuItemLine::Measure(VPainter&, int32_t rowHeight, int32_t& mark, int32_t& text, int32_t& modifiers,
                               int32_t& key) {
  mark = text = modifiers = key = 0;
  fHeight = rowHeight >> 1;
  return fHeight;
}

void VMenuItemLine::Draw(VPainter& painter, bool, int32_t width, int32_t, int32_t, int32_t, int32_t) {
  painter.DrawLookBox(7, 0, 0, fHeight >> 1, width, 0, nullptr, 0);
}

VMenuItemSub::~VMenuItemSub() { delete fSubMenu; }

void VMenuItemSub::SetLook(int16_t look) {
  VMenuItem::SetLook(look);
  if (fSubMenu != nullptr) fSubMenu->SetLook(look);
}

void VMenuItemSub::DisposeSubMenu(bool removeFromList) {
  if (fSubMenu != nullptr) fSubMenu->Dispose(removeFromList);
}

VMenuItemSubText::VMenuItemSubText(VTextMenu* owner, VPainter* painter, int32_t commandNumber, VResourceFile* file,
                                   int16_t menuId, int16_t iconId, int16_t unused)
    : VMenuItemSub(owner, painter, commandNumber, file, nullptr, iconId, unused, false, 0) {
  if (fCommand == nullptr) return;
  fSubMenu = new VTextMenu(owner, painter, fCommand->GetNumber(), file, menuId);
  fTitle.FromString(fSubMenu->GetTitle(), kCurrentElement);
}

void VMenuItemSubText::GetText(VString& text) const {
  if (fSubMenu != nullptr) text.FromString(fSubMenu->GetTitle(), kCurrentElement);
  else text.Clear();
}

VMenu* VMenuItemSubColor::GetOrCreateSubMenu(VPainter*) {
  if (fSubMenu == nullptr && fCommand != nullptr && fOwner != nullptr) {
    fSubMenu = new VColorMenu(fOwner, fCommand->GetNumber());
  }
  return fSubMenu;
}

VMenu* VMenuItemSubPattern::GetOrCreateSubMenu(VPainter*) {
  if (fSubMenu == nullptr && fCommand != nullptr && fOwner != nullptr) {
    fSubMenu = new VPatternMenu(fOwner, fCommand->GetNumber());
  }
  return fSubMenu;
}

VMenu* VMenuItemSubFont::GetOrCreateSubMenu(VPainter*) {
  if (fSubMenu == nullptr && fCommand != nullptr && fOwner != nullptr) {
    fSubMenu = new VFontMenu(fOwner, fCommand->GetNumber(), fListSelector);
  }
  return fSubMenu;
}

// ---- Text menu

VTextMenu::VTextMenu(VFrame* owner, VPainter* painter, int32_t commandNumber, VResourceFile* file, int16_t id)
    : VMenu(owner, commandNumber) {
  LoadFromResource(painter, file, id);
}

VTextMenu::VTextMenu(VMenu* parent, VPainter* painter, int32_t commandNumber, VResourceFile* file, int16_t id)
    : VMenu(parent, commandNumber) {
  LoadFromResource(painter, file, id);
}

VTextMenu::~VTextMenu() {
  // Commands keep no pointer to a menu that goes.
  const std::vector<VMenuItem*> items = fItems;
  for (VMenuItem* item : items) {
    item->Bind(nullptr);
    delete item;
  }
  fLink.Bind(nullptr);
}

void VTextMenu::InsertItem(VMenuItem* item, int32_t position) {
  if (position <= 0 || position > int32_t(fItems.size())) fItems.push_back(item);
  else fItems.insert(fItems.begin() + (position - 1), item);
}

void VTextMenu::RemoveItem(VMenuItem* item) { fItems.erase(std::remove(fItems.begin(), fItems.end(), item), fItems.end()); }

void VTextMenu::LoadFromResource(VPainter* painter, VResourceFile* file, int16_t id) {
  if (file == nullptr || id == 0) return;
  std::vector<uint8_t> data;
  Handle resource = file->GetResource(kTextMenuKind, id, nullptr);
  if (resource == nullptr) return;
  const int32_t size = file->GetResourceSize(resource);
  const auto* bytes = static_cast<const uint8_t*>(file->LockResource(resource));
  if (bytes != nullptr && size > 0) data.assign(bytes, bytes + size);
  file->UnlockResource(resource);
  file->ReleaseResource(resource);
  if (data.size() < kMenuHeader) return;
  zk::BoundedReader record(data);
  const int16_t count = int16_t(record.Host16At(36));
  // A count the data does not hold is a damaged record: read as missing.
  if (count < 0 || !zk::RangeFits(kMenuHeader, uint64_t(count) * kItemRecord, data.size())) return;
  // The Pascal texts of the record (at most 31 characters), cut to the bytes left.
  auto pascal = [&](size_t offset, uint8_t (&out)[33]) {
    zk::BoundedReader reader(data);
    reader.Seek(offset);
    const size_t length = std::min<size_t>(reader.U8(), 31);
    const std::span<const uint8_t> bytes = reader.Bytes(std::min(length, reader.remaining()));
    out[0] = uint8_t(bytes.size());
    if (!bytes.empty()) std::memcpy(out + 1, bytes.data(), bytes.size());
  };
  uint8_t title[33];
  pascal(0, title);
  file->GetText(fTitle, title);
  if (fCommand == nullptr) fCommand = FindCommand(int32_t(record.LE32At(32)));
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = kMenuHeader + size_t(i) * kItemRecord;
    uint8_t text[33];
    pascal(at, text);
    const int16_t iconId = int16_t(record.Host16At(at + 32)), unused = int16_t(record.Host16At(at + 34));
    const int32_t number = int32_t(record.LE32At(at + 36));
    const uint32_t kind = record.LE32At(at + 40);
    // The flags word stays in the file's order.
    const int16_t flags = int16_t(record.BE16At(at + 44));
    const int16_t tag = int16_t(record.Host16At(at + 46));
    const bool checkable = (flags & 0x80) != 0;
    VMenuItem* item = nullptr;
    if (kind == FourCC("TEXT")) {
      item = new VMenuItemText(this, painter, number, file, text, iconId, unused, checkable, 0);
    } else if (kind == FourCC("NAME")) {
      item = new VMenuItemName(this, painter, number, file, text, iconId, unused, checkable, 0);
    } else if (kind == FourCC("LINE")) {
      item = new VMenuItemLine(this, 0);
    } else if (kind == FourCC("HIER")) {
      int32_t sub = 0;
      for (int32_t c = 1; c <= text[0] && text[c] >= '0' && text[c] <= '9'; ++c) sub = sub * 10 + (text[c] - '0');
      item = new VMenuItemSubText(this, painter, number, file, int16_t(sub), iconId, unused);
    } else if (kind == FourCC("HCOL")) {
      item = new VMenuItemSubColor(this, painter, number, file, text, iconId, unused, false, 0);
    } else if (kind == FourCC("HPAT")) {
      item = new VMenuItemSubPattern(this, painter, number, file, text, iconId, unused, false, 0);
    } else if (kind == FourCC("FNTT") || kind == FourCC("FONT")) {
      item = new VMenuItemSubFont(this, painter, number, file, text, iconId, unused, kind == FourCC("FONT") ? 1 : 0);
    }
    if (item != nullptr) item->SetTag(tag);
  }
}

void VTextMenu::RefreshEnabled(VMenuItem* item) {
  if (item->IsSeparator()) return;
  VCommand* command = item->GetCommand();
  item->SetEnabled(command != nullptr && fCommand != nullptr && command->IsEnabled() && fCommand->IsEnabled());
}

void VTextMenu::Build(VPainter* painter, bool noAttach, bool hierarchical) {
  if (fSystemMenu == nullptr) {
    if (!MakeSystemMenu(noAttach, hierarchical)) return;
    if (!noAttach && !hierarchical) fLink.Bind(fCommand);
  }
  if (CountMenuItems(fSystemMenu) > 0) {
    for (VMenuItem* item : fItems) {
      RefreshEnabled(item);
      if (auto* sub = dynamic_cast<VMenuItemSub*>(item); sub != nullptr && sub->GetSubMenu() != nullptr) {
        sub->GetSubMenu()->Build(painter, noAttach, true);
      }
    }
    return;
  }
  const uint8_t placeholder[2] = {1, 'V'};
  MenuItemIndex n = 0;
  for (VMenuItem* item : fItems) {
    AppendMenu(fSystemMenu, placeholder);
    ++n;
    if (item->IsSeparator()) continue;
    if (!noAttach && item->GetCommand() != nullptr) item->Bind(item->GetCommand());
    RefreshEnabled(item);
    if (auto* sub = dynamic_cast<VMenuItemSub*>(item)) {
      VMenu* menu = sub->GetOrCreateSubMenu(painter);
      if (menu == nullptr) continue;
      menu->SetLook(fLook);
      menu->SetSmallFont(fSmall);
      menu->Build(painter, noAttach, true);
      if (menu->GetSystemMenu() != nullptr) {
        SetItemCmd(fSystemMenu, n, hMenuCmd);
        SetItemMark(fSystemMenu, n, CharParameter(GetMenuID(menu->GetSystemMenu())));
      }
    }
  }
  CalcMenuSize(fSystemMenu);
}

void VTextMenu::Dispose(bool removeFromList) {
  for (VMenuItem* item : fItems) {
    item->Bind(nullptr);
    if (auto* sub = dynamic_cast<VMenuItemSub*>(item)) sub->DisposeSubMenu(removeFromList);
  }
  fLink.Bind(nullptr);
  DisposeSystemMenu(removeFromList);
}

void VTextMenu::UpdateFromCommand(VCommand*) {
  if (fSystemMenu == nullptr) return;
  VPainter* painter = GetPainter();
  Build(painter, false, false);
  ReleasePainter();
}

void VTextMenu::DoChoice(int16_t n) {
  VMenuItem* item = Item(n);
  if (item == nullptr || item->GetCommand() == nullptr) return;
  VCommand* command = item->GetCommand();
  if (VCommand* leader = command->GetGroup()) {
    VLong on(1);
    command->SetGroupValue(nullptr, &on, false, 1);
    Notify(this, leader->GetNumber(), item->GetTag());
    return;
  }
  if (item->IsCheckable()) {
    const VValue* value = command->GetValue();
    const bool isLong = value != nullptr && value->GetValueKind() == kValueKind_Long;
    const int32_t next = isLong && value->GetLong(kCurrentElement) == 1 ? 0 : 1;
    command->SetGroupValue(nullptr, new VLong(next), true, 1);
  }
  Notify(this, command->GetNumber(), item->GetTag());
}

VMenu* VTextMenu::FindMenuByID(int16_t id) {
  if (VMenu* self = VMenu::FindMenuByID(id)) return self;
  for (VMenuItem* item : fItems) {
    auto* sub = dynamic_cast<VMenuItemSub*>(item);
    if (sub == nullptr || sub->GetSubMenu() == nullptr) continue;
    if (VMenu* found = sub->GetSubMenu()->FindMenuByID(id)) return found;
  }
  return nullptr;
}

void VTextMenu::SetSmallFont(bool small) {
  VMenu::SetSmallFont(small);
  for (VMenuItem* item : fItems) item->SetSmall(small);
}

void VTextMenu::SetLook(int16_t look) {
  VMenu::SetLook(look);
  for (VMenuItem* item : fItems) item->SetLook(look);
}

void VTextMenu::Layout(const std::vector<int32_t>& heights, int32_t rowHeight, int32_t limit, int16_t& last,
                       int32_t& height) {
  int32_t total = 0, fitting = 0;
  last = 0;
  for (int32_t h : heights) {
    total += h;
    if (total + rowHeight < limit) {
      ++last;
      fitting = total;
    }
  }
  height = total <= limit ? total : fitting + rowHeight;
}

void VTextMenu::ComputeSize(VPainter& painter, int32_t& width, int32_t& height) {
  painter.SetFontFromLook(fSmall ? 1 : 0);
  int32_t r = painter.GetLineHeight();
  const int16_t look = painter.GetLookId();
  if (fSmall || (look != 4 && look != 5)) r += 2;
  fRowHeight = r + 3;
  const auto c = int32_t(painter.GetCharWidth(18));
  fMark = fText = fModifiers = 0;
  fKey = c;
  fScrollState = 0;
  fFirstVisible = 1;
  std::vector<int32_t> heights;
  for (VMenuItem* item : fItems) {
    int32_t m = 0, t = 0, k = 0, e = 0;
    heights.push_back(item->Measure(painter, fRowHeight, m, t, k, e));
    fMark = std::max(fMark, m), fText = std::max(fText, t);
    fModifiers = std::max(fModifiers, k), fKey = std::max(fKey, e);
  }
  fTotalHeight = 0;
  for (int32_t h : heights) fTotalHeight += h;
  Layout(heights, fRowHeight, height, fLastVisible, height);
  fMark = std::max(fMark, c);
  width = fModifiers != 0 || fKey != 0 ? fMark + fText + fModifiers + fKey + 27 : fMark + fText + 19;
}

void VTextMenu::DrawScrollArrow(VPainter& painter, int32_t width, int32_t top, bool bottom, bool hilited) {
  const bool enabled = fCommand == nullptr || fCommand->IsEnabled();
  painter.SetFillColorIndex(hilited ? 34 : 33);
  painter.FillRect(0, top, width, fRowHeight);
  painter.SetTextColorIndex(hilited ? 28 : enabled ? 25 : 29);
  DrawGlyph(painter, bottom ? kMenuGlyphArrowDown : kMenuGlyphArrowUp, 2 * fMark, top + painter.GetFontAscent());
}

void VTextMenu::DrawItems(VPainter& painter, int32_t width, int32_t height) {
  painter.SetFontFromLook(fSmall ? 1 : 0);
  auto draw = [&](VMenuItem* item, int32_t y) {
    painter.PushOrigin(0, y);
    item->Draw(painter, false, width, fMark, fText, fModifiers, fKey);
    painter.PopOrigin();
  };
  if (height >= fTotalHeight) {
    int32_t y = 0;
    for (VMenuItem* item : fItems) {
      draw(item, y);
      y += item->GetHeight();
    }
    return;
  }
  int32_t y = 0;
  if (fFirstVisible >= 2) {
    DrawScrollArrow(painter, width, 0, false, false);
    y = fRowHeight;
  }
  for (int32_t n = fFirstVisible; n <= fLastVisible; ++n) {
    if (VMenuItem* item = Item(n)) {
      draw(item, y);
      y += item->GetHeight();
    }
  }
  if (fLastVisible < CountItems()) DrawScrollArrow(painter, width, height - fRowHeight, true, false);
}

void VTextMenu::GetItemRect(int16_t n, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  if (n <= 0 || Item(n) == nullptr) return;
  x = 0;
  y = fFirstVisible <= 1 ? 0 : fRowHeight;
  for (int32_t i = std::max<int32_t>(fFirstVisible, 1); i < n; ++i) y += Item(i)->GetHeight();
  height = Item(n)->GetHeight();
}

void VTextMenu::DrawItem(VPainter& painter, int32_t width, int16_t n, bool hilited) {
  VMenuItem* item = Item(n);
  if (item == nullptr) return;
  int32_t x = 0, y = 0, w = width, h = 0;
  GetItemRect(n, x, y, w, h);
  painter.PushOrigin(0, y);
  item->Draw(painter, hilited, width, fMark, fText, fModifiers, fKey);
  painter.PopOrigin();
}

int16_t VTextMenu::ItemAtY(int32_t y, int32_t firstTop) const {
  int32_t top = firstTop;
  for (int32_t n = std::max<int32_t>(fFirstVisible, 1); n <= int32_t(fItems.size()); ++n) {
    const int32_t h = fItems[size_t(n - 1)]->GetHeight();
    if (y < top + h) return int16_t(n);
    top += h;
  }
  return 0;
}

int16_t VTextMenu::FindItem(VPainter& painter, int32_t width, int32_t height, int32_t x, int32_t y, int16_t previous,
                            int16_t& under) {
  const auto count = int16_t(fItems.size());
  if (height >= fTotalHeight) {
    int16_t item = 0;
    if (x > 0 && x < width && y > 0 && y < height) {
      const int16_t saved = fFirstVisible;
      fFirstVisible = 1;
      item = ItemAtY(y, 0);
      fFirstVisible = saved;
    }
    under = item;
    return item != 0 && Item(item)->IsEnabled() ? item : 0;
  }
  int16_t item = 0, state = 0;
  if (x < 0 || x > width || y < 0 || y > height) {
    state = 0;
  } else if (fFirstVisible > 1 && y <= fRowHeight) {
    state = 1;
  } else if (fLastVisible < count && y >= height - fRowHeight) {
    state = 2;
  } else {
    item = ItemAtY(y, fFirstVisible > 1 ? fRowHeight : 0);
    under = item;
    if (item != 0 && !Item(item)->IsEnabled()) item = 0;
  }
  if (item == previous && state == 0) {
    fScrollState = 0;
    return item;
  }
  if (fScrollState != 0 && fScrollState != state) {
    DrawScrollArrow(painter, width, fScrollState == 1 ? 0 : height - fRowHeight, fScrollState == 2, false);
  }
  const int32_t area = height - 2 * fRowHeight;
  if (state == 1) {
    int32_t step = fFirstVisible > 4 && y < fRowHeight / 2 ? 3 : 1;
    const bool bottomAbsent = fLastVisible == count;
    fFirstVisible = int16_t(fFirstVisible - step);
    fLastVisible = int16_t(fLastVisible - step);
    VRect band(0, fRowHeight, width, std::max(area, 0));
    painter.ScrollRect(band, 0, step * fRowHeight);
    int32_t top = fRowHeight;
    if (fFirstVisible <= 2) {
      fFirstVisible = 1;
      ++step;
      item = 1;
      state = 0;
      top = 0;
    }
    DrawBackground(painter, width, top + step * fRowHeight);
    for (int32_t i = 0; i < step; ++i) {
      if (VMenuItem* exposed = Item(fFirstVisible + i)) {
        painter.PushOrigin(0, top + i * fRowHeight);
        exposed->Draw(painter, false, width, fMark, fText, fModifiers, fKey);
        painter.PopOrigin();
      }
    }
    if (bottomAbsent) {
      fLastVisible = int16_t(fLastVisible - 1);
      DrawScrollArrow(painter, width, height - fRowHeight, true, false);
    }
  } else if (state == 2) {
    int32_t step = count - fLastVisible > 4 && y > height - fRowHeight / 2 ? 3 : 1;
    const bool topAbsent = fFirstVisible == 1;
    fFirstVisible = int16_t(fFirstVisible + step);
    fLastVisible = int16_t(fLastVisible + step);
    VRect band(0, fRowHeight, width, std::max(area, 0));
    painter.ScrollRect(band, 0, -step * fRowHeight);
    if (fLastVisible + 1 >= count) {
      fLastVisible = count;
      ++step;
      item = count;
      state = 0;
    }
    for (int32_t i = 0; i < step; ++i) {
      if (VMenuItem* exposed = Item(fLastVisible - step + 1 + i)) {
        painter.PushOrigin(0, height - fRowHeight - (step - i) * fRowHeight);
        exposed->Draw(painter, false, width, fMark, fText, fModifiers, fKey);
        painter.PopOrigin();
      }
    }
    if (topAbsent) {
      fFirstVisible = int16_t(fFirstVisible + 1);
      DrawScrollArrow(painter, width, 0, false, true);
    }
  }
  if (state != 0 && state != fScrollState) {
    DrawScrollArrow(painter, width, state == 1 ? 0 : height - fRowHeight, state == 2, true);
  }
  fScrollState = state;
  return item;
}

}  // namespace oldmosa
