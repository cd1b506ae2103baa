// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing and opening the serial port from the setup panel.

#include <cstdio>
#include <string_view>

#include "app/KARUmain.h"
#include "app/Playback.h"
#include "app/platform/PlatformHooks.h"
#include "serial/PortDiscovery.h"
#include "serial/PortFailureText.h"
#include "serial/PortName.h"
#include "serial/SettingText.h"

using app::panel::EditCombo;
using app::platform::Platform;
using serial::LeadingDecimal;
using serial::ListSerialPortNames;
using serial::PortFailureLine;
using serial::PortFailureText;
using serial::PortNameOfDevicePath;
using serial::PortNameOfEntry;
using serial::PortStatusText;
using serial::SerialPort;

namespace app {

namespace {

const char kPortOk[] = "\u3000ＣＯＭポート初期化 ＯＫ\u3000";
const char kPortNg[] = "\u3000ＣＯＭポート初期化 ＮＧ\u3000";

std::string StdText(const QString& text) {
  return text.toStdString();
}

// Whether the port is open, with the name and the speed that the two boxes give.
bool BoxesNameThePortInUse(const SerialPort& port, const EditCombo& name, const EditCombo& baud) {
  if (port.Opened != 1) return false;  // closed, failed or hung up: any entry opens again
  // The entry as SetPort takes it: "/dev/pts/4" names the port that "pts/4" does.
  const std::string typedName = StdText(name.Text());
  const std::string_view keptName = PortNameOfEntry(typedName);
  const auto typedBaud = static_cast<std::uint32_t>(LeadingDecimal(StdText(baud.Text())));
  return keptName == PortNameOfDevicePath(port.DevicePath) && typedBaud == port.BaudRate;
}

// The boxes show the name and the speed the port was last opened with.
void ShowPortInUse(const SerialPort& port, EditCombo& name, EditCombo& baud) {
  const std::string_view kept = PortNameOfDevicePath(port.DevicePath);
  name.SetText(QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size())));
  baud.SetText(QString::number(static_cast<std::int32_t>(port.BaudRate)));
}

}  // namespace

void TForm1::ListPorts(EditCombo* box) {
  QStringList names;
  for (const std::string& name : ListSerialPortNames()) names << QString::fromStdString(name);
  box->SetItems(names);  // the text shown stays: it names the port that opens next
}

void TForm1::OpenPort(bool report) {
  const bool ok = OpenPortWithoutBox();
  if (!ok) report = true;  // a failure is always reported
  if (report) {
    Platform().Beep();
    Platform().ShowMessage(QString::fromUtf8(ok ? kPortOk : kPortNg));
  }
}

bool TForm1::OpenPortWithoutBox() {
  const bool ok = Instrument.OpenPort(StdText(ComboBox1->Text()), StdText(CB_Br1->Text()));
  const SerialPort& port = Instrument.Port();
  if (!ok) {
    // The box says only NG; why, and what to do, is for the user who looks here.
    const std::string line =
        PortFailureLine(port.DevicePath.c_str(), port.LastFailure(), port.BaudRate);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }
  // The status line names this port now, even where its state is the same as the last one's.
  L_PORT_STATUS->setText(QString::fromStdString(PortStatusText(port, Instrument.Receiving())));
  return ok;
}

// As an entry taken in the boxes, but the answer goes back instead of into a box: NG with why.
bool TForm1::OpenPortFromRemote(const std::string& name, const std::string& baud,
                                std::string& why) {
  if (Instrument.Playing()) {
    why = "a recording is playing (PLAYback:STATe?); no port is opened until it stops";
    return false;
  }
  ComboBox1->SetText(QString::fromStdString(name));
  CB_Br1->SetText(QString::fromStdString(baud));
  bool ok = true;
  if (!BoxesNameThePortInUse(Instrument.Port(), *ComboBox1, *CB_Br1)) ok = OpenPortWithoutBox();
  const SerialPort& port = Instrument.Port();
  if (!ok) why = PortFailureText(port.DevicePath.c_str(), port.LastFailure(), port.BaudRate);
  ShowPortInUse(port, *ComboBox1, *CB_Br1);
  return ok;
}

// A taken entry of either box: reopen once with its report, unless it names the port in use.
void TForm1::ComboBox1Change(QObject*) {
  if (Player && Player->RefusesPortEntry()) return;
  if (!BoxesNameThePortInUse(Instrument.Port(), *ComboBox1, *CB_Br1)) OpenPort(true);
  ShowPortInUse(Instrument.Port(), *ComboBox1, *CB_Br1);
}

void TForm1::CB_Br1Change(QObject*) {
  if (Player && Player->RefusesPortEntry()) return;
  if (!BoxesNameThePortInUse(Instrument.Port(), *ComboBox1, *CB_Br1)) OpenPort(true);
  ShowPortInUse(Instrument.Port(), *ComboBox1, *CB_Br1);
}

}  // namespace app
