#include "app/services/ToolBarZk.h"

#include "app/prefs/ZkPreferenceKeys.h"

namespace {
constexpr uint32_t kToolBarKindForm = 0x464F524D;      // 'FORM'
constexpr uint32_t kToolBarKindProc = 0x50524F43;      // 'PROC'
constexpr uint32_t kToolBarKindExplorer = 0x4558504C;  // 'EXPL'
}  // namespace

ToolBarZk::ToolBarZk(IToolBarEnvironment* environment) : fEnvironment(environment) {}

ToolBarZk::~ToolBarZk() {
  if (fWindow != nullptr) fEnvironment->CloseToolBarWindow(fWindow);
}

void ToolBarZk::LoadDisplayPreference(const mosa::VPreferences* settings) {
  fDisplay = settings != nullptr ? settings->GetValue(zkprefs::zk::interface::user::display_toolbar)
                                 : zkprefs::zk::interface::user::display_toolbar.GetDefault();
  fUpdateNeeded = 0;
}

void ToolBarZk::SetDisplayPreference(bool show, bool store) {
  fDisplay = show;
  if (store) {
    fUpdateNeeded = 1;
    if (fDisplayStore) fDisplayStore(show);
  }
}

bool ToolBarZk::ShouldShowWindow() const {
  return fEnabled && fDisplay && fEnvironment->IsRunningNormally();
}

int32_t ToolBarZk::ModeOfProcess(int32_t process) const {
  if (!fEnvironment->IsDatabaseOpen()) return 0;
  if (process == fEnvironment->GetRestoreProcess() || process == fEnvironment->GetAdministrationWindowProcess())
    return 0;
  if (fEnvironment->IsApplicationMode())
    return (process == fEnvironment->GetDesignProcess() || process == fEnvironment->GetTimerProcess()) ? 0 : 1;
  if (process == fEnvironment->GetDesignProcess() || process == 1 || process == 0) return 0;
  if (fMode != 1 && process == fEnvironment->GetTimerProcess()) return 0;
  return 1;
}

int16_t ToolBarZk::GetHeight() const {
  if (!ShouldShowWindow()) return 0;
  return ModeOfProcess(fEnvironment->GetCurrentProcess()) == 1 ? kApplicationToolBarHeight : 0;
}

WindowRef ToolBarZk::GetWindow() const {
  if (fMode == 1) return fWindow;
  if (fMode == 0) return fEnvironment->GetFloatingToolbarWindow();
  return nullptr;
}

bool ToolBarZk::IsVisible() const { return fWindow != nullptr && fEnvironment->IsToolBarWindowVisible(fWindow); }

void ToolBarZk::UpdateForFrontProcess() {
  if (!fEnabled) return;
  if (fEnvironment->GetCurrentProcess() != 1) {
    fEnvironment->PostToMainProcess(kToolBarMessage, 0);
    return;
  }
  ++fReentrancy;
  const int32_t front = fEnvironment->GetFrontProcess();
  int32_t mode = 0;
  if (fEnvironment->IsDatabaseOpen()) {
    const bool designOrAdmin =
        front == fEnvironment->GetDesignProcess() || front == fEnvironment->GetAdministrationWindowProcess();
    if (fEnvironment->IsApplicationMode() || fEnvironment->AreStartupMethodsRunning())
      mode = (designOrAdmin || front == fEnvironment->GetTimerProcess()) ? 0 : 1;
    else
      mode = (designOrAdmin || front == 1 || front == 0 || (fMode != 1 && front == fEnvironment->GetTimerProcess()))
                 ? 0
                 : 1;
  }
  if (mode == fMode) {
    if (fMode == 1 && ShouldShowWindow())
      Show();
    else
      Hide();
    Refresh(false);
  } else {
    SetMode(mode);
  }
  --fReentrancy;
}

void ToolBarZk::SetMode(int32_t mode) {
  if (mode == fMode) return;
  ApplyMode(mode);
  fMode = mode;
  if (mode == 1 && ShouldShowWindow())
    Show();
  else
    Hide();
}

void ToolBarZk::ApplyMode(int32_t mode) {
  if (mode == 1) {
    CreateWindow();
    fLastRefresh = 0;
    ++fItemUpdates;
    fItemsShown = true;
  } else if (mode == 0) {
    fShowFloating.Trigger();
  }
}

bool ToolBarZk::CreateWindow() {
  if (fWindow != nullptr) return false;
  const int16_t top = fEnvironment->GetMenuBarHeight();
  const Rect screen = fEnvironment->GetMainScreenBounds();
  const Rect bounds{top, 0, int16_t(top + kApplicationToolBarHeight), screen.right};
  fWindow = fEnvironment->CreateToolBarWindow(bounds);
  if (fWindow != nullptr) fEnvironment->HideToolBarWindow(fWindow);
  return fWindow != nullptr;
}

void ToolBarZk::Show() {
  if (!fEnabled) return;
  if (fMode == -1) {
    UpdateForFrontProcess();
  } else if (fMode == 0) {
    HideWindow();
    if (fDisplay && fEnvironment->IsRunningNormally()) fShowFloating.Trigger();
  } else {
    HideFloatingToolbar(false);
    if (ShouldShowWindow()) ShowWindow();
  }
}

void ToolBarZk::Hide() { HideAll(false); }

void ToolBarZk::HideAll(bool wait) {
  if (fMode == 0) {
    HideWindow();
    HideFloatingToolbar(wait);
  } else if (fMode == 1) {
    HideFloatingToolbar(wait);
    HideWindow();
  }
}

void ToolBarZk::HideForQuit() {
  fEnabled = false;
  HideAll(true);
}

void ToolBarZk::HideWindow() {
  if (fEnvironment->GetCurrentProcess() == 1) {
    if (fWindow != nullptr) {
      fItemsShown = false;
      fEnvironment->CloseToolBarWindow(fWindow);
      fWindow = nullptr;
    }
  } else if (fWindow != nullptr) {
    fEnvironment->HideToolBarWindow(fWindow);
    fEnvironment->PostToMainProcess(kToolBarMessage, 2);
  }
}

void ToolBarZk::ShowWindow() {
  if (fEnvironment->GetCurrentProcess() == 1) {
    if (fWindow == nullptr) CreateWindow();
    if (fWindow == nullptr) return;
  } else if (fWindow == nullptr) {
    fEnvironment->PostToMainProcess(kToolBarMessage, 3);
    return;
  }
  fEnvironment->ShowToolBarWindow(fWindow);
  ++fItemUpdates;
  fItemsShown = true;
}

void ToolBarZk::HideFloatingToolbar(bool wait) {
  fHideFloating.Trigger(wait);
  // The floating tool bar's task closes its window on its own; bounded wait for it.
  for (int32_t round = 0; wait && round < 100 && fEnvironment->GetFloatingToolbarWindow() != nullptr; ++round)
    fEnvironment->YieldToFloatingToolbar();
}

void ToolBarZk::HandleMessage(uint32_t code, int16_t kind) {
  if (code != kToolBarMessage) return;
  switch (kind) {
    case 0: UpdateForFrontProcess(); break;
    case 1: Refresh(false); break;
    case 2: Hide(); Show(); break;
    case 3: Show(); break;
    default: break;
  }
}

void ToolBarZk::Refresh(bool force) {
  const uint32_t now = fEnvironment->GetTicks();
  if (!force) {
    const uint32_t since = now - fLastRefresh;
    const uint32_t before = fLastRefresh - now;
    if (since <= 30 || before <= 30) return;
  }
  if (fUpdateNeeded != 0) {
    fUpdateNeeded = 0;
    UpdateForFrontProcess();
  } else if (fMode == 1 && fEnvironment->GetCurrentProcess() == 1 && fWindow != nullptr) {
    ++fItemUpdates;
  }
  fLastRefresh = now;
}

void ToolBarZk::Idle() {
  if (fEnvironment->GetCurrentProcess() == 1 && fMode == 1)
    Refresh(false);
  else if (fMode == 0)
    Refresh(false);
}

void ToolBarZk::UpdateContextForWindow(WindowRef window) {
  if (fMode != 0) return;
  int32_t context = 1;
  if (fEnvironment->IsDatabaseOpen() && window != nullptr) {
    uint32_t kind = 0;
    if (!fEnvironment->GetWindowKind(window, kind)) return;
    if (kind == kToolBarKindForm) {
      context = 4;
    } else if (kind == kToolBarKindProc) {
      context = 3;
    } else if (kind == kToolBarKindExplorer) {
      const int32_t page = fEnvironment->GetExplorerPage();
      context = page == 2 ? 4 : page == 3 ? 3 : page == 1 ? 2 : 1;
    }
  }
  if (context != fLastContext) {
    fLastContext = context;
    fContext.Trigger(context);
  }
}
