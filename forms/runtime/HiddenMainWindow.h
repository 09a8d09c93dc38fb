// The hidden application-mode main window: the window that stands for the application in
// application mode while no form window is open.
// Stand-in: logical only; no platform window is made yet, the window's existence is recorded.
#pragma once

// Makes the window once; true when it exists afterwards.
bool CreateHiddenMainWindow();
void DeleteHiddenMainWindow();
bool HasHiddenMainWindow();
