// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the screen's context menu meets the desktop: the save dialog, the clipboard, the user's
// folders and the clock that names files. Each is a replaceable function so that tests can answer
// the dialog and see what reached the clipboard.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>

namespace app::screen {

struct MenuHooks {
  /// A modal save dialog opened on startPath (folder and suggested name); the chosen path, or
  /// empty on Cancel. It asks before replacing a file and adds to a bare name the suffix of the
  /// file type picked, defaultSuffix for the first.
  std::function<QString(const QString& caption, const QString& startPath, const QString& filter,
                        const QString& defaultSuffix)>
      AskSaveFileName;
  /// Puts the image on the clipboard.
  std::function<void(const QImage& image)> CopyImage;
  /// The user's Pictures and Documents folders, where the dialogs first open.
  std::function<QString()> PicturesFolder;
  std::function<QString()> DocumentsFolder;
  /// Local time, for the suggested file names.
  std::function<QDateTime()> Now;
};

/// The suffix a file type of a dialog's filter stands for: "sr" for "sigrok sessions (*.sr)";
/// empty when it names none, or more than one.
QString SuffixOfFileType(const QString& fileType);

/// The hooks in force; they start as the real desktop ones.
MenuHooks& Menu();
/// Puts the real desktop hooks back.
void ResetMenuHooks();

}  // namespace app::screen
