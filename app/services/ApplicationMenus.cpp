// The application's menus (not built yet).
#include "app/services/ApplicationMenus.h"

void BuildApplicationMenus() {}
void RebuildRecentDatabasesMenu() {}
