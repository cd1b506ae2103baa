// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which channels the V-Mode list shows, decided from its selected text.

#include <QStringView>

#include "scope/ScreenRenderer.h"

namespace app::panel {

/// The trace view for the V-Mode text, compared exactly, case and blanks included: "CH1", "CH2" or
/// "BOTH"; any other text, and no selection (an empty text), shows neither channel.
scope::TraceView TraceViewOf(QStringView vModeText, bool magnify, int magnifyStart);

}  // namespace app::panel
