/*
 * Defines App's roll-up members; the hour formatter returns an empty string.
 */
#include "app/App.h"

void App::SumTheHours() {}
void App::RefreshSummary() {}
std::string App::FormatHoursAsTimeString(double) { return {}; }
