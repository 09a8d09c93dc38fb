// Text menus: rows of titled items with marks and shortcuts, separators and items that open
// sub-menus, laid out in four columns (mark, icon and text, modifiers, key) and scrolled by
// arrow rows when taller than the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "core/controls/VMenu.h"
#include "core/controls/VMenuItem.h"

namespace oldmosa {

class VIcon;
class VResourceFile;

// Glyphs of the menu glyph font.
enum : int16_t {
  kMenuGlyphSubMenu = 1,
  kMenuGlyphCheck = 48,
  kMenuGlyphMixed = 50,
  kMenuGlyphArrowUp = 64,
  kMenuGlyphArrowDown = 65,
};

class VMenuItemText : public VMenuItem {
 public:
  VMenuItemText(VTextMenu* owner, int32_t commandNumber, const VString& title, VIcon* icon);
  // The text resolved through the file; an icon of the id when it is not 0.
  VMenuItemText(VTextMenu* owner, VPainter* painter, int32_t commandNumber, VResourceFile* file,
                const uint8_t* text, int16_t iconId, int16_t unused, bool checkable, int32_t position);
  ~VMenuItemText() override;

  bool HasIcon() const override { return fIcon != nullptr; }
  bool HasText() const override { return true; }
  int32_t Measure(VPainter& painter, int32_t rowHeight, int32_t& mark, int32_t& text, int32_t& modifiers,
                  int32_t& key) override;
  void Draw(VPainter& painter, bool hilited, int32_t width, int32_t m, int32_t t, int32_t k, int32_t e) override;
  void GetText(VString& text) const override;
  virtual int32_t GetCustomWidth(VPainter& painter) { return 0; }
  virtual void DrawCustom(VPainter& painter, bool hilited, int32_t width, int32_t m, int32_t t, int32_t k, int32_t e) {}
  // The glyph marking the item: a radio member by its leader's value (-97 mixed, its own number
  // checked), else a checkable item by its value (2 mixed, 1 checked); 0 for none.
  virtual int16_t GetMarkChar(int32_t value, const int32_t* leaderValue, int32_t commandNumber) const;
  // The mark of the item's command now.
  int16_t CurrentMark() const;
  void SetTitle(const VString& title) { fTitle.FromString(title, -1); }

 protected:
  VStr<255> fTitle;
  VIcon* fIcon = nullptr;
};

class VMenuItemName : public VMenuItemText {
 public:
  using VMenuItemText::VMenuItemText;
  void GetText(VString& text) const override;
};

class VMenuItemLine : public VMenuItem {
 public:
  VMenuItemLine(VTextMenu* owner, int32_t position);
  bool IsSeparator() const override { return true; }
  int32_t Measure(VPainter& painter, int32_t rowHeight, int32_t& mark, int32_t& text, int32_t& modifiers,
                  int32_t& key) override;
  void Draw(VPainter& painter, bool hilited, int32_t width, int32_t m, int32_t t, int32_t k, int32_t e) override;
};

class VMenuItemSub : public VMenuItemText {
 public:
  using VMenuItemText::VMenuItemText;
  ~VMenuItemSub() override;
  bool HasSubMenu() const override { return true; }
  void SetLook(int16_t look) override;
  virtual VMenu* GetOrCreateSubMenu(VPainter* painter) = 0;
  virtual void DisposeSubMenu(bool removeFromList);
  VMenu* GetSubMenu() const { return fSubMenu; }

 protected:
  VMenu* fSubMenu = nullptr;
};

class VMenuItemSubText : public VMenuItemSub {
 public:
  // With a command, the sub-menu is read at once from 'XMNU' `menuId` and gives its title.
  VMenuItemSubText(VTextMenu* owner, VPainter* painter, int32_t commandNumber, VResourceFile* file, int16_t menuId,
                   int16_t iconId, int16_t unused);
  void GetText(VString& text) const override;
  VMenu* GetOrCreateSubMenu(VPainter* painter) override { return fSubMenu; }
};

class VMenuItemSubColor : public VMenuItemSub {
 public:
  using VMenuItemSub::VMenuItemSub;
  VMenu* GetOrCreateSubMenu(VPainter* painter) override;
};

class VMenuItemSubPattern : public VMenuItemSub {
 public:
  using VMenuItemSub::VMenuItemSub;
  VMenu* GetOrCreateSubMenu(VPainter* painter) override;
};

class VMenuItemSubFont : public VMenuItemSub {
 public:
  VMenuItemSubFont(VTextMenu* owner, VPainter* painter, int32_t commandNumber, VResourceFile* file,
                   const uint8_t* text, int16_t iconId, int16_t unused, uint8_t listSelector)
      : VMenuItemSub(owner, painter, commandNumber, file, text, iconId, unused, false, 0),
        fListSelector(listSelector) {}
  VMenu* GetOrCreateSubMenu(VPainter* painter) override;

 private:
  uint8_t fListSelector;
};

class VTextMenu : public VMenu {
 public:
  VTextMenu(VFrame* owner, VPainter* painter, int32_t commandNumber, VResourceFile* file, int16_t id);
  VTextMenu(VMenu* parent, VPainter* painter, int32_t commandNumber, VResourceFile* file, int16_t id);
  // Detaches from every item's command, then deletes the items.
  ~VTextMenu() override;

  // Reads 'XMNU' `id`; a record whose item count the data does not hold leaves the menu empty.
  void LoadFromResource(VPainter* painter, VResourceFile* file, int16_t id);
  void Build(VPainter* painter, bool noAttach, bool hierarchical) override;
  void Dispose(bool removeFromList) override;
  void UpdateFromCommand(VCommand* command) override;
  void DoChoice(int16_t item) override;
  VMenu* FindMenuByID(int16_t id) override;
  void SetSmallFont(bool small) override;
  void SetLook(int16_t look) override;
  void ComputeSize(VPainter& painter, int32_t& width, int32_t& height) override;
  void DrawItems(VPainter& painter, int32_t width, int32_t height) override;
  void DrawItem(VPainter& painter, int32_t width, int16_t item, bool hilited) override;
  int16_t FindItem(VPainter& painter, int32_t width, int32_t height, int32_t x, int32_t y, int16_t previous,
                   int16_t& under) override;
  void GetItemRect(int16_t item, int32_t& x, int32_t& y, int32_t& width, int32_t& height) override;
  bool WantsHilite() override { return true; }
  int16_t CountItems() override { return int16_t(fItems.size()); }
  VObject* GetItem(int16_t n) override { return Item(n); }
  int32_t GetWidth() override { return fMark + fText + fModifiers + fKey + 27; }
  bool DrawsThemeHilite() override { return true; }

  VMenuItem* Item(int32_t n) const { return n >= 1 && n <= int32_t(fItems.size()) ? fItems[size_t(n - 1)] : nullptr; }
  // Items join and leave the list themselves.
  void InsertItem(VMenuItem* item, int32_t position);
  void RemoveItem(VMenuItem* item);

  // The rows that fit a height limit: `last` items before the bottom arrow row, `height` the
  // menu's; all of them when the total fits.
  static void Layout(const std::vector<int32_t>& heights, int32_t rowHeight, int32_t limit, int16_t& last,
                     int32_t& height);
  int16_t GetFirstVisible() const { return fFirstVisible; }
  int16_t GetLastVisible() const { return fLastVisible; }
  int16_t GetScrollState() const { return fScrollState; }
  int32_t GetRowHeight() const { return fRowHeight; }
  // Where scrolling stands (owners restoring a menu, tests).
  void SetVisibleRange(int16_t first, int16_t last) { fFirstVisible = first, fLastVisible = last; }

 private:
  void DrawScrollArrow(VPainter& painter, int32_t width, int32_t top, bool bottom, bool hilited);
  void RefreshEnabled(VMenuItem* item);
  int16_t ItemAtY(int32_t y, int32_t firstTop) const;

  std::vector<VMenuItem*> fItems;
  int32_t fTotalHeight = 0;
  int32_t fRowHeight = 0;
  int16_t fFirstVisible = 0;
  int16_t fLastVisible = 0;
  int16_t fScrollState = 0;
  int32_t fMark = 0, fText = 0, fModifiers = 0, fKey = 0;
};

}  // namespace oldmosa
