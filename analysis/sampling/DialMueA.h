#pragma once
// DialMueA, the MIL-STD-105 plan dialog; it shares its frame with the other plan dialogs.
#include "analysis/sampling/DialMuestreo.h"
