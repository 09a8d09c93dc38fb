// The application's side of the web server: the open database's preferences, folders and
// resources, the helper for ports below 1024, questions and the system's URL opener.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VString.h"

class VZkDatabase_application;

// Hands the database to the web server (the component is attached, the settings loaded) and
// starts it when it publishes at start-up. Called when a database has opened.
void StartWebServicesForDatabase(VZkDatabase_application* database);
// Stops the web server and forgets the database. Called when the database closes.
void StopWebServicesForDatabase();
// 'WEBS' (start or stop; value 1: without asking for the helper) and 'WEBT' (open the home page).
void RunWebServerCommand(uint32_t command, int16_t value);

// The language processes alive of the web kind (-3), and the highest count seen so far;
// nothing when either pointer is null.
void CountWebProcesses(int32_t* count, int32_t* maxCount);

// Ports below 1024 may be bound by this process: root, the capability to bind them, or the
// system lets every process bind them.
bool CanBindPrivilegedPorts();
// A listening TCP socket bound to the address and port, or -1.
int BindListeningSocket(uint32_t address, uint16_t port);
// Runs "xdg-open <url>" (argument vector, no shell); 0 or -43 when it cannot start. Tests
// replace the runner to record the call.
using SystemOpener = int32_t (*)(const std::vector<std::string>& arguments);
void SetSystemOpener(SystemOpener opener);
