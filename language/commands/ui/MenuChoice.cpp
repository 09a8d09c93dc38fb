// The last menu choice of the language's menu commands.
#include "language/commands/ui/MenuChoice.h"

int16_t gLastMenuChoiceMenu = 0;
int16_t gLastMenuChoiceItem = 0;

void ClearLastMenuChoice() { gLastMenuChoiceMenu = gLastMenuChoiceItem = 0; }
