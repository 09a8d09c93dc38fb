// The application's menus: the default menu bar and the recent-databases menu.
// Stand-in: the menus are not built yet; both calls do nothing.
#pragma once

void BuildApplicationMenus();
void RebuildRecentDatabasesMenu();
