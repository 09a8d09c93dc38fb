// Quit requests from the shell: SIGINT ("kill -s INT") and SIGTERM only write a byte to a
// pipe; the main loop's step reads it and posts 'QUIT' -1 to the process that owns the front
// window, or quits asynchronously when no process resolves.
#pragma once

// Installs the handlers of SIGPIPE (does nothing, so writes to closed pipes fail instead of
// ending the process), SIGINT and SIGTERM, makes the pipe and registers it with the main
// loop. True when installed (also when installed already).
bool InstallSignalHandlers();
// Restores the previous handlers, unregisters and closes the pipe.
void RemoveSignalHandlers();

// The handlers' own functions (async-signal-safe).
extern "C" void OnSignalIgnore(int signal);
extern "C" void OnSignalInterrupt(int signal);

// What the main loop does with one request: posts 'QUIT' -1 to the front window's process, or
// calls the application's QuitAsynchronously when none resolves.
void HandleQuitRequest();
