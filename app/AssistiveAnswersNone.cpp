// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AssistiveAnswers.h"

namespace zorvel {

// Windows's accessibility needs no bus.
void deliverAssistiveAnswers() { }

} // namespace zorvel
