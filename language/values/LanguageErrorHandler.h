// Handling of pending language errors: the run-time error dialog, the error log file and the
// error document of a web process.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VString.h"

class ILanguageErrorContext;

// Deals with the errors pending on the running task's error context: 1 when there were none;
// else 0 once they were shown, logged or sent (or hidden), the context being emptied.
int32_t HandleLanguageErrors(ILanguageErrorContext* context);

// Appends one entry to the file named by the bundle key "ErrorLogFileName" (relative to the
// folder that holds the bundle; resolved once per run). Nothing without that key or once an
// open failed.
void WriteErrorLogEntry(const mosa::VString& description, const mosa::VString& action,
                        const mosa::VString& location, int32_t line);
// Forgets the resolved log path, so that the next entry resolves it again.
void ResetErrorLog();

// Builds the XML error document of a web process from the errors and hands it to the web
// server; empties the task's error context.
void WriteWebErrorDocument(ILanguageErrorContext* context, const mosa::VString& description,
                           const mosa::VString& action, const mosa::VString& codeText,
                           const mosa::VErrorContext& errors);

// Errors continued with the option key down are not shown again for the run; this forgets them.
void ClearIgnoredLanguageErrors();
