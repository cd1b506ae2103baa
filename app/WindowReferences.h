// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reference traces on the window's side: loaded from their files beside the settings file once
// the window is built, saved from the last whole frame by the menu's "Save Reference" items and
// the remote control, and drawn under the live traces while "Show Reference" is ticked.

#include <QObject>
#include <cstdint>
#include <string>

#include "scope/ScreenPicture.h"
#include "scope/ScreenRenderer.h"

namespace app {

class TForm1;

class WindowReferences final : public QObject {
 public:
  explicit WindowReferences(TForm1& form);

  /// Keeps channel `channel` (0 or 1) of the last whole frame as reference `reference` (0 or 1)
  /// and writes its file; an empty text, or why it could not.
  std::string Save(int reference, int channel);
  /// The references shown, each dimmed, under the live traces.
  void Draw(scope::ScreenPicture& picture, const scope::TraceView& view) const;

  /// Once the window is built and its settings read: the files, and the menu's items.
  void Attach();

 private:
  void Load();
  void SaveFromMenu(int reference);

  TForm1& form_;
};

}  // namespace app
