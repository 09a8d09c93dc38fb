// Control of the older library: a view bound to one command of its window, which holds the
// control's value and enabled state. The control draws that value through its look, tells its
// parent by sending the command's number, and shows the command's name as a help tip when the
// pointer rests on it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/controls/VMenuItem.h"
#include "core/views/VView.h"

namespace oldmosa {

class VCommand;
class VResourceFile;
class VString;

class VControl : public VView {
 public:
  explicit VControl(VView* parent, const VRect* bounds = nullptr) : VView(parent, bounds) {}
  ~VControl() override;

  bool IsControl() const override { return true; }
  // Changing the flag redraws the value (mode 1).
  void SetVisible(bool visible) override;
  // Visible, enabled, active and not hidden by a parent.
  bool CanTakeFocus() override;
  // The view's copy, then bound to the source's command with its enabled state.
  void CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) override;

  // Help tips: the pointer enters, moves inside, rests (idle passes) and leaves.
  void SetCursorAt(const VPoint& point) override;
  void MouseMovedInside(const VPoint& point) override;
  void IdleFrame(bool inBackground) override;
  void MouseLeft() override;
  // Sends the command's number to the parent's chain; no tip until the pointer moves again.
  bool MouseDown(const VClic& click) override;
  // Tip state 0 with the flag, 255 (no tips) without.
  void EnableTips(bool enable) { fTipState = enable ? 0 : 255; }
  // 0 idle, 1 waiting, 2 shown, 3 done until the pointer moves again, 255 off.
  uint8_t GetTipState() const { return fTipState; }

  // Binds the control to the command (null: unbinds), adding it to the command's controls.
  void Bind(VCommand* command);
  // Unbinds, then binds to command `number` of the frame chain (0 or not found: stays unbound)
  // and takes its enabled state.
  void BindCommand(int32_t number);
  VCommand* GetBoundCommand() const { return fCommand; }
  // 0 without command.
  int32_t GetCommandNumber() const;
  // A command the control is bound to goes away: the control forgets it.
  virtual void ForgetCommand(VCommand* going) {
    if (going == fCommand) fCommand = nullptr;
  }

  // A composite control may answer the number of the control it holds.
  virtual int32_t GetSubCommandNumber() { return 0; }
  // Gives the command a value of the control's kind when it has none (a long 0).
  virtual void EnsureValue();
  // The command's value as text; empty without command.
  virtual void GetText(VString& text);
  // Called by the command for each bound control when the value changed: marks it and redraws
  // when shown.
  virtual void ValueChanged(int32_t redraw);
  // Called by the command when its enabled state changed.
  virtual void SetControlEnabled(bool enabled, int32_t redraw);
  virtual void ExtraHook() {}

  // 0 live, 1 neutral (the value is not read), 2 or more nothing drawn.
  void SetPresentationMode(uint8_t mode) { fPresentationMode = mode; }
  uint8_t GetPresentationMode() const { return fPresentationMode; }

  bool IsValueChanged() const { return fValueChanged; }
  void ClearValueChanged() { fValueChanged = false; }
  bool IsControlEnabled() const { return fControlEnabled; }

 protected:
  VCommand* fCommand = nullptr;
  bool fValueChanged = false;
  bool fControlEnabled = true;
  uint32_t fTipStart = 0;
  uint8_t fTipState = 0;
  uint8_t fPresentationMode = 0;

  // The bytes of the record (kind, id) of the file, at least `minimum` long; false when missing,
  // short, or without file or id.
  static bool ReadRecord(VResourceFile* file, uint32_t kind, int16_t id, size_t minimum, std::vector<uint8_t>& out);
  static int32_t RecordLong(const std::vector<uint8_t>& data, size_t offset);
  static int16_t RecordWord(const std::vector<uint8_t>& data, size_t offset);
  // A flags word, which the resource layer leaves in the file's (big-endian) order.
  static uint16_t RecordFlags(const std::vector<uint8_t>& data, size_t offset);
  // The length-prefixed text at the offset (at most `limit` characters, never past the data),
  // resolved through the file's localiser.
  static void RecordText(VResourceFile* file, const std::vector<uint8_t>& data, size_t offset, int32_t limit,
                         VString& text);
  // A value missing or of another kind becomes a long (the old value converted), installed
  // and told to every bound control.
  void EnsureLongValue();
  // Binds to the given number, or the record's when none is given.
  void BindFromRecord(int32_t given, const std::vector<uint8_t>& data);
};

}  // namespace oldmosa
