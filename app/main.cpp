// KARU: the front panel and screen of a two-channel serial-port oscilloscope.

#include <QApplication>
#include <exception>

#include "app/ExceptionDisplay.h"
#include "app/KARUmain.h"
#include "app/PlatformHooks.h"
#include "app/SingleInstance.h"
#include "app/StartupPlatform.h"
#include "app/TerminationSignals.h"

int main(int argc, char* argv[]) {
  PreferX11WhereAvailable();
  QApplication app(argc, argv);
  if (!AcquireSingleInstanceLock()) {
    Platform().Beep();
    Platform().ShowMessage(QString::fromUtf8("\u3000KARU は２重起動禁止です！\u3000"));
    return 0;
  }
  RunGuarded([] {
    TForm1 form;
    CloseOnTerminationSignals(form);
    form.show();
    QApplication::exec();
  });
  return 0;
}
