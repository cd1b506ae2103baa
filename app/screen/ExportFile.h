// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing what the screen menu exports (a picture, the samples) to a file the user chose.

#include <QString>
#include <string_view>

namespace app::screen {

/// Replaces the file at path with the bytes in one step, as the settings file is written: through
/// a symlink to the file it names, keeping the old file's permissions. When that cannot be done,
/// the old file stays as it was, a box says so, and false is returned.
bool WriteExportFile(const QString& path, std::string_view bytes);

/// The folder that holds the file at path, for the next dialog to open in.
QString FolderOf(const QString& path);

}  // namespace app::screen
