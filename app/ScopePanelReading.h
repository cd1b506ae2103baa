#pragma once
// The front panel read into the plain values that the screen's arithmetic in scope/ takes.

#include "scope/PanelScale.h"

class TForm1;

ScopePanel ReadScopePanel(const TForm1& form);
