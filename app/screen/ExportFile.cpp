// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/ExportFile.h"

#include <QFileInfo>

#include "app/platform/PlatformHooks.h"
#include "settings/AtomicFile.h"

using app::platform::Platform;
using settings::ReplaceFileAtomically;
using settings::ResolveSymlinks;

namespace app::screen {

bool WriteExportFile(const QString& path, std::string_view bytes) {
  const std::optional<std::string> target = ResolveSymlinks(path.toStdString());
  if (target && ReplaceFileAtomically(*target, bytes)) return true;
  Platform().Beep();
  Platform().ShowMessage(QStringLiteral("The file could not be written:\n%1").arg(path));
  return false;
}

QString FolderOf(const QString& path) {
  return QFileInfo(path).absolutePath();
}

}  // namespace app::screen
