// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/AppIcon.h"

namespace app::platform {

QIcon KaruIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/karu/icons/karu-48.png"), QSize(48, 48));
  icon.addFile(QStringLiteral(":/karu/icons/karu-128.png"), QSize(128, 128));
  return icon;
}

}  // namespace app::platform
