// The application command dispatcher: which process runs a four-character command, and the
// commands that the application runs itself.
#include <algorithm>
#include <array>

#include "app/commands/ApplicationCommands.h"
#include "app/menubars/MenuCommands.h"
#include "app/menubars/TreeMenus.h"
#include "app/startup/RunLoop.h"
#include "app/startup/VZkApplication.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mosa/core/VErrorCode.h"

using mosa::FourCC;

uint8_t gLeaveFlag = 0;

namespace {

constexpr uint32_t kFrontWindowGroup[] = {FourCC("CLER"), FourCC("COPY"), FourCC("CUT "), FourCC("DUPL"),
                                          FourCC("PAST"), FourCC("REDO"), FourCC("SLAL"), FourCC("UNDO")};
constexpr uint32_t kDesignGroup[] = {
    FourCC("BDAP"), FourCC("CLEX"), FourCC("CPWD"), FourCC("CROL"), FourCC("ChkS"), FourCC("EXPA"), FourCC("EXPC"),
    FourCC("EXPF"), FourCC("EXPH"), FourCC("EXPL"), FourCC("EXPM"), FourCC("EXPO"), FourCC("EXPP"), FourCC("EXPT"),
    FourCC("GBSR"), FourCC("NWFM"), FourCC("NWMT"), FourCC("NWTA"), FourCC("OPFM"), FourCC("OPMT"), FourCC("OPOL"),
    FourCC("SMET"), FourCC("SPWZ"), FourCC("STRC"), FourCC("SUGO"), FourCC("SULV"), FourCC("StCp"), FourCC("TOOL"),
    FourCC("TXFI"), FourCC("TXHM"), FourCC("TXLI"), FourCC("TXME"), FourCC("TXPL"), FourCC("TXRE"), FourCC("TXSH"),
    FourCC("TXST"), FourCC("TXUG"), FourCC("TXUS")};
constexpr uint32_t kMainProcessGroup[] = {
    FourCC("AFOR"), FourCC("CHRT"), FourCC("CuTb"), FourCC("DRiS"), FourCC("EXEM"), FourCC("ExDA"), FourCC("ExOD"),
    FourCC("ImDA"), FourCC("ImOD"), FourCC("LBLS"), FourCC("NREC"), FourCC("NRIP"), FourCC("ORDR"), FourCC("OpTl"),
    FourCC("PlLa"), FourCC("QURY"), FourCC("QYBE"), FourCC("QYBF"), FourCC("QYMD"), FourCC("RCMR"), FourCC("RPRT"),
    FourCC("SALL"), FourCC("SUBT"), FourCC("UHTL"), FourCC("UPTL"), FourCC("bckp"), FourCC("rlbk"), FourCC("rsbk")};
// Commands that the application runs in the calling process through its services.
constexpr uint32_t kRunHere[] = {
    FourCC("PHLP"), FourCC("ODOC"), FourCC("CDOC"), FourCC("FLSH"), FourCC("EXDX"), FourCC("EXDH"), FourCC("EXPR"),
    FourCC("OPEN"), FourCC("NWDB"), FourCC("OPNR"), FourCC("NwDf"), FourCC("OpDF"), FourCC("ClRt"), FourCC("OpRt"),
    FourCC("RSIN"), FourCC("RSCP"), FourCC("PREF"), FourCC("DBST"), FourCC("WEBS"), FourCC("WEBT"), FourCC("SQLS"),
    FourCC("OpMo")};

template <size_t N>
bool In(const uint32_t (&group)[N], uint32_t code) {
  return std::find(std::begin(group), std::end(group), code) != std::end(group);
}

ApplicationCommandHooks& Hooks() { return GetApplicationCommandHooks(); }

template <class F, class... A>
void Call(const F& hook, A... args) {
  if (hook) hook(args...);
}

bool HasDesignProcess() { return gDesignProcessNumber >= 0; }

int32_t FrontWindowOwner() { return Hooks().frontWindowOwner ? Hooks().frontWindowOwner() : 0; }

void Post(int32_t process, uint32_t code, int16_t value, intptr_t target) {
  PostProcessMessageEvent(process, code, value, target);
}

}  // namespace

// ---- Core definition

bool VZkCoreApplication::DoApplicationCommand(uint32_t command, int16_t value, intptr_t) {
  ApplicationCommandHooks& hooks = Hooks();
  if (command == FourCC("PHLP")) {
    Call(hooks.runCommand, command, int16_t(0));
    return true;
  }
  if (In(kFrontWindowGroup, command)) {
    // A kind-40 event with the code goes to the window event dispatch of the process.
    Call(hooks.runCommand, command, value);
    return true;
  }
  if (command == FourCC("CLIP")) {
    Call(hooks.showClipboardWindow);
    return true;
  }
  if (command == FourCC("CLOS")) return FrontWindowOwner() == 0;
  if (command == FourCC("cALL")) {
    Call(hooks.closeProcessFormWindows, GetCurrentProcessNumber());
    return true;
  }
  if (command == FourCC("WMIN")) {
    Call(hooks.collapseFrontWindow, true);
    return true;
  }
  if (command == FourCC("WMIA") || command == FourCC("WBAF")) {
    Call(hooks.collapseAllWindows, command == FourCC("WMIA"));
    return true;
  }
  if (command == FourCC("QUIT")) {
    // -2, -1 and any other value all quit here; the message of -1 is not used.
    RequestQuit();
    return true;
  }
  if (command == FourCC("HELP")) {
    if (value > 1) return false;
    DoApplicationCommand(FourCC("PHLP"), 0, 0);
    return true;
  }
  return false;
}

void VZkCoreApplication::DoCommandTriggered(const mosa::VString& name, int32_t contextValue) {
  if (name == "CMD_QUIT") {
    Post(-1, FourCC("QUIT"), int16_t(contextValue), 0);
  } else if (name == "CMD_ABOUT_PRODUCT") {
    Post(-1, FourCC("fDAb"), 0, 0);
  } else if (name == "CMD_HELP_PRODUCT") {
    Post(-1, FourCC("HELP"), int16_t(contextValue), 0);
  } else if (name == "CMD_PREFS_PRODUCT") {
    Post(-1, FourCC("PREF"), 0, 0);
  } else if (name == "CMD_MENU_SELECT") {
    int16_t value = 0;
    intptr_t target = 0;
    if (uint32_t command = GetCommandForMenuCode(uint32_t(contextValue), &value, &target)) Post(-1, command, value, target);
  } else {
    Call(Hooks().frameworkCommand, name, contextValue);
  }
}

// ---- The application's definition

void VZkApplication::DoCommandTriggered(const mosa::VString& name, int32_t contextValue) {
  if (name == "CMD_HELP_PRODUCT") {
    Post(-1, FourCC("HELP"), int16_t(contextValue), 0);
    return;
  }
  if (name != "CMD_MENU_SELECT") {
    VZkCoreApplication::DoCommandTriggered(name, contextValue);
    return;
  }
  const uint32_t menuCode = uint32_t(contextValue);
  // A process with custom menus runs its menu item itself.
  const int32_t front = GetFrontmostProcessNumber(false);
  VTaskTreeMenuBar* own = GetTreeMenuManager().GetProcessMenuBarReference(front);
  if (own == nullptr || own->name.IsEmpty()) {
    int16_t value = 0;
    intptr_t target = 0;
    if (uint32_t command = GetCommandForMenuCode(menuCode, &value, &target)) {
      Post(-1, command, value, target);
      return;
    }
  }
  Post(-1, FourCC("oTBR"), 0, intptr_t(menuCode));
}

bool VZkApplication::DoApplicationCommand(uint32_t command, int16_t value, intptr_t target) {
  ApplicationCommandHooks& hooks = Hooks();
  const int32_t current = GetCurrentProcessNumber();
  const bool inDesignProcess = HasDesignProcess() && current == gDesignProcessNumber;

  if (In(kFrontWindowGroup, command)) {
    const int32_t owner = hooks.activatedWindowOwner ? hooks.activatedWindowOwner() : current;
    if (owner == current) return VZkCoreApplication::DoApplicationCommand(command, value, target);
    if (owner != -1) Post(owner, command, value, target);
    return true;
  }
  if (In(kDesignGroup, command)) {
    if (!HasDesignProcess() || inDesignProcess) return false;
    Post(gDesignProcessNumber, command, value, target);
    return true;
  }
  if (In(kMainProcessGroup, command)) {
    if (current != 1 || gApplicationModeFlag != 0) return false;
    if (hooks.isExecutingMethod && hooks.isExecutingMethod()) return true;
    gLeaveFlag = 1;
    Post(1, command, value, target);
    return true;
  }
  if (command == FourCC("COMP") || command == FourCC("sALL")) return false;

  if (command == FourCC("CLIP")) {
    if (current == 1)
      Call(hooks.showClipboardWindow);
    else
      Post(1, FourCC("CLIP"), 0, 0);
    return true;
  }
  if (command == FourCC("CHTB")) {
    if (current == 1 && hooks.isToolBarInstalled && hooks.isToolBarInstalled()) Call(hooks.toolBarCommand, command, value);
    return true;
  }
  if (command == FourCC("HELP")) {
    Call(hooks.openHelpItem, int32_t(value));
    return true;
  }
  if (command == FourCC("fDAb")) {
    Call(hooks.showAboutDialog);
    return true;
  }
  if (command == FourCC("cALL")) {
    if (HasDesignProcess()) Post(gDesignProcessNumber, FourCC("cZUV"), 0, 0);
    Post(1, FourCC("cZUV"), 0, 0);
    return true;
  }
  if (command == FourCC("cZUV")) {
    if (inDesignProcess) Call(hooks.closeDesignWindowsOfProcess, current);
    Call(hooks.closeProcessFormWindows, current);
    return true;
  }
  if (command == FourCC("CLOS")) {
    const int32_t owner = FrontWindowOwner();
    if (owner == 0 || owner == -1) return true;
    if (owner == current) return VZkCoreApplication::DoApplicationCommand(command, value, target);
    Post(owner, command, value, target);
    return true;
  }
  if (command == FourCC("CLOZ") || command == FourCC("QUIT")) {
    if (HasDesignProcess() && !inDesignProcess) {
      Post(gDesignProcessNumber, command, value, target);
      return true;
    }
    if (command == FourCC("CLOZ")) {
      Call(hooks.runCommand, command, value);
    } else if (value == -2) {
      RequestQuit();
    } else if (value == -1) {
      QuitAsynchronously(nullptr);
    } else if (hooks.openDatabaseLaterWithValue) {
      hooks.openDatabaseLaterWithValue(value);
    } else {
      GetRunCycleHost().DropPendingStartupParameters();
      RequestQuit();
    }
    return true;
  }
  if (command == FourCC("WMIN")) {
    Call(hooks.collapseFrontWindow, true);
    return true;
  }
  if (command == FourCC("WMIA") || command == FourCC("WBAF"))
    return VZkCoreApplication::DoApplicationCommand(command, value, target);
  if (command == FourCC("WAIF")) {
    VZkCoreApplication::DoApplicationCommand(command, value, target);
    Call(hooks.cascadeDesignWindows);
    return false;
  }
  if (command == FourCC("WSEL") || command == FourCC("WELC")) return true;
  if (command == FourCC("REXP")) {
    int32_t process = gDesignProcessNumber;
    if (value == 1) process = hooks.timerProcess ? hooks.timerProcess() : -1;
    if (process == -1) return false;
    if (process == current)
      Call(hooks.runCommand, command, value);
    else
      Post(process, command, value, target);
    return true;
  }
  if (command == FourCC("DATT")) {
    int32_t owner = hooks.maintenanceWindowOwner ? hooks.maintenanceWindowOwner() : 0;
    if (owner == 0) owner = 1;
    if (owner != current)
      Post(owner, command, value, target);
    else
      Call(hooks.runCommand, command, value);
    return true;
  }
  if (command == FourCC("TSAP")) {
    if (current != 1 && inDesignProcess) Call(hooks.chooseDefaultTableForms);
    return false;
  }
  if (In(kRunHere, command)) {
    Call(hooks.runCommand, command, value);
    return true;
  }
  return VZkCoreApplication::DoApplicationCommand(command, value, target);
}
