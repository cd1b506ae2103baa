// Choosing and opening the serial port from the setup panel.

#include <cstdio>
#include <string_view>

#include "app/KARUmain.h"
#include "app/PlatformHooks.h"
#include "serial/PortDiscovery.h"
#include "serial/PortFailureText.h"
#include "serial/PortName.h"
#include "serial/SettingText.h"

namespace {

const char kPortOk[] = "\u3000ＣＯＭポート初期化 ＯＫ\u3000";
const char kPortNg[] = "\u3000ＣＯＭポート初期化 ＮＧ\u3000";

std::string StdText(const QString& text) {
  return text.toStdString();
}

// The port name as the port keeps it: what follows "/dev/" in its device path.
std::string_view NameInUse(const ::SerialPort& port) {
  return std::string_view(port.DevicePath).substr(kDeviceFolder.size());
}

// Whether the port is open, with the name and the speed that the two boxes give.
bool BoxesNameThePortInUse(const ::SerialPort& port, const EditCombo& name, const EditCombo& baud) {
  if (port.Opened != 1) return false;  // closed, failed or hung up: any entry opens again
  // The entry as SetPort takes it: "/dev/pts/4" names the port that "pts/4" does.
  const std::string typedName = StdText(name.Text());
  const std::string_view keptName = PortNameOfEntry(typedName);
  const auto typedBaud = static_cast<std::uint32_t>(LeadingDecimal(StdText(baud.Text())));
  return keptName == NameInUse(port) && typedBaud == port.BaudRate;
}

// The boxes show the name and the speed the port was last opened with.
void ShowPortInUse(const ::SerialPort& port, EditCombo& name, EditCombo& baud) {
  const std::string_view kept = NameInUse(port);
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
  SerialPort.Close();
  SerialPort.SetPort(StdText(ComboBox1->Text()));
  SerialPort.SetBaudText(StdText(CB_Br1->Text()));
  SerialPort.SetByteSizeText("8");
  SerialPort.SetParityText("NONE");
  SerialPort.SetStopBitsText("1");
  SerialPort.SetOutX(0);
  SerialPort.SetInX(0);
  SerialPort.SetXonChar(17);
  SerialPort.SetXoffChar(19);
  const bool ok = SerialPort.Open();
  if (!ok) {
    // The box says only NG; why, and what to do, is for the user who looks here.
    const std::string line = PortFailureLine(SerialPort.DevicePath.c_str(),
                                             SerialPort.LastFailure(), SerialPort.BaudRate);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    report = true;  // a failure is always reported
  }
  if (report) {
    Platform().Beep();
    Platform().ShowMessage(QString::fromUtf8(ok ? kPortOk : kPortNg));
  }
}

// A taken entry of either box: reopen once with its report, unless it names the port in use.
void TForm1::ComboBox1Change(QObject*) {
  if (!BoxesNameThePortInUse(SerialPort, *ComboBox1, *CB_Br1)) OpenPort(true);
  ShowPortInUse(SerialPort, *ComboBox1, *CB_Br1);
}

void TForm1::CB_Br1Change(QObject*) {
  if (!BoxesNameThePortInUse(SerialPort, *ComboBox1, *CB_Br1)) OpenPort(true);
  ShowPortInUse(SerialPort, *ComboBox1, *CB_Br1);
}
