#pragma once

// The program's start-up, run and clean shut-down, step by step so tests can build the
// application the way main() does.

// File types, the application object with its menu bar, and the menu handlers.
void InitApplication();
void InitFileTypeSets();
void CreateAppObject();
// Opens the main window once the application's Open event has run.
void DefaultWindowCallback();
void OpenDefaultWindow();
// The whole run: start-up, the event loop and the clean-up; gives the exit code.
int StartUp();
// Destroys the windows, the application object and the menu bar, in that order.
void ShutDown();
