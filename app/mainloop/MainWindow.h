// The main window of application mode: its rectangle (saved as the window position "main" of
// the database settings, brought back onto the screen, parked off-screen while the design
// environment runs), showing and positioning it, and its update and resize handlers.
//
// The window is a document window of the window server made by type (MakeMainWindow); its
// resizes and zooms are noted, and showing it then keeps its new bounds. Not drawn yet: the background picture (the menu bar's, or
// "Images/Application.png" of the database's resources) and the beta version line; the window
// is only erased. The window server keeps no separate user state for zooming, so positioning
// never copies the standard state into it.
#pragma once

#include <cstdint>

#include "platform/mac/events/MacEvents.h"
#include "platform/mac/windows/MacWindows.h"

namespace mosa {
class VPreferences;
}

// The rectangle of the main window when the settings have none.
constexpr int16_t kMainWindowDefaultOffset = 40;
constexpr int16_t kMainWindowDefaultWidth = 600;
constexpr int16_t kMainWindowDefaultHeight = 450;
// The global top-left corner of a main window still at its start-up position.
constexpr int16_t kMainWindowStartupLeft = -218;
constexpr int16_t kMainWindowStartupTop = -1;
// The window type of the main window: a document window with zoom and grow boxes.
constexpr int32_t kMainWindowType = 8;

// The main window (null: none) and its designation; the window table keeps it with its
// process's windows.
WindowRef GetMainWindow();
void SetMainWindow(WindowRef window);
// The main window, made hidden at its start-up position when there is none.
WindowRef MakeMainWindow();
// Disposes of the main window made by MakeMainWindow.
void DisposeMainWindow();

// The available screen area: the main screen below its menu bar.
Rect GetMainScreenArea();
// Mode 0: the screen area for the main window (below the menu bar and tool bars); mode 2: the
// parked rectangle (-1, -1, 1, 1).
void ComputeMainWindowRect(Rect* rect, int32_t mode);
// The window position "main" of the settings, brought back onto the screen area along each
// axis by the smallest shift; 40 pixels from the screen's corner, 600 by 450, when missing.
Rect GetSavedMainWindowRect(mosa::VPreferences* settings);
// The same from the current database's settings.
Rect GetSavedMainWindowRect();
// Takes the saved rectangle (the screen's rectangle when, with its 18-pixel title bar, it is
// not on the screen as the screen placement sees it, or smaller than 30 pixels) as the kept rectangle; parks when "startup_environnement" is 1.
void InitMainWindowRect();
// Writes the kept rectangle (parked) or the window's bounds as "main" and flushes.
void SaveMainWindowRect(WindowRef window);
void ParkMainWindow(WindowRef window);
void ShowMainWindow(WindowRef window, bool installHandlers);
void PositionMainWindow(WindowRef window);
bool IsMainWindowParked();
const Rect& GetKeptMainWindowRect();

void DrawMainWindow(WindowRef window);
void MainWindowUpdateHandler(WindowRef window, void* data);
// With an event: grows the window (at least 100 by 70; the main window's growth is noted like a
// resize); without: invalidates and redraws it.
void MainWindowResizeHandler(const EventRecord* event, void* data);
