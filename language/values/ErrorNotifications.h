// Small system notifications for errors met where no dialog can be shown.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VString.h"

// Nothing for an empty text; in the background the user's attention is requested first.
void ShowSystemNotification(const mosa::VString& text, bool urgent);
void ShowLocalizedNotification(int16_t list, int16_t item, bool urgent);
// An urgent notification naming the method and the error's text (item 11 of list 100 as the
// template: "^0" the error, "^1" the method); nothing for code 0.
void ShowMethodErrorNotification(int32_t method, int32_t code);
