// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowReferences.h"

#include <QMessageBox>
#include <cstdio>
#include <exception>

#include "analysis/ReferenceTrace.h"
#include "app/KARUmain.h"
#include "app/platform/SettingsFileName.h"
#include "app/screen/AnalysisMenu.h"
#include "app/screen/ScreenMenu.h"
#include "scope/ReferenceRenderer.h"

using analysis::ReferenceLoad;
using analysis::ReferenceTrace;

namespace app {

WindowReferences::WindowReferences(TForm1& form) : form_(form) {}

void WindowReferences::Attach() {
  if (!form_.ScreenMenu) return;
  connect(&form_.ScreenMenu->Analysis(), &screen::AnalysisMenu::ReferenceSaveChosen, this,
          [this](int reference) { SaveFromMenu(reference); });
  Load();
}

void WindowReferences::Load() {
  analysis::AnalysisChain& chain = form_.Instrument.Analysis();
  for (int reference = 0; reference < analysis::kReferenceCount; ++reference) {
    std::string why;
    switch (analysis::ReadReferenceFile(form_.IniFileName, reference, chain.Reference(reference),
                                        why)) {
      case ReferenceLoad::Loaded:
        continue;
      case ReferenceLoad::Missing:
        if (!chain.Options().ReferenceShown[reference]) continue;
        why = analysis::ReferenceFileName(form_.IniFileName, reference, 0) + " (or -ch2): none";
        break;
      case ReferenceLoad::Damaged:
        break;
    }
    std::fprintf(stderr, "karu: reference %d: %s; there is none\n", reference + 1, why.c_str());
    std::fflush(stderr);
  }
  if (form_.Ready && form_.Instrument.Receiving()) form_.RefreshScreen();
}

std::string WindowReferences::Save(int reference, int channel) {
  ReferenceTrace& trace = form_.Instrument.Analysis().Reference(reference);
  if (!analysis::SaveReference(trace, form_.Instrument.LastRecord(), channel)) {
    return "no whole frame has been taken";
  }
  std::string why;
  try {
    // A first save in a fresh configuration folder makes the folder, as the settings' save does.
    platform::MakeFolderForSettingsFile(form_.IniFileName);
    why = analysis::WriteReferenceFile(form_.IniFileName, reference, trace);
  } catch (const std::exception& error) {
    why = error.what();
  }
  if (form_.Ready && form_.Instrument.Receiving()) form_.RefreshScreen();
  return why;
}

void WindowReferences::SaveFromMenu(int reference) {
  // "Save Reference 1" keeps CH1, "Save Reference 2" CH2.
  const std::string why = Save(reference, reference);
  if (why.empty()) return;
  QMessageBox::warning(&form_, QStringLiteral("Save Reference %1").arg(reference + 1),
                       QString::fromStdString(why));
}

void WindowReferences::Draw(scope::ScreenPicture& picture, const scope::TraceView& view) const {
  const analysis::AnalysisChain& chain = form_.Instrument.Analysis();
  for (int reference = 0; reference < analysis::kReferenceCount; ++reference) {
    const ReferenceTrace& trace = chain.Reference(reference);
    if (!chain.Options().ReferenceShown[reference] || !trace.Present) continue;
    const std::uint32_t pen = trace.Channel == 0 ? form_.ColorCH1Pen : form_.ColorCH2Pen;
    scope::RenderReference(
        picture,
        {trace.Levels, trace.Count, reference, trace.Panel.Ch[trace.Channel].RangeIndex, pen}, view,
        form_.ColorScreen);
  }
}

}  // namespace app
