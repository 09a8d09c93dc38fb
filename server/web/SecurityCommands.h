// The key and BLOB commands (688 to 691) over the program's `Security` object.
#pragma once

// Installs the four commands' routines; false when one cannot be installed.
bool InstallSecurityCommands();
