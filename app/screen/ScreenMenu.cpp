// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/ScreenMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QShortcut>
#include <QSignalBlocker>

#include "app/instrument/ScopeInstrument.h"
#include "app/platform/ExceptionDisplay.h"
#include "app/platform/PlatformHooks.h"
#include "app/screen/ExportFile.h"
#include "app/screen/MenuHooks.h"
#include "app/screen/ScreenImage.h"
#include "record/RecordingExport.h"
#include "scope/SamplesCsv.h"

using app::instrument::ScopeInstrument;
using app::platform::RunGuarded;
using scope::kScreenHeight;
using scope::kScreenWidth;
using scope::SamplesCsv;
using scope::ScreenPicture;

namespace app::screen {

namespace {

// Titles that pass through SaveCaption end in the single character U+2026. Three plain dots typed
// here instead would stay in the dialog's title, because only that character is removed.
const QString kSavePicture = QStringLiteral("Save Picture\u2026");
const QString kCopyPicture = QStringLiteral("Copy Picture");
const QString kSaveSamples = QStringLiteral("Save Samples\u2026");
/// CSV first, the dialog's choice unless another type is picked.
const QString kSamplesFilter =
    QStringLiteral("CSV files (*.csv);;sigrok sessions (*.sr);;WAV files, 16-bit stereo (*.wav)");
const QString kStartRecording = QStringLiteral("Start Recording\u2026");
const QString kStopRecording = QStringLiteral("Stop Recording");
const QString kOpenRecording = QStringLiteral("Open Recording\u2026");
const QString kStopPlaying = QStringLiteral("Stop Playing");
const QString kExportFrames = QStringLiteral("Export Frames\u2026");
const QString kReconnect = QStringLiteral("Reconnect Automatically");
const QString kReadouts = QStringLiteral("Readouts");
const QString kMeasurements = QStringLiteral("Measurements");
const QString kCursors = QStringLiteral("Cursors");
const QString kRemoteControl = QStringLiteral("Remote Control");
// Indexed by channel number: 0 is CH1 and 1 is CH2, the same numbering ScreenCursors::SetChannel
// takes.
const QString kCursorChannels[2] = {QStringLiteral("Cursors on CH1"),
                                    QStringLiteral("Cursors on CH2")};

// Makes a dialog title from an item's text by dropping the ellipsis, so "Save Picture…" becomes
// "Save Picture". It works on a copy, as the item texts are shared constants.
QString SaveCaption(const QString& item) {
  QString caption = item;
  caption.remove(QChar(0x2026));
  return caption;
}

}  // namespace

// The order of the AddItem, AddTick and addSeparator calls below is the order of the menu. The
// window is this object's Qt parent and deletes it.
ScreenMenu::ScreenMenu(QWidget& window, ScreenImage& screen, ScopeInstrument& instrument,
                       ScreenRedraw& redraw)
    : QObject(&window),
      screen_(screen),
      instrument_(instrument),
      redraw_(redraw),
      overlay_(instrument, redraw, this),
      cursors_(window, screen, instrument, redraw, this),
      recorder_(instrument, screen, redraw, this) {
  menu_.setObjectName(QStringLiteral("ScreenMenu"));
  AddItem(kSavePicture, &ScreenMenu::SavePicture);
  AddItem(kCopyPicture, &ScreenMenu::CopyPicture);
  AddItem(kSaveSamples, &ScreenMenu::SaveSamples);
  menu_.addSeparator();
  startRecording_ = AddItem(kStartRecording, &ScreenMenu::StartRecording);
  stopRecording_ = AddItem(kStopRecording, &ScreenMenu::StopRecording);
  stopRecording_->setEnabled(false);
  // The two items follow the recorder's signal instead of their own handlers, so a cancelled file
  // dialog leaves both as they were. After each signal exactly one of them can be chosen.
  connect(&recorder_, &ScreenRecorder::RecordingChanged, this, [this](bool recording) {
    startRecording_->setEnabled(!recording);
    stopRecording_->setEnabled(recording);
  });
  openRecording_ = AddItem(kOpenRecording, &ScreenMenu::OpenRecording);
  stopPlaying_ = AddItem(kStopPlaying, &ScreenMenu::StopPlaying);
  // This item and the export item stay disabled until SetPlaying(true) and are disabled again by
  // SetPlaying(false).
  stopPlaying_->setEnabled(false);
  exportFrames_ = AddItem(kExportFrames, &ScreenMenu::ExportFrames);
  exportFrames_->setEnabled(false);
  // OpenRecording asks through this callable, so it must hold something before that item is
  // chosen. It captures the window by reference, which holds because the window is this object's
  // parent.
  AskOpenFileName = [&window](const QString& caption, const QString& folder,
                              const QString& filter) {
    return QFileDialog::getOpenFileName(&window, caption, folder, filter);
  };
  menu_.addSeparator();
  reconnectTick_ = AddTick(kReconnect, &ScreenMenu::SetReconnect);
  menu_.addSeparator();
  readoutsTick_ = AddTick(kReadouts, &ScreenMenu::SetReadouts);
  measurementsTick_ = AddTick(kMeasurements, &ScreenMenu::SetMeasurements);
  cursorsTick_ = AddTick(kCursors, &ScreenMenu::SetCursors);
  // A QActionGroup is exclusive unless told otherwise, so picking one channel in the menu unticks
  // the other.
  auto* channels = new QActionGroup(this);  // one of the two, always
  for (int channel = 0; channel < 2; ++channel) {
    cursorChannel_[channel] = menu_.addAction(kCursorChannels[channel]);
    cursorChannel_[channel]->setCheckable(true);
    channels->addAction(cursorChannel_[channel]);
    // Connected to triggered, not toggled: a pick then runs the handler once, for the chosen
    // action only, and the setChecked call inside SetCursorChannel does not start it again.
    connect(cursorChannel_[channel], &QAction::triggered, this,
            [this, channel] { RunGuarded([&] { SetCursorChannel(channel); }); });
  }
  // Matches the channel ScreenCursors starts with, 0, until Apply brings the saved one.
  cursorChannel_[0]->setChecked(true);
  menu_.addSeparator();
  // Given to the analysis menu so that it can ask for the same guarded redraw as the readouts
  // tick; before the screen is ready the call does nothing.
  const auto redrawAnalysis = [this] {
    if (redraw_.ScreenReady()) overlay_.Redraw();
  };
  analysis_ = new AnalysisMenu(menu_, instrument, settings_, redrawAnalysis, this);
  menu_.addSeparator();
  remoteTick_ = AddTick(kRemoteControl, &ScreenMenu::SetRemoteControl);
  // Keeps the settings in step while a cursor is moved. SetPositions emits nothing, so Apply can
  // hand the saved places to the cursors without coming back through here.
  connect(&cursors_, &ScreenCursors::Moved, this,
          [this] { settings_.CursorPositions = cursors_.Positions(); });

  // With this policy Qt emits customContextMenuRequested instead of calling the widget's own
  // context menu handler. The position arrives in widget coordinates, hence the mapping to global
  // ones.
  screen.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&screen, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Open(screen_.mapToGlobal(at)); });
  // Window shortcuts work wherever the keyboard focus is within the active window, so the screen
  // widget itself need not have it.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    auto* shortcut = new QShortcut(keys, &window, nullptr, nullptr, Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &ScreenMenu::OpenFromKeyboard);
  }
}

// Paints everything that lies over the traces, and the order of the calls is the stacking order:
// cursors first, readouts and measurements over them, then the dragged trigger level, the
// recorder's drawing and the playback's. PrepareOverlay must run once before each drawing. It runs
// here unless prepared_ says it already has, and the flag is cleared so that the next redraw
// prepares again.
void ScreenMenu::DrawOverlay(ScreenImage* image, bool traces, const ScreenInks& inks) {
  if (!prepared_) PrepareOverlay(inks);
  prepared_ = false;
  cursors_.DrawUnder(image, traces, inks);
  overlay_.Draw(image, traces, inks);
  cursors_.DrawOver(image, inks);
  recorder_.Draw(image, traces, overlay_.Readouts(), inks.Screen);
  if (DrawPlayback) DrawPlayback(image, overlay_.Readouts(), inks.Screen);
  // The const reference selects the Picture() overload that does not count as a drawing. The
  // counting overload is called only when the layers were kept and must be marked as painted, so
  // merely asking leaves Drawings() unchanged.
  const ScreenImage& drawn = *image;
  if (drawn.Picture().LayersKept()) image->Picture().LayersPainted();
}

QAction* ScreenMenu::AddItem(const QString& text, void (ScreenMenu::*handler)()) {
  QAction* action = menu_.addAction(text);
  connect(action, &QAction::triggered, this,
          [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
  return action;
}

// Connected to toggled, which also fires when code changes the tick. Code that sets a tick without
// wanting its handler must block the action's signals, as Apply and ShowRemoteControl do.
QAction* ScreenMenu::AddTick(const QString& text, void (ScreenMenu::*handler)(bool)) {
  QAction* action = menu_.addAction(text);
  action->setCheckable(true);
  connect(action, &QAction::toggled, this,
          [this, handler](bool on) { RunGuarded([&] { (this->*handler)(on); }); });
  return action;
}

void ScreenMenu::Apply(const MenuSettings& settings) {
  settings_ = settings;
  // Set without their handlers: start-up draws the screen itself a little later.
  QAction* const ticks[] = {reconnectTick_,    readoutsTick_,     measurementsTick_, cursorsTick_,
                            cursorChannel_[0], cursorChannel_[1], remoteTick_};
  for (QAction* tick : ticks) tick->blockSignals(true);
  reconnectTick_->setChecked(settings.ReconnectAutomatically);
  readoutsTick_->setChecked(settings.Readouts);
  measurementsTick_->setChecked(settings.Measurements);
  cursorsTick_->setChecked(settings.Cursors);
  cursorChannel_[settings.CursorChannel == 1 ? 1 : 0]->setChecked(true);
  // The tick shows the saved choice or the command line's request, while settings_.RemoteControl
  // keeps only the saved one. A start with the option therefore does not turn into a saved
  // setting.
  remoteTick_->setChecked(settings.RemoteControl || remoteFromCommandLine_);
  for (QAction* tick : ticks) tick->blockSignals(false);
  // With the handlers silenced, each value has to be passed on by hand. A new tick needs an entry
  // in the list above, a setChecked call and a line here.
  instrument_.SetReconnect(settings.ReconnectAutomatically);
  overlay_.SetReadouts(settings.Readouts);
  overlay_.SetMeasurements(settings.Measurements);
  // The trigger mark goes with the readouts, so both places that change that setting, here and
  // SetReadouts, must update the cursors too.
  cursors_.SetTriggerMarkShown(settings.Readouts);
  cursors_.SetPositions(settings.CursorPositions);
  cursors_.SetChannel(settings.CursorChannel);
  cursors_.SetColor(settings.CursorColor);
  cursors_.SetShown(settings.Cursors);
  analysis_->Apply(settings.Analysis);
}

// popup() returns at once, unlike exec(), so the caller is not held up while the menu is open.
void ScreenMenu::Open(const QPoint& globalPosition) {
  menu_.popup(globalPosition);
}

// A key press brings no pointer position, so the menu opens at the middle of the screen widget.
void ScreenMenu::OpenFromKeyboard() {
  Open(screen_.mapToGlobal(screen_.rect().center()));
}

// Proposes a full path for a save dialog. The remembered folder is used only while it still
// exists; an empty or deleted one gives way to the fallback. The name holds the clock's date and
// time, so 09:05:07 ends it in "-090507" before the suffix, and saves made in different seconds
// get different names.
QString ScreenMenu::StartPath(const std::string& lastFolder, const QString& fallback,
                              const char* suffix) const {
  QString folder = QString::fromStdString(lastFolder);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = fallback;
  const QString name = QStringLiteral("karu-%1.%2")
                           .arg(Menu().Now().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                QString::fromLatin1(suffix));
  return QDir(folder).filePath(name);
}

// The inner QImage only wraps the picture's buffer; copy() gives the result pixels of its own.
// Without it, later redraws would change an image already waiting to be saved or copied.
QImage ScreenMenu::ScreenImageCopy() const {
  const ScreenPicture& picture = screen_.Picture();
  return QImage(reinterpret_cast<const uchar*>(picture.Bits()), kScreenWidth, kScreenHeight,
                ScreenPicture::BytesPerLine(), QImage::Format_RGB32)
      .copy();
}

void ScreenMenu::SavePicture() {
  // The picture as it was when the item was chosen: the screen goes on while the dialog is open.
  const QImage image = ScreenImageCopy();
  const QString path = Menu().AskSaveFileName(
      SaveCaption(kSavePicture), StartPath(settings_.PictureFolder, Menu().PicturesFolder(), "png"),
      QStringLiteral("PNG images (*.png)"), QStringLiteral("png"));
  if (path.isEmpty()) return;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The PNG is encoded in memory first and written in one go. The folder is remembered only after
  // a successful write, so a cancelled or failed save leaves the earlier one in place.
  if (WriteExportFile(path,
                      std::string_view(png.constData(), static_cast<std::size_t>(png.size())))) {
    settings_.PictureFolder = FolderOf(path).toStdString();
  }
}

void ScreenMenu::CopyPicture() {
  Menu().CopyImage(ScreenImageCopy());
}

void ScreenMenu::SaveSamples() {
  // The frame as it was when the item was chosen: the screen goes on while the dialog is open.
  const scope::AcquisitionRecord frame = instrument_.Analysis().Reading();
  // Taken together with the frame, before the dialog opens, so that the samples are converted with
  // the panel settings they belong to.
  const scope::ScopePanel panel = instrument_.ReadingPanel();
  const std::string csv = SamplesCsv(frame, panel);
  const QString path =
      Menu().AskSaveFileName(SaveCaption(kSaveSamples),
                             StartPath(settings_.SamplesFolder, Menu().DocumentsFolder(), "csv"),
                             kSamplesFilter, QStringLiteral("csv"));
  if (path.isEmpty()) return;
  // The file type picked in the dialog sets the name's suffix, and the suffix the format.
  const record::ExportFormat format = record::ExportFormatOfName(path.toStdString());
  // The CSV text was made before the dialog opened and is simply written out. The other formats
  // are built from the saved frame and panel, so a name ending in ".wav" goes on to
  // ExportLastFrame below.
  if (format == record::ExportFormat::Csv) {
    if (WriteExportFile(path, csv)) settings_.SamplesFolder = FolderOf(path).toStdString();
    return;
  }
  std::string why;
  if (record::ExportLastFrame(frame, panel, path.toStdString(), format, why)) {
    settings_.SamplesFolder = FolderOf(path).toStdString();
    return;
  }
  app::platform::Platform().Beep();
  app::platform::Platform().ShowMessage(
      QStringLiteral("The file could not be written:\n%1").arg(QString::fromStdString(why)));
}

void ScreenMenu::StartRecording() {
  const QString path =
      Menu().AskSaveFileName(SaveCaption(kStartRecording),
                             StartPath(settings_.RecordingFolder, Menu().DocumentsFolder(), "krec"),
                             QStringLiteral("KARU recordings (*.krec)"), QStringLiteral("krec"));
  if (path.isEmpty()) return;
  if (recorder_.Start(path)) settings_.RecordingFolder = FolderOf(path).toStdString();
}

void ScreenMenu::StopRecording() {
  recorder_.Stop();
}

void ScreenMenu::OpenRecording() {
  QString folder = QString::fromStdString(settings_.RecordingFolder);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = Menu().DocumentsFolder();
  const QString path = AskOpenFileName(SaveCaption(kOpenRecording), folder,
                                       QStringLiteral("KARU recordings (*.krec);;All files (*)"));
  if (path.isEmpty()) return;
  // The next line reads playing_ to learn whether playback began. That needs a receiver that calls
  // SetPlaying while the signal is being emitted; over a queued connection playing_ would still
  // hold its earlier value.
  emit PlayRequested(path);
  if (playing_) settings_.RecordingFolder = FolderOf(path).toStdString();
}

void ScreenMenu::StopPlaying() {
  emit StopPlayingRequested();
}

void ScreenMenu::ExportFrames() {
  emit ExportFramesRequested();
}

void ScreenMenu::SetPlaying(bool playing) {
  playing_ = playing;
  stopPlaying_->setEnabled(playing);
  exportFrames_->setEnabled(playing);
}

void ScreenMenu::SetReconnect(bool on) {
  settings_.ReconnectAutomatically = on;
  instrument_.SetReconnect(on);
}

void ScreenMenu::SetReadouts(bool on) {
  settings_.Readouts = on;
  overlay_.SetReadouts(on);
  cursors_.SetTriggerMarkShown(on);
  if (redraw_.ScreenReady()) overlay_.Redraw();
}

void ScreenMenu::SetMeasurements(bool on) {
  settings_.Measurements = on;
  overlay_.SetMeasurements(on);
  if (redraw_.ScreenReady()) overlay_.Redraw();
}

void ScreenMenu::SetCursors(bool on) {
  settings_.Cursors = on;
  cursors_.SetShown(on);
  // No ScreenReady() test here, unlike the other ticks: ScreenCursors::Redraw decides for itself
  // whether the screen may be drawn.
  cursors_.Redraw();
}

void ScreenMenu::SetCursorChannel(int channel) {
  // Reduced to 0 or 1 before it is used as an index into cursorChannel_; 1 stays 1 and every other
  // value becomes 0.
  settings_.CursorChannel = channel == 1 ? 1 : 0;
  cursors_.SetChannel(settings_.CursorChannel);
  cursorChannel_[settings_.CursorChannel]->setChecked(true);
  if (cursors_.Shown()) cursors_.Redraw();
}

void ScreenMenu::SetRemoteControl(bool on) {
  settings_.RemoteControl = on;
  // Remembers that the user turned remote control off, which outweighs the command line from then
  // on.
  if (!on) remoteTakenOff_ = true;
  emit RemoteControlChanged(on);
}

// Sets the tick to the state remote control should have and returns that state, without emitting
// RemoteControlChanged. For example, if the user has unticked the item, a later call with true
// finds remoteTakenOff_ set and the saved setting off, so it returns false.
bool ScreenMenu::ShowRemoteControl(bool askedOnCommandLine) {
  remoteFromCommandLine_ = askedOnCommandLine && !remoteTakenOff_;
  const bool wanted = settings_.RemoteControl || remoteFromCommandLine_;
  // Without its handler, which would save the tick as chosen by the user.
  const QSignalBlocker quiet(remoteTick_);
  remoteTick_->setChecked(wanted);
  return wanted;
}

void ScreenMenu::SetRemoteClients(int count) {
  // An unchanged count returns early, so repeated reports of the same number cost no redraw.
  if (count == overlay_.RemoteClients()) return;
  overlay_.SetRemoteClients(count);
  if (redraw_.ScreenReady()) overlay_.Redraw();
}

}  // namespace app::screen
