// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/panel/VModeRule.h"

using scope::TraceView;

namespace app::panel {

TraceView TraceViewOf(QStringView vModeText, bool magnify, int magnifyStart) {
  const bool both = vModeText == u"BOTH";
  return TraceView{.ShowCh1 = both || vModeText == u"CH1",
                   .ShowCh2 = both || vModeText == u"CH2",
                   .Magnify = magnify,
                   .MagnifyStart = magnifyStart};
}

}  // namespace app::panel
