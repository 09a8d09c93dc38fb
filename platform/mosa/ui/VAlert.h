// The framework's standard alert. There is no user on a headless machine: the text goes to the
// log and standard error, and the default button answers unless a scripted user answers instead.
#pragma once

#include <functional>
#include <string>

#include "platform/mosa/core/VString.h"

namespace mosa {

// A question as the scripted user sees it.
struct VAlertRequest {
  VString message;
  int32_t buttonCount = 1;    // buttons numbered from 1
  int32_t defaultButton = 1;
};

class VAlert {
 public:
  // Shows a modal message with one OK button. Not emulated: the parent window (none is drawn).
  static void Alert(const VString& message, const void* parentWindow = nullptr);
  // Asks a question with the buttons Yes (1, the default) and No (2); true for Yes. The
  // explanation is logged with the message.
  static bool YesNoAlert(const VString& message, const VString& explanation, const void* parentWindow = nullptr);

  // ---- Headless user
  // The scripted user: answers the button number (out of range or 0: the default button).
  using Responder = std::function<int32_t(const VAlertRequest&)>;
  // Installs the scripted user (null restores the default button); answers the previous one.
  static Responder SetResponder(Responder responder);
  // Where log lines go besides standard error (the program's log once it has one); null: nowhere.
  using LogSink = std::function<void(const std::string& line)>;
  static LogSink SetLogSink(LogSink sink);
  // Standard error can be kept quiet (tests that expect many alerts); on by default.
  static void SetEchoToStandardError(bool on);
  // One line to the log and standard error, prefixed with "alert: ". Texts typed by the user
  // never come here (they may be passwords).
  static void Log(const std::string& line);
  // Asks the scripted user, or takes the default button; the answer is within 1..buttonCount.
  static int32_t Ask(const VAlertRequest& request);
};

}  // namespace mosa
