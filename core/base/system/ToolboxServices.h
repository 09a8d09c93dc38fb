// Toolbox services of the older user-interface code: modifier keys, mouse tracking on the main
// task, menu choices from events, the cursor under the program's window rules, window and
// menu-bar services, and the user-access queries of the application.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"
#include "platform/mac/events/MacCursors.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {

class VZkUser;

// ---- Calls the language runtime runs on the main task
Boolean RunTrackBox(WindowRef window, Point point, WindowPartCode part);
SInt32 RunMenuSelect(Point start);
OSStatus RunTrackMouseLocationWithOptions(void* port, UInt32 options, double timeout, Point* location,
                                          UInt32* modifiers, MouseTrackingResult* result);
OSStatus RunTrackMouseLocation(void* port, Point* location, MouseTrackingResult* result);

// ---- Keys, mouse and cursor
bool IsShiftKeyDown();
bool IsControlKeyDown();
bool IsOptionKeyDown();
bool IsContextualClick(const EventRecord* event);
// The contextual-menu arrow while the control key is down (true); else false.
bool SetContextualMenuCursor();
// False while the button is up; else one tracking step (time-out 0.03 s) in the window's port,
// the mouse (local to the window when one is given) into *where, and false on mouse-up or cancel.
bool IsStillDownInWindow(WindowRef window, Point* where);
// The same, waiting until something happens.
bool IsStillDownInWindow2(WindowRef window, Point* where);
// Sets the cursor (the arrow for null) unless the application is in the background, a drag is
// tracked, or the window rules give the cursor to another window or process.
void SetCursorForFrontWindow(const Cursor* cursor, WindowRef window);

// ---- Menus and windows
// (menu << 16) | item; an event whose message is 'Tool' carries the choice in its time field.
int32_t MenuSelectForEvent(const EventRecord* event);
// True when a choice was computed (a click in the menu bar, or a command key).
bool GetMenuChoiceForEvent(const EventRecord* event, int32_t* choice);
Boolean TrackBoxOnMainTask(WindowRef window, Point point, WindowPartCode part);
int16_t GetMenuBarHeight();
void GetCurrentFontInfo(FontInfo* info);
void NormalizeDrawingState();
int16_t GetWindowTitleBarHeight();
// The bounding rectangle of all screens with the tool bar's height added to its top.
void AddToolbarHeightToTop2(Rect* rect);
// Installs menu bar 1 (the default menu) or entry n of the program's table; answers the menu
// bar to install.
Handle ActivateMenuBar(int32_t number);
bool IsWindowSelectable(WindowRef window);
bool IsFrontSelectableWindow(WindowRef window);
// With a database open, text becomes its name followed by the localised text 121/3.
void AppendDatabaseName(mosa::VString& text);
void PrefixWindowTitleWithDatabase(WindowRef window);
// The picture fix-up, then DrawPicture.
void DrawPictureHandle(PicHandle picture, const Rect* bounds);
void ReloadDatabasePreferences();
void NotifyApplicationHelper();
void ReleaseProcessTable();

// ---- Access queries
// Group 0 passes for everyone. Any other group needs a known user (the one given, else the
// current process's, else, outside processes, the first process's) who belongs to it.
bool IsUserInGroup(int16_t group, const VZkUser* user);
bool IsCurrentUserInDesignGroup();
bool QueryApplicationOption();

}  // namespace oldmosa
