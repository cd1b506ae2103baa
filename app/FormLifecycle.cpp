// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's life: construction, FormCreate's steps in their order, and closing.

#include <QCloseEvent>
#include <QShowEvent>
#include <QWindow>

#include "app/KARUmain.h"
#include "app/Playback.h"
#include "app/WindowRemotePanel.h"
#include "app/platform/CommandLine.h"
#include "app/platform/ExceptionDisplay.h"
#include "app/platform/PlatformHooks.h"
#include "app/platform/SettingsFileName.h"
#include "app/remote/RemoteServer.h"
#include "app/screen/ScreenMenu.h"
#include "settings/WindowPlacement.h"

using app::platform::CommandLine;
using app::platform::MakeFolderForSettingsFile;
using app::platform::Platform;
using app::platform::RunGuarded;
using app::platform::SettingsFileForThisRun;
using settings::CentredCoordinate;

namespace app {

TForm1* Form1 = nullptr;

namespace {

// --port and --baud stand in for the settings file's values: shown in the boxes, opened next and
// saved at close like a choice made in the panel.
void ApplyCommandLinePort(TForm1& form, const CommandLine& commandLine) {
  if (commandLine.Port) form.ComboBox1->SetText(QString::fromStdString(*commandLine.Port));
  if (commandLine.Baud) form.CB_Br1->SetText(QString::fromStdString(*commandLine.Baud));
}

}  // namespace

TForm1::TForm1(const CommandLine& commandLine) : QWidget(nullptr), commandLine_(commandLine) {
  Form1 = this;
  BuildFrontPanel();
  ConnectHandlers();
  ConnectInstrument();
  ScreenMenu = new screen::ScreenMenu(*this, *Image1, Instrument, *this);
  ScreenMenu->SetTriggerLevelControl(triggerLevelSlider_);
  connect(ScreenMenu, &screen::ScreenMenu::RemoteControlChanged, this,
          [this] { RunGuarded([this] { UpdateRemoteControl(); }); });
  Player = new Playback(*this);
  connect(ScreenMenu, &screen::ScreenMenu::PlayRequested, Player,
          [this](const QString& path) { RunGuarded([&] { Player->Start(path); }); });
  connect(ScreenMenu, &screen::ScreenMenu::StopPlayingRequested, Player,
          [this] { RunGuarded([this] { Player->Stop(); }); });
  connect(ScreenMenu, &screen::ScreenMenu::ExportFramesRequested, Player,
          [this] { RunGuarded([this] { Player->ExportFrames(); }); });
  Timer1->start();  // armed from construction; ticks come only through the event loop
  moveEndTimer_.setSingleShot(true);
  moveEndTimer_.setInterval(kMoveSettleMs);
  connect(&moveEndTimer_, &QTimer::timeout, this,
          [this] { RunGuarded([this] { CheckMoveEnded(); }); });
  framePollTimer_.setInterval(kFramePollMs);
  connect(&framePollTimer_, &QTimer::timeout, this, [this] {
    bool recentred = false;
    RunGuarded([this, &recentred] { recentred = RecentreOnceFramed(); });
    const QWindow* window = windowHandle();
    // Shown, framed and centred for a while: the window manager has done its placing.
    centredPolls_ = !recentred && window && window->isExposed() ? centredPolls_ + 1 : 0;
    if (centredPolls_ >= kCentredPolls) centredWithFrame_ = QSize();
    if (centredWithFrame_.isEmpty() || ++framePolls_ >= kFramePolls) framePollTimer_.stop();
  });
  // The creation event: an exception skips the remaining steps, and the window still opens.
  RunGuarded([this] { FormCreate(this); });
  // Both need the screen menu, and the references the settings just read.
  RunGuarded([this] {
    AutoSet.Attach();
    References.Attach();
  });
}

TForm1::~TForm1() {
  delete RemoteServer;  // its clients go before the panel they drive
  RemoteServer = nullptr;
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate(QObject*) {
  setWindowTitle(QStringLiteral(" KARU Ver." KARU_VERSION));
  IniFileName = SettingsFileForThisRun(Platform().ExecutablePath(), commandLine_.SettingsFile);
  LoadSettings(IniFileName);
  ApplyCommandLinePort(*this, commandLine_);
  // Served from the start, so that a script is not left waiting while a box below is open.
  UpdateRemoteControl();
  ListPorts(ComboBox1);
  if (!commandLine_.PlayFile) OpenPort(false);  // --play: no port while the recording plays
  ApplyColors();
  ClearScreen();
  Ready = true;
  if (commandLine_.PlayFile && !Player->Start(QString::fromStdString(*commandLine_.PlayFile))) {
    OpenPort(false);  // it cannot be played (a box said why): the port, as without --play
  }
  if (commandLine_.RecordFile) {
    ScreenMenu->Recorder().Start(QString::fromStdString(*commandLine_.RecordFile));
  }
}

void TForm1::FormClose(QObject*) {
  MakeFolderForSettingsFile(IniFileName);  // a fresh configuration folder gets made on first save
  if (Player) Player->EndForClose();       // the user's own panel is saved, not the recording's
  SaveSettings(IniFileName, true);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A save that fails keeps the window open; every later close tries again.
  if (RunGuarded([this] { FormClose(this); })) {
    event->accept();
  } else {
    event->ignore();
    if (Player) Player->StayAfterFailedClose();
  }
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!centreOnFirstShow_ || event->spontaneous()) return;
  centreOnFirstShow_ = false;
  centredWithFrame_ = CentreOnScreen();
  framePolls_ = 0;
  centredPolls_ = 0;
  framePollTimer_.start();
}

// A window manager frames the window only after it is shown, and Qt may tell of it by no event;
// a move asked for before the frame is known can land the client, not the frame, on the spot. For
// a short while after the first show, centre again whenever the frame's size or place turns out
// otherwise than the centring meant. A move by the user ends this, and so does the window standing
// centred with its frame for a few polls once it is exposed.
bool TForm1::RecentreOnceFramed() {
  if (centredWithFrame_.isEmpty()) return false;
  const QSize frame = FrameSize();
  if (frame == centredWithFrame_ && pos() == CentredFramePosition(frame)) return false;
  centredWithFrame_ = CentreOnScreen();
  return true;
}

// The window manager places, reparents and frames the window between the first show and its
// first exposure (Qt tells of that exposure after the moves that came before it), and the centring
// may take a few polls more; without a window manager there is only the exposure. From then on
// every move that is not the program's own is somebody ending a move.
bool TForm1::StartUpPlacementOver() {
  if (!placementOver_) {
    const QWindow* window = windowHandle();
    placementOver_ = window && window->isExposed() && !framePollTimer_.isActive();
  }
  return placementOver_;
}

QSize TForm1::FrameSize() const {
  const QWindow* window = windowHandle();
  if (!window) return frameGeometry().size();
  // While the window manager is still framing the window, the margins can come out negative:
  // such a frame is not known yet.
  const QMargins margins = window->frameMargins();
  const bool known =
      margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 && margins.bottom() >= 0;
  return known ? size().grownBy(margins) : size();
}

QPoint TForm1::CentredFramePosition(QSize frame) const {
  const QSize screen = Platform().PrimaryScreenSize();
  return {CentredCoordinate(screen.width(), frame.width()),
          CentredCoordinate(screen.height(), frame.height())};
}

QSize TForm1::CentreOnScreen() {
  const QSize frame = FrameSize();
  MoveOwn(CentredFramePosition(frame));
  return frame;
}

}  // namespace app
