// The application's queries (who the current user is, its groups, the drag context, databases
// by name) and the database notifications.
#include "app/queries/ApplicationQueries.h"

#include "app/queries/WebServerHost.h"
#include "app/services/ClientServerHost.h"

#include <vector>

#include "app/database/DatabaseOpen.h"
#include "app/database/VZkDatabase_application.h"
#include "app/startup/RunLoop.h"
#include "app/startup/VZkApplication.h"
#include "app/windows/WindowCreation.h"
#include "core/base/system/ToolboxHost.h"
#include "database/VZkDatabase.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "design/toolbox/security/VSecurityToken.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mosa/core/VErrorCode.h"

uint32_t gLastUserActivityTicks[2] = {0, 0};

namespace {

std::vector<DatabaseNotificationListener> gOpenedListeners;
std::vector<DatabaseNotificationListener> gClosingListeners;

// The current process's record when it has not ended.
taskuser* LiveCurrentProcess() {
  taskuser* r = GetCurrentProcessRecord();
  return r != nullptr && !r->ended ? r : nullptr;
}

const VSecurityToken* CurrentProcessToken() {
  taskuser* r = LiveCurrentProcess();
  return r != nullptr ? VSecurityToken::FromContext(r->inherited) : nullptr;
}

// The record of the process at a table index when it exists and has not ended.
taskuser* LiveProcessAt(int32_t index) {
  if (index < 1 || index > CountProcessRecords()) return nullptr;
  auto* r = dynamic_cast<taskuser*>(GetProcessTableRecord(index));
  return r != nullptr && !r->ended ? r : nullptr;
}

// The open database as the application's object, null when none is open.
VZkDatabase_application* OpenDatabase() {
  if (!IsDatabaseOpenFlag()) return nullptr;
  return GetCurrentApplicationDatabase();
}

// No database open, no users and groups, or the password system off: every user is the
// Designer.
bool IsSecurityOff() {
  VZkDatabase_application* database = OpenDatabase();
  if (database == nullptr) return true;
  VSecurityManager* security = database->GetSecurityManager();
  return security == nullptr || security->IsPasswordSystemOff();
}

// The main process's token when the current process has none; ended tells whether the main
// process is missing or has ended.
const VSecurityToken* MainProcessToken(bool& ended) {
  taskuser* main = LiveProcessAt(1);
  ended = main == nullptr;
  return main != nullptr ? VSecurityToken::FromContext(main->inherited) : nullptr;
}

class ApplicationAnswers : public oldmosa::IApplicationAnswers {
 public:
  bool UserBelongsToGroup(const oldmosa::VZkUser* user, int16_t group) override {
    if (group == 0) return true;
    const VSecurityToken* token = VSecurityToken::FromUser(user);
    return token != nullptr && token->IsInGroup(group);
  }
  bool GetDesignAccessGroup(int16_t& group) override {
    VZkDatabase_application* database = OpenDatabase();
    VSecurityManager* security = database != nullptr ? database->GetSecurityManager() : nullptr;
    if (security == nullptr) return false;
    group = int16_t(security->GetDesignAccessGroup());  // group ids lie within -30000..30000
    return group != 0;
  }
  bool IsTrackingDrag() override {
    VZkCoreApplication* app = VZkCoreApplication::Get();
    return app != nullptr && app->GetDragContext() != nullptr;
  }
};

ApplicationAnswers gAnswers;

}  // namespace

// ---- The core's answers

oldmosa::VZkDatabase* VZkCoreApplication::GetDatabaseByName(const mosa::VString& name) {
  if (name == mosa::VString(kDialogDatabaseName)) return oldmosa::GetDialogDatabase();
  return nullptr;
}

void VZkCoreApplication::GetCurrentUserName(mosa::VString& name) { name.Clear(); }

// ---- The application's answers

void VZkApplication::NoteUserActivity() { gLastUserActivityTicks[0] = gLastUserActivityTicks[1] = TickCount(); }

mosa::IRefCountable* VZkApplication::GetDragContext() {
  if (taskuser* r = GetCurrentProcessRecord()) return r->dragContext;
  return VZkCoreApplication::GetDragContext();
}

void VZkApplication::SetDragContext(mosa::IRefCountable* context) {
  taskuser* r = GetCurrentProcessRecord();
  if (r == nullptr) {
    VZkCoreApplication::SetDragContext(context);
    return;
  }
  if (context != nullptr) context->Retain();
  if (r->dragContext != nullptr) r->dragContext->Release();
  r->dragContext = context;
}

oldmosa::VZkDatabase* VZkApplication::GetDatabaseByName(const mosa::VString& name) {
  oldmosa::VZkDatabase* current = oldmosa::VZkDatabase::GetCurrentDatabase();
  if (name.IsEmpty()) return current;
  if (name == mosa::VString(kDialogDatabaseName)) return oldmosa::GetDialogDatabase();
  return current != nullptr ? current->FindComponentByName(name) : nullptr;
}

int32_t VZkApplication::GetCurrentUserNumber() {
  if (const VSecurityToken* token = CurrentProcessToken()) return token->GetUserID();
  if (IsSecurityOff()) return 1;
  if (CountProcessRecords() == 0) return 0;
  bool ended = false;
  const VSecurityToken* token = MainProcessToken(ended);
  // Under a password system an ended main process names no user (never the Designer).
  return token != nullptr ? token->GetUserID() : 0;
}

void VZkApplication::GetCurrentUserName(mosa::VString& name) {
  name.Clear();
  VZkDatabase_application* database = OpenDatabase();
  VSecurityManager* security = database != nullptr ? database->GetSecurityManager() : nullptr;
  if (security == nullptr) return;
  security->GetUserName(GetCurrentUserNumber(), name);
}

const oldmosa::VZkUser* VZkApplication::GetCurrentUser() {
  const VSecurityToken* token = CurrentProcessToken();
  return token != nullptr ? token->AsUser() : nullptr;
}

bool VZkApplication::IsCurrentUserDesigner() {
  if (const VSecurityToken* token = CurrentProcessToken()) return token->IsDesigner();
  if (IsSecurityOff()) return true;
  // Under a password system a process without a token has no rights.
  if (GetCurrentProcessRecord() != nullptr) return false;
  bool ended = false;
  const VSecurityToken* token = MainProcessToken(ended);
  return token != nullptr && token->IsDesigner();
}

bool VZkApplication::IsCurrentUserDesignerOrAdministrator() {
  if (const VSecurityToken* token = CurrentProcessToken()) return token->IsAdministrator();
  if (IsSecurityOff()) return true;
  bool ended = false;
  const VSecurityToken* token = MainProcessToken(ended);
  return token != nullptr && token->IsAdministrator();
}

bool VZkApplication::IsUserInGroup(int16_t group, const oldmosa::VZkUser* user) {
  if (group == 0) return true;
  const VSecurityToken* token = VSecurityToken::FromUser(user);
  if (token == nullptr) {
    if (GetCurrentProcessRecord() != nullptr) {
      token = CurrentProcessToken();
    } else {
      bool ended = false;
      token = MainProcessToken(ended);
    }
  }
  // Without a token only a database without a password system lets the user in.
  if (token == nullptr) return IsSecurityOff();
  return token->IsInGroup(group);
}

bool VZkApplication::IsUserInDesignGroup(int32_t process) {
  VZkDatabase_application* database = OpenDatabase();
  if (database == nullptr || database->GetCompiledMode() != 0) return false;
  VSecurityManager* security = database->GetSecurityManager();
  const int32_t group = security != nullptr ? security->GetDesignAccessGroup() : 0;
  if (group == 0) return false;
  if (process <= 0) return IsUserInGroup(int16_t(group));
  taskuser* r = LiveProcessAt(process);
  const VSecurityToken* token = r != nullptr ? VSecurityToken::FromContext(r->inherited) : nullptr;
  return token != nullptr && token->IsInGroup(group);
}

void VZkApplication::DoInBackgroundChanged(bool background) {
  if (oldmosa::VZkDatabase::GetCurrentDatabase() == nullptr) return;
  if (!background && gDesignProcessNumber > 0)
    PostProcessMessageEvent(gDesignProcessNumber, mosa::FourCC("XLIF"), 0, 0);
  // 'ApMB' and 'ApMF' go to the process of database events, which is not built yet.
}

// ---- Databases and notifications

bool IsLocalDatabase(oldmosa::VZkDatabase* database) { return database != nullptr && !database->IsRemoteDatabase(); }

void ConnectDatabaseOpenedSignal(DatabaseNotificationListener listener) { gOpenedListeners.push_back(std::move(listener)); }

void ConnectDatabaseClosingSignal(DatabaseNotificationListener listener) {
  gClosingListeners.push_back(std::move(listener));
}

void DisconnectDatabaseSignals() {
  gOpenedListeners.clear();
  gClosingListeners.clear();
}

void NotifyDatabaseOpened(VZkDatabase_application* database) {
  StartWebServicesForDatabase(database);
  StartClientServerForDatabase(database);
  const std::vector<DatabaseNotificationListener> listeners = gOpenedListeners;
  for (const DatabaseNotificationListener& l : listeners) l(database);
}

void NotifyDatabaseClosing(VZkDatabase_application* database) {
  const std::vector<DatabaseNotificationListener> listeners = gClosingListeners;
  for (const DatabaseNotificationListener& l : listeners) l(database);
  StopClientServerForDatabase();
  StopWebServicesForDatabase();
}

void InstallApplicationAnswers() {
  oldmosa::SetApplicationAnswers(&gAnswers);
  // Remembered window positions are kept under the current user of the queries.
  SetWindowPositionUserSource([] {
    VZkApplication* app = VZkApplication::Get();
    return app != nullptr ? app->GetCurrentUserNumber() : VZkDatabase_application_impl::GetCurrentUserNumber();
  });
}

void RemoveApplicationAnswers() {
  if (oldmosa::GetApplicationAnswers() == &gAnswers) oldmosa::SetApplicationAnswers(nullptr);
  SetWindowPositionUserSource(nullptr);
}
