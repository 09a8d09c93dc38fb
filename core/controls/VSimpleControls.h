// The simple controls: a read-only text box split into tab columns, an icon chosen by the
// command's value, a grip that starts a drag, and a lock-key light.
#pragma once

#include <cstdint>
#include <vector>

#include "core/controls/VControl.h"

namespace oldmosa {

class VArrayWord;
class VIcon;
class VPainter;
class VResourceFile;

class VTextBox : public VControl {
 public:
  // With an id and a file, placed from the 'XTXT' record (60 x 20 at (0, 0) when it is missing).
  VTextBox(VView* parent, VPainter* painter, VResourceFile* file, int16_t id, int32_t commandNumber);

  void DrawSelf(VPainter& painter) override;
  VFrame* Clone(VView* newParent, VPainter* painter) override;
  void CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) override;

  int16_t GetColumnWidth() const { return fColumnWidth; }
  void SetColumnWidth(int16_t width) { fColumnWidth = width; }

  // Where each tab-separated column of the text goes: pen at (x, y), units [start, start + length).
  struct Column {
    int32_t x;
    int32_t y;
    int32_t start;
    int32_t length;
  };
  static std::vector<Column> Columns(const VString& text, int16_t columnWidth, int32_t height);

 private:
  int16_t fColumnWidth = 0;
};

class VIconControl : public VControl {
 public:
  // With an id and a file, made from the 'XICO' record (60 x 20 when it is missing).
  VIconControl(VView* parent, VPainter* painter, VResourceFile* file, int16_t id, int32_t commandNumber);
  ~VIconControl() override;

  void DrawSelf(VPainter& painter) override;
  VFrame* Clone(VView* newParent, VPainter* painter) override;
  void CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) override;

  // The icon id paired with the command's value; 0 without value or pair.
  int16_t GetIconIdForValue() const;
  const VIcon* GetIcon() const { return fIcon; }

 private:
  void SetIcon(VIcon* icon);

  VArrayWord* fValues = nullptr;
  VArrayWord* fIconIds = nullptr;
  VIcon* fIcon = nullptr;
  bool fOwnsArrays = false;
  bool fOwnsIcon = false;
  VResourceFile* fFile = nullptr;
};

class VDragArea : public VControl {
 public:
  explicit VDragArea(VView* parent);

  void DrawSelf(VPainter& painter) override;
  // Sends -992 with the click to the parent.
  bool MouseDown(const VClic& click) override;
  int32_t GetCursorAt(const VPoint& point) override { return 9001; }
  VFrame* Clone(VView* newParent, VPainter* painter) override;
};

class VKeyListener : public VControl {
 public:
  // Keys watched: -900 Caps Lock, -899 the keypad Clear key.
  enum : int32_t { kCapsLock = -900, kClearKey = -899 };
  // With an id and a file, made from the 'XKLI' record (60 x 20 when it is missing).
  VKeyListener(VView* parent, VPainter* painter, VResourceFile* file, int16_t id, int32_t commandNumber);

  void DrawSelf(VPainter& painter) override;
  // Redraws when the key's state changed; no tips.
  void Idle(bool inBackground) override;
  VFrame* Clone(VView* newParent, VPainter* painter) override;

  int32_t GetKey() const { return fKey; }
  bool IsKeyDown() const { return fKeyDown; }

 private:
  bool ReadKey() const;

  int32_t fKey = 0;
  bool fKeyDown = false;
};

}  // namespace oldmosa
