// The application's queries and database hooks: the current user and its groups from the
// current process's security token (else the main process's, else the open database's
// password system), the drag context of the current process, databases by name, the time of
// the last user activity, and the notifications of a database opened or about to close.
// VZkApplication's query operations are defined here; the toolbox host's security and drag
// entries answer through them once InstallApplicationAnswers has run.
//
// A database opened hands itself to the web server, which starts when its settings publish at
// start-up; a database closing stops it.
//
// Not built yet (their subsystems come later): help for objects, backup settings, the component bridge and the SQL server of an opened database, the
// server monitor, the help list, the PHP interpreters, the process of database events, and
// the open-later forms (the pending start-up parameters belong to the run cycle host).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/mosa/core/VString.h"

class VZkDatabase_application;
namespace oldmosa {
class VZkDatabase;
}

// The name that designates the dialog database.
constexpr const char* kDialogDatabaseName = "/dialZk";

// Program-wide tick counts of the last user activity (main thread and its processes).
extern uint32_t gLastUserActivityTicks[2];

// True when the database is not a remote connection.
bool IsLocalDatabase(oldmosa::VZkDatabase* database);

// Listeners of the database notifications (main thread); Disconnect removes them all.
using DatabaseNotificationListener = std::function<void(VZkDatabase_application* database)>;
void ConnectDatabaseOpenedSignal(DatabaseNotificationListener listener);
void ConnectDatabaseClosingSignal(DatabaseNotificationListener listener);
void DisconnectDatabaseSignals();
// Called by the opening of the chosen database, then by the quit sequence before it closes.
void NotifyDatabaseOpened(VZkDatabase_application* database);
void NotifyDatabaseClosing(VZkDatabase_application* database);

// The toolbox host's security and drag entries answered by the application object (nothing
// answers them without one).
void InstallApplicationAnswers();
void RemoveApplicationAnswers();
