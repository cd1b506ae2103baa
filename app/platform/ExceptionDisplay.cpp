// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/ExceptionDisplay.h"

#include "app/platform/PlatformHooks.h"

namespace app::platform {

QString ExceptionText(const QString& message) {
  if (message.isEmpty()) return message;
  const QByteArray bytes = message.toUtf8();
  // Byte by byte: a message ending in ".", "!", ")" or a blank gets no full stop.
  if (static_cast<unsigned char>(bytes.back()) > static_cast<unsigned char>('.')) {
    return message + ".";
  }
  return message;
}

void ShowException(const std::exception& error) {
  Platform().ShowError(ExceptionText(QString::fromUtf8(error.what())));
}

}  // namespace app::platform
