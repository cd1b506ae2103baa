#pragma once

class QWidget;

/// SIGINT and SIGTERM close the window as a user would (the settings are saved), as a desktop
/// program started from a terminal is expected to do.
void CloseOnTerminationSignals(QWidget& window);
