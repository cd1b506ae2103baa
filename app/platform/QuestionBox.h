// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The OK/Cancel question box: a modal box with no icon whose whole caption shows in its title bar.

#include <QMessageBox>
#include <QString>
#include <memory>

namespace app::platform {

/// The box asking text under caption, with OK and Cancel, not yet shown.
std::unique_ptr<QMessageBox> MakeQuestionBox(const QString& text, const QString& caption);

/// The width a window needs for caption in its title bar: the caption in the desktop's font set
/// bold, as window managers draw titles, beside the title bar's icon and buttons.
int TitleBarWidth(const QString& caption);

}  // namespace app::platform
