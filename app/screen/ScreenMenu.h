// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scope screen's context menu: a right click on the screen, or the Menu key or Shift+F10
// anywhere in the window, opens it. It saves or copies the screen's picture, saves the samples as
// CSV, and holds the ticks of the screen's extras. Nothing of it shows until it is opened.

#include <QMenu>
#include <QObject>
#include <cstdint>
#include <functional>

#include "app/screen/AnalysisMenu.h"
#include "app/screen/MenuSettings.h"
#include "app/screen/ScreenCursors.h"
#include "app/screen/ScreenOverlay.h"
#include "app/screen/ScreenRecorder.h"
#include "app/screen/ScreenRedraw.h"

class QAction;
class QImage;
class QWidget;

namespace app::instrument {
class ScopeInstrument;
}  // namespace app::instrument

namespace app::screen {

class ScreenImage;
class TriggerLevelControl;

class ScreenMenu : public QObject {
  Q_OBJECT
 public:
  /// A child of the window, opened over its screen; the instrument and the panel must outlive it.
  ScreenMenu(QWidget& window, ScreenImage& screen, instrument::ScopeInstrument& instrument,
             ScreenRedraw& redraw);

  /// Takes the ticks and folders read from the settings file.
  void Apply(const MenuSettings& settings);
  const MenuSettings& Settings() const { return settings_; }

  /// Opens the menu at a point of the desktop; it stays open until an item is chosen or it is
  /// dismissed, while the scope goes on running.
  void Open(const QPoint& globalPosition);
  QMenu& Popup() { return menu_; }

  // The items, in their order.
  void SavePicture();
  void CopyPicture();
  void SaveSamples();
  /// "Start Recording…": a save dialog, then the recording into the file chosen.
  void StartRecording();
  void StopRecording();
  /// "Open Recording…": an open dialog in the recording folder last used, then PlayRequested.
  void OpenRecording();
  /// "Stop Playing": StopPlayingRequested.
  void StopPlaying();
  /// "Export Frames…": ExportFramesRequested (the window asks where, and exports).
  void ExportFrames();
  /// The window tells whether a recording plays: "Stop Playing" is offered, the strip drawn.
  void SetPlaying(bool playing);
  void SetReconnect(bool on);
  void SetReadouts(bool on);
  void SetMeasurements(bool on);
  void SetCursors(bool on);
  /// "Cursors on CH1", "Cursors on CH2": 0 or 1.
  void SetCursorChannel(int channel);
  /// "Remote Control": the window starts or stops the server on RemoteControlChanged. Taken off,
  /// it also ends for this run what --remote asked for.
  void SetRemoteControl(bool on);
  /// Whether the remote control should serve: the saved tick, or --remote (`askedOnCommandLine`)
  /// unless the tick was taken off in this run. The tick shows it; its saved value stays the
  /// user's, so that --remote never reaches the settings file.
  bool ShowRemoteControl(bool askedOnCommandLine);
  /// The clients of the remote control now connected; a mark on the screen tells of them.
  void SetRemoteClients(int count);

  /// The trigger level slider that dragging the trigger mark moves.
  void SetTriggerLevelControl(TriggerLevelControl& control) {
    cursors_.SetTriggerLevelControl(&control);
  }
  ScreenCursors& Cursors() { return cursors_; }
  /// The "Analysis" submenu, whose options the remote control sets too.
  AnalysisMenu& Analysis() { return *analysis_; }
  ScreenRecorder& Recorder() { return recorder_; }
  /// The open dialog of "Open Recording…" (caption, folder, filter): the path, empty on Cancel;
  /// tests answer it.
  std::function<QString(const QString& caption, const QString& folder, const QString& filter)>
      AskOpenFileName;
  /// Draws the playing strip over the rest (the screen, whether the readouts' top strip shows,
  /// the screen's ink); set by the window.
  std::function<void(ScreenImage* image, bool belowTopStrip, std::uint32_t screen)> DrawPlayback;

  /// Draws what is ticked over the picture just drawn: the cursors, the readouts and
  /// measurements over them, and the trigger level while its mark is dragged.
  /// Every drawer here draws all it shows at every call. One whose texts change less often than
  /// the screen keeps its drawing in a scope::OverlayLayer: it makes the layer again when what it
  /// shows (its texts, places and inks, compared by value) differs from what the layer holds, and
  /// paints the layer otherwise; it draws straight when the layer is not Made().
  /// A drawer whose layer paints what it painted at the last redraw lets the redraw keep it
  /// (scope::ScreenPicture::RestoreBase), and paints it again only where the picture under it was
  /// restored or drawn on.
  void DrawOverlay(ScreenImage* image, bool traces, const ScreenInks& inks);
  /// Before a redraw that ends with DrawOverlay(): makes the layers of what is ticked, and tells
  /// whether they all paint what they painted last time, so that the redraw may keep them.
  bool PrepareOverlay(const ScreenInks& inks) {
    prepared_ = true;
    const bool cursorsKept = cursors_.PrepareLayer(inks);
    const bool overlayKept = overlay_.PrepareLayer(inks);
    return cursorsKept && overlayKept;
  }
  /// Whether something over the screen changes with time alone (the recording's mark, the
  /// playing strip), so that a redraw may differ from the last with nothing else changed.
  bool DrawsByTime() const { return recorder_.Recording() || playing_; }
  /// Whether anything is ticked that draws over the screen.
  bool DrawsOverlay() const {
    return overlay_.Readouts() || overlay_.Measurements() || cursors_.Draws() ||
           overlay_.RemoteClients() > 0 || playing_;
  }

 signals:
  void RemoteControlChanged(bool on);
  /// A recording was chosen to play.
  void PlayRequested(const QString& path);
  void StopPlayingRequested();
  void ExportFramesRequested();

 private:
  QAction* AddItem(const QString& text, void (ScreenMenu::*handler)());
  QAction* AddTick(const QString& text, void (ScreenMenu::*handler)(bool));
  void OpenFromKeyboard();
  /// The start of a save dialog: the folder last used (when it still exists) or the fallback, and
  /// the suggested name karu-YYYYMMDD-HHMMSS with the suffix.
  QString StartPath(const std::string& lastFolder, const QString& fallback,
                    const char* suffix) const;
  QImage ScreenImageCopy() const;

  ScreenImage& screen_;
  instrument::ScopeInstrument& instrument_;
  ScreenRedraw& redraw_;
  QMenu menu_;  ///< a window of its own, not one of the panel's controls
  QAction* startRecording_;
  QAction* stopRecording_;
  QAction* openRecording_;
  QAction* stopPlaying_;
  QAction* exportFrames_;
  bool playing_ = false;
  bool prepared_ = false;  ///< PrepareOverlay() ran for the coming DrawOverlay()
  QAction* reconnectTick_;
  QAction* readoutsTick_;
  QAction* measurementsTick_;
  QAction* cursorsTick_;
  QAction* cursorChannel_[2];
  AnalysisMenu* analysis_;
  QAction* remoteTick_;
  bool remoteFromCommandLine_ = false;  ///< --remote serves, as far as the tick is concerned
  bool remoteTakenOff_ = false;         ///< the tick was taken off in this run
  MenuSettings settings_;
  ScreenOverlay overlay_;
  ScreenCursors cursors_;
  ScreenRecorder recorder_;
};

}  // namespace app::screen
