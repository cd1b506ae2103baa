// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real window offscreen with the screen menu's "Analysis" submenu at hand: its items by
// text, the ticked ones, and the instrument's analysis options they set.

#include <QAction>
#include <QMenu>
#include <QStringList>

#include "app/screen/ScreenMenu.h"
#include "tests/support/FormFixture.h"

class AnalysisSubmenuTest : public FormTest {
 protected:
  app::screen::AnalysisMenu& Analysis() { return form->ScreenMenu->Analysis(); }
  /// The submenu's item of that text; a failure of the test when there is none.
  QAction* Item(const QString& text) {
    for (QAction* action : Analysis().Submenu().actions()) {
      if (action->text() == text) return action;
    }
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
  }
  /// The texts of the ticked items.
  QStringList Ticked() {
    QStringList ticked;
    for (QAction* action : Analysis().Submenu().actions()) {
      if (action->isChecked()) ticked << action->text();
    }
    return ticked;
  }
  const analysis::AnalysisOptions& Options() { return form->Instrument.Analysis().Options(); }
};
