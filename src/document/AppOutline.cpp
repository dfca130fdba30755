/*
 * Defines App's outline commands, each with an empty body.
 */
#include "app/App.h"

void App::AddItem() {}
void App::DeleteItem() {}
void App::TaskIndent() {}
void App::TaskOutdent() {}
void App::ItemUp() {}
void App::ItemDown() {}
void App::EditItem() {}
