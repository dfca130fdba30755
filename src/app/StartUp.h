#pragma once
#include <string>
#include <vector>

// The program's start-up, run and clean shut-down, step by step so tests can build the
// application the way main() does.

// File types, the application object with its menu bar, and the menu handlers.
void InitApplication();
void InitFileTypeSets();
void CreateAppObject();
// Opens the main window once the application's Open event has run.
void DefaultWindowCallback();
void OpenDefaultWindow();
// The whole run: start-up, the event loop and the clean-up; gives the exit code. Documents
// named on the command line open once the main window is open. When Larkspan already runs
// for this user, they go to that program instead (none: its window comes forward), and
// this one ends once that program has opened them; with 1 when it went away first. When
// that program cannot be reached for long, this one runs on its own after all, and says why.
int StartUp(std::vector<std::string> const& documents = {});
// The key of the channel through which a second start hands documents over: the data
// folder, so that separate data folders (and the tests) never meet.
std::string DocumentChannelKey();
// Opens each document in order, as if the desktop had handed it over.
void OpenDocumentsFromCommandLine(std::vector<std::string> const& documents);
// Destroys the windows, the application object and the menu bar, in that order.
void ShutDown();
