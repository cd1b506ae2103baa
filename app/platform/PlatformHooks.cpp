// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/PlatformHooks.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>

#include "app/platform/QuestionBox.h"
#include "settings/ColorScheme.h"

using settings::BlueOf;
using settings::ColorFromRgb;
using settings::GreenOf;
using settings::RedOf;

namespace app::platform {

namespace {

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok);
  box.exec();
}

PlatformHooks DesktopHooks() {
  PlatformHooks hooks;
  hooks.Beep = [] { QApplication::beep(); };
  hooks.ShowMessage = [](const QString& text) { ShowBox(QMessageBox::NoIcon, text); };
  hooks.AskOkCancel = [](const QString& text, const QString& caption) {
    return MakeQuestionBox(text, caption)->exec() == QMessageBox::Ok;
  };
  hooks.PickColor = [](std::uint32_t initial) -> std::optional<std::uint32_t> {
    const QColor chosen =
        QColorDialog::getColor(QColor(RedOf(initial), GreenOf(initial), BlueOf(initial)));
    if (!chosen.isValid()) return std::nullopt;
    return ColorFromRgb(chosen.red(), chosen.green(), chosen.blue());
  };
  hooks.ShowError = [](const QString& text) { ShowBox(QMessageBox::Critical, text); };
  hooks.PrimaryScreenSize = []() -> QSize {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
  };
  hooks.ExecutablePath = [] { return QCoreApplication::applicationFilePath().toStdString(); };
  return hooks;
}

}  // namespace

PlatformHooks& Platform() {
  static PlatformHooks hooks = DesktopHooks();
  return hooks;
}

void ResetPlatformHooks() {
  Platform() = DesktopHooks();
}

QString ApplicationTitle() {
  QString name = QFileInfo(QString::fromStdString(Platform().ExecutablePath())).fileName();
  name = name.section('.', 0, 0).toLower();
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  return name;
}

}  // namespace app::platform
