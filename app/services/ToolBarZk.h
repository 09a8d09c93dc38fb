// The application tool bar: decides whether the floating design tool bar (mode 0) or the
// "ToolBar" window across the main screen (mode 1) serves the front process, shows and hides
// them, and answers the room the window takes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/services/VZkToolbar.h"
#include "platform/mosa/app/VPreferences.h"

constexpr uint32_t kToolBarMessage = 0x43485442;  // 'CHTB'
constexpr int16_t kApplicationToolBarHeight = 30;

// What the tool bar needs of the program; the application installs the real one.
class IToolBarEnvironment {
public:
  virtual ~IToolBarEnvironment() = default;
  virtual int32_t GetCurrentProcess() = 0;
  virtual int32_t GetFrontProcess() = 0;
  virtual bool IsDatabaseOpen() = 0;
  virtual bool IsApplicationMode() = 0;
  virtual bool AreStartupMethodsRunning() { return false; }
  // The application exists, no quit was asked and the start-up process has not ended.
  virtual bool IsRunningNormally() { return true; }
  virtual int32_t GetDesignProcess() { return -1; }
  virtual int32_t GetTimerProcess() { return -1; }
  virtual int32_t GetAdministrationWindowProcess() { return 0; }
  virtual int32_t GetRestoreProcess() { return -1; }
  virtual uint32_t GetTicks() = 0;
  virtual void PostToMainProcess(uint32_t code, int16_t kind) = 0;
  virtual int16_t GetMenuBarHeight() = 0;
  virtual Rect GetMainScreenBounds() = 0;
  // A hidden window of window type 2 titled "ToolBar"; null when it cannot be made.
  virtual WindowRef CreateToolBarWindow(const Rect& bounds) = 0;
  virtual void ShowToolBarWindow(WindowRef window) = 0;
  virtual void HideToolBarWindow(WindowRef window) = 0;
  virtual void CloseToolBarWindow(WindowRef window) = 0;
  virtual bool IsToolBarWindowVisible(WindowRef window) = 0;
  virtual WindowRef GetFloatingToolbarWindow() { return nullptr; }
  // Lets the floating tool bar's task run its messages for up to 50 ms.
  virtual void YieldToFloatingToolbar() {}
  // The window table's kind code of a window; false when it is not in the table.
  virtual bool GetWindowKind(WindowRef window, uint32_t& kind) { return false; }
  virtual int32_t GetExplorerPage() { return 0; }
};

// A signal with its connected calls.
template <class... Args>
class ToolBarSignal {
public:
  void Connect(std::function<void(Args...)> call) { fCalls.push_back(std::move(call)); }
  void Trigger(Args... args) const {
    for (const auto& call : fCalls) call(args...);
  }

private:
  std::vector<std::function<void(Args...)>> fCalls;
};

class ToolBarZk : public VZkToolbar {
public:
  explicit ToolBarZk(IToolBarEnvironment* environment);
  ~ToolBarZk() override;

  bool IsVisible() const override;
  int16_t GetHeight() const override;
  WindowRef GetWindow() const override;
  void Show() override;
  void Hide() override;
  void Idle() override;
  ToolBarZk* GetToolBarZk() override { return this; }

  void LoadDisplayPreference(const mosa::VPreferences* settings);
  // With store the choice is kept for the next refresh (and in the structure's resources when a
  // store is installed).
  void SetDisplayPreference(bool show, bool store);
  bool GetDisplayPreference() const { return fDisplay; }
  void NoteVisibility(bool, int32_t) {}
  void RequestUpdate() { fUpdateNeeded = 1; }
  int32_t GetMode() const { return fMode; }
  void Enable() { fEnabled = true; }
  void HideForQuit();
  bool ReservesSpace() const { return false; }
  void UpdateForFrontProcess();
  void Refresh(bool force);
  void HandleMessage(uint32_t code, int16_t kind);
  void UpdateContextForWindow(WindowRef window);
  void TriggerRunStarted() { fRunStarted.Trigger(); }

  ToolBarSignal<>& GetShowFloatingSignal() { return fShowFloating; }
  ToolBarSignal<bool>& GetHideFloatingSignal() { return fHideFloating; }
  ToolBarSignal<int32_t>& GetContextSignal() { return fContext; }
  ToolBarSignal<>& GetRunStartedSignal() { return fRunStarted; }

  // Times the older tool bar's items were updated (they are drawn by the older tool bar).
  int32_t CountItemUpdates() const { return fItemUpdates; }
  // The stored display choice's writer (the structure's 'TBar' -128 resource).
  void SetDisplayStore(std::function<void(bool)> store) { fDisplayStore = std::move(store); }

private:
  int32_t ModeOfProcess(int32_t process) const;
  void SetMode(int32_t mode);
  void ApplyMode(int32_t mode);
  bool CreateWindow();
  void HideAll(bool wait);
  void HideWindow();
  void ShowWindow();
  void HideFloatingToolbar(bool wait);
  bool ShouldShowWindow() const;

  IToolBarEnvironment* fEnvironment;
  WindowRef fWindow = nullptr;
  int16_t fUpdateNeeded = 0;
  bool fDisplay = false;
  uint32_t fLastRefresh = 0;
  bool fEnabled = true;
  int32_t fMode = -1;
  bool fItemsShown = false;
  int32_t fItemUpdates = 0;
  int32_t fReentrancy = 0;
  int32_t fLastContext = 5;
  std::function<void(bool)> fDisplayStore;
  ToolBarSignal<> fShowFloating;
  ToolBarSignal<bool> fHideFloating;
  ToolBarSignal<int32_t> fContext;
  ToolBarSignal<> fRunStarted;
};
