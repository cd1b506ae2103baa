// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few places where the program meets the desktop: beeps, message boxes, the colour dialog, the
// screen size and the executable's path. Each is a replaceable function so that tests can see what
// was shown and answer dialogs.

#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace app::platform {

struct PlatformHooks {
  std::function<void()> Beep;
  /// A modal box with one OK button, no icon, the application title as caption.
  std::function<void(const QString& text)> ShowMessage;
  /// A modal box with OK and Cancel, no icon; true for OK.
  std::function<bool(const QString& text, const QString& caption)> AskOkCancel;
  /// A modal colour chooser opened on initial (0x00BBGGRR); the chosen colour, or none on Cancel.
  std::function<std::optional<std::uint32_t>(std::uint32_t initial)> PickColor;
  /// The exception display: the text as it stands, the application title as caption, stop icon.
  std::function<void(const QString& text)> ShowError;
  /// Width and height of the primary screen in pixels.
  std::function<QSize()> PrimaryScreenSize;
  std::function<std::string()> ExecutablePath;
};

/// The hooks in force; they start as the real desktop ones.
PlatformHooks& Platform();
/// Puts the real desktop hooks back.
void ResetPlatformHooks();

/// The executable's file name up to its first ".", first letter upper case and the rest lower case.
QString ApplicationTitle();

}  // namespace app::platform
