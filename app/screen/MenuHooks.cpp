// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/MenuHooks.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace app::screen {

namespace {

/// The standard folder when it exists, else the home folder.
QString ExistingFolder(QStandardPaths::StandardLocation location) {
  const QString folder = QStandardPaths::writableLocation(location);
  return !folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath();
}

MenuHooks DesktopHooks() {
  MenuHooks hooks;
  hooks.AskSaveFileName = [](const QString& caption, const QString& startPath,
                             const QString& filter, const QString& defaultSuffix) {
    QFileDialog dialog(QApplication::activeWindow(), caption, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
  };
  hooks.CopyImage = [](const QImage& image) { QGuiApplication::clipboard()->setImage(image); };
  hooks.PicturesFolder = [] { return ExistingFolder(QStandardPaths::PicturesLocation); };
  hooks.DocumentsFolder = [] { return ExistingFolder(QStandardPaths::DocumentsLocation); };
  hooks.Now = [] { return QDateTime::currentDateTime(); };
  return hooks;
}

}  // namespace

MenuHooks& Menu() {
  static MenuHooks hooks = DesktopHooks();
  return hooks;
}

void ResetMenuHooks() {
  Menu() = DesktopHooks();
}

}  // namespace app::screen
