// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/QuestionBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

namespace app::platform {

namespace {
constexpr int kTitleBarControlsPx = 112;  ///< window icon, three title buttons and the margins
}

int TitleBarWidth(const QString& caption) {
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarControlsPx;
}

std::unique_ptr<QMessageBox> MakeQuestionBox(const QString& text, const QString& caption) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, caption, text,
                                           QMessageBox::Ok | QMessageBox::Cancel);
  // A message box sizes itself to its text and ignores a minimum width; a spacer across its grid
  // is the width it keeps.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    grid->addItem(
        new QSpacerItem(TitleBarWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
        grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

}  // namespace app::platform
