/*
 * Defines App's row and notes refresh members with empty bodies.
 */
#include "app/App.h"

void App::RefreshRowDisplay(int) {}
void App::RefreshNotesPanel() {}
