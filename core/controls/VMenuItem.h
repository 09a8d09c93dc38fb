// Rows of text menus. An item holds its command (found through its menu); bound to it, it hears
// the command's changes and passes them to its menu.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VCommand;
class VPainter;
class VString;
class VTextMenu;

class VMenuObject : public VObject {
 public:
  virtual bool IsItem() const { return false; }
};

class VMenuItem : public VMenuObject {
 public:
  // A free item, bound to commands by its user.
  VMenuItem() = default;
  // Joins the owner's list (appended when position <= 0, else inserted there) and finds its
  // command through the owner.
  VMenuItem(VTextMenu* owner, int32_t commandNumber, int32_t position);
  // Leaves its command's list and its owner's.
  ~VMenuItem() override;
  VMenuItem(const VMenuItem&) = delete;
  VMenuItem& operator=(const VMenuItem&) = delete;

  bool IsItem() const override { return true; }
  virtual bool HasSubMenu() const { return false; }
  virtual bool IsSeparator() const { return false; }
  virtual bool HasIcon() const { return false; }
  virtual bool HasText() const { return false; }
  // The row's height (the row height unchanged here) and its column widths.
  virtual int32_t Measure(VPainter& painter, int32_t rowHeight, int32_t& mark, int32_t& text, int32_t& modifiers,
                          int32_t& key);
  virtual void Draw(VPainter& painter, bool hilited, int32_t width, int32_t m, int32_t t, int32_t k, int32_t e) {}
  virtual void GetText(VString& text) const;
  virtual void SetLook(int16_t look) { fLook = look; }

  // Attaches the item to the command's list of menu objects (null: detaches).
  void Bind(VCommand* command);
  VCommand* GetBoundCommand() const { return fBound; }
  void ForgetCommand() { fBound = nullptr; }
  // The command's name, value or state changed: the owner menu refreshes.
  virtual void UpdateFromCommand();
  int32_t GetUpdateCount() const { return fUpdates; }

  VCommand* GetCommand() const { return fCommand; }
  int32_t GetCommandNumber() const;
  VTextMenu* GetOwner() const { return fOwner; }
  int32_t GetHeight() const { return fHeight; }
  bool IsEnabled() const { return fEnabled; }
  void SetEnabled(bool enabled) { fEnabled = enabled; }
  bool IsCheckable() const { return fCheckable; }
  void SetCheckable(bool checkable) { fCheckable = checkable; }
  void SetSmall(bool small) { fSmall = small; }
  int32_t GetTag() const { return fTag; }
  void SetTag(int32_t tag) { fTag = tag; }
  // The owner goes away first: the item forgets it.
  void ForgetOwner() { fOwner = nullptr; }

 protected:
  VTextMenu* fOwner = nullptr;
  VCommand* fCommand = nullptr;
  int32_t fHeight = 0;
  bool fEnabled = true;
  bool fCheckable = false;
  bool fSmall = false;
  int16_t fLook = -1;
  int32_t fTag = 0;

 private:
  VCommand* fBound = nullptr;
  int32_t fUpdates = 0;
};

}  // namespace oldmosa
