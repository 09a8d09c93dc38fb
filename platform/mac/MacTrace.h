// One trace switch for the whole toolbox layer: when on, stand-ins log each call with its
// arguments to standard error. Off by default; for debugging a caller against the layer.
#pragma once

void MacSetTrace(bool on);
bool MacTraceOn();
// printf-style line prefixed with "mac: "; does nothing while the switch is off.
void MacTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
