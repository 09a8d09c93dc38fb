// Menus that show values rather than text commands: a grid of palette colours with optional
// named colours, and a column of dashed lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/controls/VMenu.h"

namespace oldmosa {

class VValueMultiple;
class VRect;

class VColorMenu : public VCustomMenu {
 public:
  // Swatches 1 to 256 hold palette colours; items from 257 the command's named colours.
  static constexpr int16_t kFirstName = 257;
  static constexpr uint32_t kNameMark = 0xFF000000;

  VColorMenu(VFrame* owner, VPainter* painter, int32_t commandNumber);
  VColorMenu(VMenu* parent, int32_t commandNumber) : VCustomMenu(parent, commandNumber) {}
  ~VColorMenu() override;

  // Reads 'pltt' 9000 of the resource chain: entries the data holds, 256 at most.
  void LoadData() override;
  void ReleaseData() override;
  void ComputeSize(VPainter& painter, int32_t& width, int32_t& height) override;
  void DrawItems(VPainter& painter, int32_t width, int32_t height) override;
  int16_t FindItem(VPainter& painter, int32_t width, int32_t height, int32_t x, int32_t y, int16_t previous,
                   int16_t& under) override;
  void GetItemRect(int16_t item, int32_t& x, int32_t& y, int32_t& width, int32_t& height) override;
  void DoChoice(int16_t item) override;

  // The value a choice stores: a swatch's colour as red + green * 256 + blue * 65536, a name's
  // 1-based index marked by the top byte; 0 when the item holds nothing.
  uint32_t EncodeChoice(int16_t item) const;
  int32_t CountColors() const { return int32_t(fColors.size()); }
  int32_t Gap() const { return fSmall ? 1 : 2; }
  int32_t Swatch() const { return fSmall ? 6 : 8; }
  int32_t Band() const { return fSmall ? 18 : 32; }
  int32_t GridHeight() const { return 17 * Gap() + 16 * Swatch(); }

 private:
  int32_t CurrentColor() const;
  void DrawName(VPainter& painter, int32_t k, int16_t state);
  void FrameSwatch(VPainter& painter, int16_t item);

  // Packed as stored by a choice; loaded between build and disposal.
  std::vector<uint32_t> fColors;
  VValueMultiple* fNames = nullptr;
  int32_t fNameRowHeight = 0;
  int32_t fNameCount = 0;
};

// The system's font names, the current one marked; scrolls when taller than the screen.
class VFontMenu : public VMenu {
 public:
  VFontMenu(VFrame* owner, VPainter* painter, int32_t commandNumber, uint8_t listSelector);
  VFontMenu(VMenu* parent, int32_t commandNumber, uint8_t listSelector)
      : VMenu(parent, commandNumber), fListSelector(listSelector) {}

  void Build(VPainter* painter, bool noAttach, bool hierarchical) override;
  void UpdateFromCommand(VCommand* command) override;
  void DoChoice(int16_t item) override;
  void ComputeSize(VPainter& painter, int32_t& width, int32_t& height) override;
  void DrawItems(VPainter& painter, int32_t width, int32_t height) override;
  int16_t FindItem(VPainter& painter, int32_t width, int32_t height, int32_t x, int32_t y, int16_t previous,
                   int16_t& under) override;
  void GetItemRect(int16_t item, int32_t& x, int32_t& y, int32_t& width, int32_t& height) override;
  int16_t CountItems() override { return int16_t(Names().size()); }

  // Rows of height h under a height limit: all when they fit, else as many as fit with the last
  // row kept for the bottom arrow.
  static void Layout(int32_t count, int32_t rowHeight, int32_t limit, int16_t& last, int32_t& height);
  int16_t GetCurrent() const { return fCurrent; }

 private:
  static const std::vector<std::string>& Names();
  void FindCurrent();
  void DrawRow(VPainter& painter, int32_t n, int32_t y, int32_t width, bool hilited);
  void DrawArrow(VPainter& painter, int32_t y, int32_t width, bool bottom, bool hilited);

  int32_t fTotalHeight = 0;
  int16_t fFirstVisible = 0;
  int16_t fLastVisible = 0;
  int16_t fScrollState = 0;
  int32_t fMarkWidth = 0;
  int32_t fRowHeight = 0;
  int16_t fCurrent = 0;
  uint8_t fListSelector = 0;
};

class VIcon;

class VPatternMenu : public VCustomMenu {
 public:
  VPatternMenu(VFrame* owner, VPainter* painter, int32_t commandNumber);
  VPatternMenu(VMenu* parent, int32_t commandNumber) : VCustomMenu(parent, commandNumber) {}
  ~VPatternMenu() override;

  // Reads 'PAT#' 9000 of the resource chain: the patterns the data holds.
  void LoadData() override;
  void ReleaseData() override;
  void ComputeSize(VPainter& painter, int32_t& width, int32_t& height) override;
  void DrawItems(VPainter& painter, int32_t width, int32_t height) override;
  int16_t FindItem(VPainter& painter, int32_t width, int32_t height, int32_t x, int32_t y, int16_t previous,
                   int16_t& under) override;
  void GetItemRect(int16_t item, int32_t& x, int32_t& y, int32_t& width, int32_t& height) override;
  void DoChoice(int16_t item) override;

  int32_t CountPatterns() const { return int32_t(fPatterns.size()); }
  // Cell n shows pattern n - 1 when the list holds it; cell 1 and cells past the list show none.
  bool ShowsNone(int32_t cell) const { return cell < 2 || cell - 1 > CountPatterns(); }

 private:
  void DrawCell(VPainter& painter, int32_t cell, int32_t current);
  int32_t CellWidth() const { return fSmall ? 16 : 24; }
  int32_t CellHeight() const { return fSmall ? 12 : 16; }
  int32_t Gap() const { return fSmall ? 1 : 2; }

  std::vector<std::vector<uint8_t>> fPatterns;
  bool fLoaded = false;
  VIcon* fNoneIcon = nullptr;
};

class VLineDashMenu : public VCustomMenu {
 public:
  using Dash = std::vector<int16_t>;
  VLineDashMenu(VFrame* owner, VPainter* painter, const std::vector<Dash>& dashes, int32_t commandNumber);

  void ComputeSize(VPainter& painter, int32_t& width, int32_t& height) override;
  void DrawItems(VPainter& painter, int32_t width, int32_t height) override;
  int16_t FindItem(VPainter& painter, int32_t width, int32_t height, int32_t x, int32_t y, int16_t previous,
                   int16_t& under) override;
  void GetItemRect(int16_t item, int32_t& x, int32_t& y, int32_t& width, int32_t& height) override;
  void DoChoice(int16_t item) override;

 private:
  void DrawRow(VPainter& painter, int16_t n, int16_t state);

  std::vector<Dash> fDashes;
};

// The dashed line through the middle of the rectangle: on and off lengths in turn, each pass
// over the pattern starting with a drawn segment, until the end of the pattern once the width
// is reached. An empty pattern draws a solid line.
void DrawDashedLine(VPainter& painter, const VRect& rect, const std::vector<int16_t>& pattern);

// The long value of a choice by item: nothing when the command already holds it.
bool StoreLongChoice(VCommand* command, int32_t value);

}  // namespace oldmosa
