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

}  // namespace

QString SuffixOfFileType(const QString& fileType) {
  const qsizetype open = fileType.lastIndexOf(QLatin1String("(*."));
  if (open < 0 || !fileType.endsWith(QLatin1Char(')'))) return QString();
  const QString suffix = fileType.mid(open + 3, fileType.size() - open - 4);
  const bool plain =
      !suffix.isEmpty() && !suffix.contains(QLatin1Char(' ')) && !suffix.contains(QLatin1Char('*'));
  return plain ? suffix : QString();
}

namespace {

MenuHooks DesktopHooks() {
  MenuHooks hooks;
  hooks.AskSaveFileName = [](const QString& caption, const QString& startPath,
                             const QString& filter, const QString& defaultSuffix) {
    QFileDialog dialog(QApplication::activeWindow(), caption, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // A bare name takes the type picked, not always the first one's suffix.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, defaultSuffix](const QString& fileType) {
                       const QString suffix = SuffixOfFileType(fileType);
                       dialog.setDefaultSuffix(suffix.isEmpty() ? defaultSuffix : suffix);
                     });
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
