// The tool bar interface and the current tool bar.
// The do-nothing base is current until the application installs its tool bar (ToolBarZk).
#pragma once

#include "platform/mac/MacTypes.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VObject.h"

class ToolBarZk;

class VZkToolbar : public mosa::VObject {
public:
  ~VZkToolbar() override = default;
  virtual bool IsVisible() const { return false; }
  virtual int16_t GetHeight() const { return 0; }
  virtual WindowRef GetWindow() const { return nullptr; }
  virtual void Show() {}
  virtual void Hide() {}
  virtual void Idle() {}
  virtual ToolBarZk* GetToolBarZk() { return nullptr; }

  // The current tool bar (a do-nothing one is made when none is installed).
  static VZkToolbar* Get();
  // Installs a tool bar (null: none), deleting the previous one.
  static void Set(VZkToolbar* toolbar);
};
