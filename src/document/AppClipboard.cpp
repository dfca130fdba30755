/*
 * Defines App's clipboard members with empty bodies; the special copy returns false.
 */
#include "app/App.h"

bool App::_EditCopySpecial_Action() { return false; }
void App::CutItem() {}
void App::CopyItem() {}
void App::PasteItem() {}
