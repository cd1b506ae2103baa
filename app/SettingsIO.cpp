// Loading the panel from the settings file at start-up and saving it at close.

#include "app/KARUmain.h"
#include "app/MenuSettings.h"
#include "app/PlatformHooks.h"
#include "app/ScreenMenu.h"
#include "settings/ColorScheme.h"
#include "settings/SettingsStore.h"
#include "settings/WindowPlacement.h"

namespace {

constexpr char kPosition[] = "Position";
constexpr char kCommPort[] = "CommPort";
constexpr char kPanel[] = "Panel_Setting";
constexpr char kColor[] = "Color";

// A selection or a slider of the panel and its key; read and written in this order.
struct PanelKey {
  const char* key;
  DropDownList* list;  ///< or
  TrackBar* bar;
  int defaultIndex;  ///< for lists; bars default from their maximum
  bool halfMaximum;  ///< bar default: half its maximum rather than all of it
};

// The colours and their keys, in the order they are read and written.
struct ColorKey {
  const char* key;
  std::uint32_t TForm1::*color;
  std::uint32_t defaultValue;
};

const ColorKey kColorKeys[] = {
    {"Color_CH1Pen", &TForm1::ColorCH1Pen, kDefaultColorCH1Pen},
    {"Color_CH2Pen", &TForm1::ColorCH2Pen, kDefaultColorCH2Pen},
    {"Color_Body", &TForm1::ColorBody, kDefaultColorBody},
    {"Color_Knob", &TForm1::ColorKnob, kDefaultColorKnob},
    {"Color_Bezel", &TForm1::ColorBezel, kDefaultColorBezel},
    {"Color_Screen", &TForm1::ColorScreen, kDefaultColorScreen},
    {"Color_Grid", &TForm1::ColorGrid, kDefaultColorGrid},
};

std::vector<PanelKey> PanelKeys(TForm1& form) {
  return {
      {"TM_Div", form.CB_TMDIV, nullptr, 2, false},
      {"V-Mode", form.CB_VMODE, nullptr, 0, false},
      {"Trig_Channel", form.CB_TRG_CH, nullptr, 0, false},
      {"Trig_Mode", form.CB_TRG_MD, nullptr, 0, false},
      {"Trig_Edge", form.CB_TRG_EG, nullptr, 0, false},
      {"Trig_Level", nullptr, form.TB_TRGL, 0, true},
      {"CH1_Range", form.CB_RNG1, nullptr, 4, false},
      {"CH2_Range", form.CB_RNG2, nullptr, 4, false},
      {"CH1_Position", nullptr, form.TB_OFS1, 0, true},
      {"CH2_Position", nullptr, form.TB_OFS2, 0, true},
      {"CH1_Gain", nullptr, form.TB_GAIN1, 0, false},
      {"CH2_Gain", nullptr, form.TB_GAIN2, 0, false},
  };
}

}  // namespace

void TForm1::LoadSettings(const std::string& fileName) {
  const SettingsStore store(fileName);
  const int storedLeft = store.ReadInteger(kPosition, "Left", 0);
  const int storedTop = store.ReadInteger(kPosition, "Top", 0);
  CB_SNAP->SetChecked(store.ReadBool(kPosition, "Snap", false));  // not Ready: moves nothing

  const QSize screen = Platform().PrimaryScreenSize();
  const WindowPlacement placement =
      PlaceWindow(storedLeft, storedTop, screen.width(), screen.height());
  centreOnFirstShow_ = placement.Centre;
  Form1->move(placement.Left, Form1->y());
  Form1->move(Form1->x(), placement.Top);

  ComboBox1->SetText(QString::fromStdString(store.ReadString(kCommPort, "PortNo", "COM1")));
  CB_Br1->SetText(QString::fromStdString(store.ReadString(kCommPort, "Baud", "57600")));

  for (const PanelKey& entry : PanelKeys(*this)) {
    if (entry.list) {
      entry.list->SetItemIndex(store.ReadInteger(kPanel, entry.key, entry.defaultIndex));
    } else {
      const int fallback = entry.halfMaximum ? entry.bar->Max() / 2 : entry.bar->Max();
      entry.bar->SetPosition(store.ReadInteger(kPanel, entry.key, fallback));
    }
  }
  for (const ColorKey& entry : kColorKeys) {
    this->*entry.color = static_cast<std::uint32_t>(
        store.ReadInteger(kColor, entry.key, static_cast<std::int32_t>(entry.defaultValue)));
  }
  ApplyColors();
  ScreenMenu->Apply(ReadMenuSettings(store));
}

void TForm1::SaveSettings(const std::string& fileName, bool WithPort) {
  SettingsStore store(fileName);
  store.WriteInteger(kPosition, "Left", Form1->x());
  store.WriteInteger(kPosition, "Top", Form1->y());
  store.WriteBool(kPosition, "Snap", CB_SNAP->Checked());
  if (WithPort) {
    store.WriteString(kCommPort, "PortNo", ComboBox1->Text().toStdString());
    store.WriteString(kCommPort, "Baud", CB_Br1->Text().toStdString());
  }
  for (const PanelKey& entry : PanelKeys(*this)) {
    store.WriteInteger(kPanel, entry.key,
                       entry.list ? entry.list->ItemIndex() : entry.bar->Position());
  }
  for (const ColorKey& entry : kColorKeys) {
    store.WriteInteger(kColor, entry.key, static_cast<std::int32_t>(this->*entry.color));
  }
  WriteMenuSettings(store, ScreenMenu->Settings());
}
