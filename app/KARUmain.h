// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm1: the main window. It owns the front panel's controls, the instrument (the device on its
// serial line, with the acquisition's state) and the colour set; it shows the panel to the
// instrument, draws what the instrument tells of, and wires the panel to the logic of scope/,
// serial/ and settings/.

#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/WindowAutoSet.h"
#include "app/WindowReferences.h"
#include "app/instrument/ScopeInstrument.h"
#include "app/panel/Controls.h"
#include "app/platform/CommandLine.h"
#include "app/screen/ScreenImage.h"
#include "app/screen/ScreenRedraw.h"
#include "app/screen/TriggerLamp.h"
#include "app/screen/TriggerLevelControl.h"
#include "scope/ScreenRenderer.h"
#include "settings/PanelKeys.h"

namespace app {

namespace screen {
class ScreenMenu;
}  // namespace screen
namespace remote {
class RemoteServer;
}  // namespace remote
class WindowRemotePanel;
class Playback;

class TForm1 : public QWidget, private screen::ScreenRedraw {
  Q_OBJECT
 public:
  /// The window of a run with the options given on its command line.
  explicit TForm1(const platform::CommandLine& commandLine = platform::CommandLine{});
  ~TForm1() override;

  // Lifecycle.
  void FormCreate(QObject* Sender);
  void FormClose(QObject* Sender);

  // Front panel handlers.
  void PB_Z1Click(QObject* Sender);
  void PB_Z2Click(QObject* Sender);
  void PB_RESClick(QObject* Sender);
  void CB_TRG_MDChange(QObject* Sender);
  void PB_SETTINGClick(QObject* Sender);
  void TB_HX5Change(QObject* Sender);
  void CB_HX5Click(QObject* Sender);

  // Edge snapping.
  void SnapToScreenEdges();
  void WMExitSizeMove();
  void CB_SNAPClick(QObject* Sender);

  // Serial port.
  void ListPorts(panel::EditCombo* box);
  void OpenPort(bool report);
  void ComboBox1Change(QObject* Sender);
  void CB_Br1Change(QObject* Sender);
  /// Reopens the port as an entry in the two boxes does, but with no box: whether it opened, and
  /// why not into `why`.
  bool OpenPortFromRemote(const std::string& name, const std::string& baud, std::string& why);

  // Device protocol and acquisition cycle: the instrument runs them.
  void SendControlFrame() { Instrument.SendControlFrame(); }
  void PumpReceive() { Instrument.PumpReceive(); }
  void Timer1Timer(QObject* Sender);
  void Poll() { Instrument.Poll(); }
  /// The panel as the next control frame will carry it.
  const scope::ScopePanel& ReadPanel() const { return Instrument.Panel(); }

  // Scope screen.
  /// The grid, keeping what the overlay's layers painted when told (ScreenMenu::PrepareOverlay).
  void DrawGrid(screen::ScreenImage* image, bool keepLayers = false);
  void DrawTraces(screen::ScreenImage* image, const scope::TraceView& view);
  /// The V-Mode and magnifier as the traces are drawn.
  scope::TraceView CurrentTraceView() const;
  void RefreshScreen();
  /// RefreshScreen with the traces as `view` shows them, within `area` only when told (the rest
  /// of the picture stays as it is).
  void RedrawTraces(const scope::PictureArea* area, const scope::TraceView& view);
  /// A tick's redraw of the frame growing at a slow time base: none when it would give the
  /// picture the screen has.
  void RefreshGrowingFrame();
  void ClearScreen();

  // Settings and colours.
  void LoadSettings(const std::string& fileName);
  void SaveSettings(const std::string& fileName, bool WithPort);
  void ApplyColors();
  void PB_COL_CH1Click(QObject* Sender);
  void PB_COL_CH2Click(QObject* Sender);
  void PB_COL_BODYClick(QObject* Sender);
  void PB_COL_KNOBClick(QObject* Sender);
  void PB_COL_BEZELClick(QObject* Sender);
  void PB_COL_SCREENClick(QObject* Sender);
  void PB_COL_GRIDClick(QObject* Sender);
  void PB_COL_DEFClick(QObject* Sender);
  /// The panel's lists, sliders and boxes as a first run sets them, each through its control as a
  /// user's change; colours, port and window stay.
  void ResetPanelToDefaults();

  // Remote control.
  /// Listens when --remote or the menu's tick asks for it, else stops; a port in use is told once.
  void UpdateRemoteControl();

  // The controls, in creation order.
  panel::Panel* PanelBezel;
  screen::ScreenImage* Image1;
  panel::Panel* Panel1;
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QLabel* StaticText1;
  panel::EditCombo* ComboBox1;
  QLabel* StaticText2;
  panel::EditCombo* CB_Br1;
  /// The "COM Port" page's status line: the line's state, or why the port did not open.
  QLabel* L_PORT_STATUS;
  QWidget* TabSheet2;
  panel::Panel* Panel_CH1_PEN;
  QPushButton* PB_COL_CH1;
  panel::Panel* Panel_CH2_PEN;
  QPushButton* PB_COL_CH2;
  panel::Panel* Panel_COL_BODY;
  QPushButton* PB_COL_BODY;
  panel::Panel* Panel_COL_KNOB;
  QPushButton* PB_COL_KNOB;
  panel::Panel* Panel_COL_BEZEL;
  QPushButton* PB_COL_VEZEL;
  panel::Panel* Panel_COL_SCREEN;
  QPushButton* PB_COL_SCREEN;
  panel::Panel* Panel_COL_GRID;
  QPushButton* PB_COL_GRID;
  QPushButton* PB_COL_DEF;

  panel::GroupBox* GB_TRIG;
  panel::TrackBar* TB_TRGL;
  QLabel* StaticText5;
  QLabel* L_TRGP;
  QLabel* L_TRGZ;
  QLabel* L_TRGN;
  QLabel* L_TRG_SRC;
  panel::DropDownList* CB_TRG_CH;
  QLabel* L_TRG_SLOPE;
  panel::DropDownList* CB_TRG_EG;
  QLabel* L_TRG_MODE;
  panel::DropDownList* CB_TRG_MD;
  screen::TriggerLamp* RB_TRGD;
  QPushButton* PB_RES;

  panel::GroupBox* GB_CH1;
  panel::Panel* PanelCH1;
  QLabel* L_CH1_RANGE;
  panel::DropDownList* CB_RNG1;
  panel::TrackBar* TB_OFS1;
  panel::TrackBar* TB_GAIN1;
  QLabel* StaticText3;
  QLabel* StaticText6;
  QLabel* L_CH1P;
  QLabel* L_CH1Z;
  QLabel* L_CH1N;
  QLabel* L_CH1X25;
  QLabel* L_CH1X1;
  QPushButton* PB_Z1;
  panel::CheckBox* CB_ACC1;

  panel::GroupBox* GB_CH2;
  panel::Panel* PanelCH2;
  QLabel* L_CH2_RANGE;
  panel::DropDownList* CB_RNG2;
  panel::TrackBar* TB_OFS2;
  panel::TrackBar* TB_GAIN2;
  QLabel* StaticText4;
  QLabel* StaticText7;
  QLabel* L_CH2P;
  QLabel* L_CH2Z;
  QLabel* L_CH2N;
  QLabel* L_CH2X25;
  QLabel* L_CH2X1;
  QPushButton* PB_Z2;
  panel::CheckBox* CB_ACC2;

  panel::GroupBox* GB_HOR;
  QLabel* L_TIME_DIV;
  panel::DropDownList* CB_TMDIV;
  panel::CheckBox* CB_HX5;
  panel::TrackBar* TB_HX5;

  panel::GroupBox* GB_VMODE;
  panel::DropDownList* CB_VMODE;

  panel::GroupBox* GB_MISC;
  QPushButton* PB_SETTING;
  panel::Panel* Panel4;
  panel::CheckBox* CB_SNAP;
  panel::Panel* Panel2;
  panel::CheckBox* CB_HOLD;
  panel::Panel* Panel3;
  panel::CheckBox* CB_PILE;

  QTimer* Timer1;

  // The window's own members, in their order.
  bool Ready = false;
  /// The device on its line: the port, the samples, the countdowns and the reset request.
  instrument::ScopeInstrument Instrument;
  std::string IniFileName;
  std::uint32_t ColorCH1Pen = 0;
  std::uint32_t ColorCH2Pen = 0;
  std::uint32_t ColorBody = 0;
  std::uint32_t ColorKnob = 0;
  std::uint32_t ColorBezel = 0;
  std::uint32_t ColorScreen = 0;
  std::uint32_t ColorGrid = 0;
  /// The screen's context menu and its extras; a child of the window.
  screen::ScreenMenu* ScreenMenu = nullptr;
  /// The remote control's server, made when first asked for; a child of the window.
  remote::RemoteServer* RemoteServer = nullptr;
  /// A recording played in place of the port ("Open Recording…", --play); a child of the window.
  Playback* Player = nullptr;
  /// Auto-set: the run, and the panel's controls it moves.
  WindowAutoSet AutoSet{*this};
  /// The reference traces: their files, the menu's items and their drawing.
  WindowReferences References{*this};

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  /// Gives the instrument the panel's value as the controls hold it: at every change of one.
  void PushPanel();
  bool ScreenReady() const override { return Ready; }
  void RedrawScreen(bool withTraces) override;
  /// Has the window draw and light what the instrument tells of.
  void ConnectInstrument();
  screen::ScreenInks Inks() const;
  /// OpenPort's open and status line, without its box.
  bool OpenPortWithoutBox();

  void BuildFrontPanel();
  void BuildSetupPanel();
  void BuildTriggerGroup();
  void BuildChannelGroup(int channel);
  void BuildHorizontalGroups();
  void BuildMiscGroup();
  void SetTabOrders();
  void ConnectHandlers();
  void ChangeColor(std::uint32_t& color);
  /// The colours of panel_keys::kColorKeys, row for row.
  static const std::array<std::uint32_t TForm1::*, settings::panel_keys::kColorKeys.size()>
      kColorMembers;
  void CheckMoveEnded();
  /// Moves the whole window, frame included, and remembers that the move is the program's own.
  void MoveOwn(QPoint framePosition);
  /// Whether the window now stands where one of the program's latest own moves put it.
  bool AtOwnMoveTarget() const;
  /// Whether the window manager's placement of the newly shown window, and the centring, are over.
  bool StartUpPlacementOver();
  /// Centres the whole window, frame included, on the primary screen; the frame size it used.
  QSize CentreOnScreen();
  QPoint CentredFramePosition(QSize frame) const;
  /// Whether it centred the window again.
  bool RecentreOnceFramed();
  /// The whole window's size, with the frame as the window manager last told it.
  QSize FrameSize() const;

  /// A move counts as ended when the window has not moved for this long with no button held.
  static constexpr int kMoveSettleMs = 150;
  /// After the first show, how often and how many times to look whether the frame is known.
  static constexpr int kFramePollMs = 20;
  static constexpr int kFramePolls = 100;
  /// Polls in a row that find the shown window centred with its frame before the centring is done.
  static constexpr int kCentredPolls = 8;
  /// How often a snap is asked for again when the window keeps coming back to where it was.
  static constexpr int kSnapRetries = 1;

  /// What the last ClearScreen drew from, and the picture's drawing count right after it.
  struct ClearedPicture {
    bool Valid = false;
    bool Pile = false;
    scope::ScreenColors Colors{};
    std::uint64_t Drawings = 0;
  };

  platform::CommandLine commandLine_;
  std::unique_ptr<WindowRemotePanel> remotePanel_;
  scope::CachedGrid grid_;
  ClearedPicture lastClear_;
  /// What the last redraw of a growing frame drew from, and the picture's drawing count after it.
  struct GrowingScene {
    scope::ScopePanel Panel{};
    scope::ScreenColors Colors{};
    bool Traces[2] = {false, false};
    bool Magnify = false;
    int MagnifyStart = 0;
    bool Pile = false;
    std::uint64_t Drawings = 0;
    bool operator==(const GrowingScene&) const = default;
  };
  struct GrowingPicture {
    bool Valid = false;
    GrowingScene Scene{};
    std::uint64_t StoreChanges = 0;
    std::uint64_t FrameStarts = 0;
    std::int32_t LastIndex[2] = {0, 0};
    bool operator==(const GrowingPicture&) const = default;
  };
  GrowingPicture lastGrowing_;
  bool centreOnFirstShow_ = false;
  /// The frame size of the centring at the first show, until the window manager's frame is known;
  /// empty when no centring waits for it.
  QSize centredWithFrame_;
  QTimer framePollTimer_;
  int framePolls_ = 0;
  int centredPolls_ = 0;
  /// Set once the window is exposed and no centring waits any more; moves before are placements.
  bool placementOver_ = false;
  /// Where the program's latest own moves asked the window to go, until it is moved elsewhere.
  std::array<QPoint, 2> ownMoveTargets_{};
  std::size_t ownMoveTargetCount_ = 0;
  /// Where the last snap at the end of a move took the window from, until another move ends, and
  /// how often in a row the window came back there.
  std::optional<QPoint> snappedFrom_;
  int snapRetries_ = 0;
  QTimer moveEndTimer_;

  /// The trigger level slider as the screen's extras move it when its mark is dragged: through
  /// setValue, as a user's move, so that its range and handlers hold.
  class TriggerLevelSlider final : public screen::TriggerLevelControl {
   public:
    explicit TriggerLevelSlider(TForm1& form) : form_(form) {}
    int Position() const override { return form_.TB_TRGL->Position(); }
    void SetPosition(int position) override { form_.TB_TRGL->setValue(position); }
    int Minimum() const override { return form_.TB_TRGL->minimum(); }
    int Maximum() const override { return form_.TB_TRGL->maximum(); }

   private:
    TForm1& form_;
  };
  TriggerLevelSlider triggerLevelSlider_{*this};
};

/// The one main window, set as soon as its construction begins.
extern TForm1* Form1;

}  // namespace app
