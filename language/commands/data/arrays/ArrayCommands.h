// Array commands: declare, size, insert, delete, sort and search the language's arrays.
#pragma once

struct CommandCallBlock;

// Runs array command call.number; false for a number that is not an array command.
bool RunArrayCommand(CommandCallBlock& call);
// The array command numbers, ended by 0.
extern const int ArrayCommandNumbers[];
