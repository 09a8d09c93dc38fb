// The process scheduler's main-loop step and the posting of message events to processes.
// Stand-in: language processes, their queues, time slices, posted events and event dispatch
// are not built yet. No process exists, so a posting resolves no process and answers false;
// a main-loop step only waits for its wake sources (descriptors that other code registers,
// such as the program's signal pipe) and runs the handlers of those that are readable.
#pragma once

#include <cstdint>

// Posts a message event (command code, signed value, pointer-sized target) to a process;
// -1 is the process that owns the front window. False when no process resolves.
bool PostProcessMessageEvent(int32_t process, uint32_t command, int16_t value, intptr_t target);

// Number of language processes alive (none yet).
int32_t CountProcesses();

// A readable descriptor wakes the main loop and runs its handler on the main thread.
using MainLoopWakeHandler = void (*)(void* data);
void AddMainLoopWakeSource(int descriptor, MainLoopWakeHandler handler, void* data);
void RemoveMainLoopWakeSource(int descriptor);

// One step of the main loop: waits up to timeoutMs (negative: without end) for a wake source,
// then runs the handler of each readable one. Answers the number of handlers run. A signal
// that interrupts the wait ends the step early.
int32_t MainLoopStep(int32_t timeoutMs);
