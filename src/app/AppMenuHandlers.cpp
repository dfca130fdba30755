/*
 * Connects each menu command name to the App member that runs it, so the menu bar can dispatch by
 * name through addMenuHandler. The handlers themselves are thin: each calls one command method on
 * the application object and reports the command as handled, whatever that method decided.
 */
#include "app/App.h"
#include "app/MenuBarMain.h"

// Needs the application object to exist already, since AppInstance casts
// fw::Application::instance() to App; it is then valid to the end of the program, which the stored
// closures rely on.
void InstallAppMenuHandlers()
{
    App& app = AppInstance();
    // The closure keeps app by reference and the member pointer by value, so it stays usable after
    // bind returns; calling it runs the member on the same App.
    auto bind = [&app](char const* name, bool (App::*handler)()) {
        app.addMenuHandler(name, [&app, handler] { return (app.*handler)(); });
    };
    bind("FileNew", &App::_FileNew_Action);
    bind("FileOpen", &App::_FileOpen_Action);
    bind("FileSave", &App::_FileSave_Action);
    bind("FileSaveAs", &App::_FileSaveAs_Action);
    bind("EditIndent", &App::_EditIndent_Action);
    bind("EditOutdent", &App::_EditOutdent_Action);
    bind("EditUp", &App::_EditUp_Action);
    bind("EditDown", &App::_EditDown_Action);
    bind("EditInsert", &App::_EditInsert_Action);
    bind("EditDelete", &App::_EditDelete_Action);
    bind("EditItem", &App::_EditItem_Action);
    bind("ViewShowNotes", &App::_ViewShowNotes_Action);
    bind("EditCut", &App::_EditCut_Action);
    bind("EditPaste", &App::_EditPaste_Action);
    bind("EditCopySpecial", &App::_EditCopySpecial_Action);
    bind("ViewShowToolbar", &App::_ViewShowToolbar_Action);
    bind("ViewShowStatusBar", &App::_ViewShowStatusBar_Action);
    bind("ViewZoomIn", &App::_ViewZoomIn_Action);
    bind("ViewZoomOut", &App::_ViewZoomOut_Action);
    bind("ViewActualSize", &App::_ViewActualSize_Action);
    bind("HelpAbout", &App::_HelpAbout_Action);
    bind("HelpEmailSupport", &App::_HelpEmailSupport_Action);
    bind("HelpSupportSite", &App::_HelpSupportSite_Action);
}

// The commands' own results are dropped: a save the person cancels or that fails still reports
// true, so no other handler runs for it.
bool App::_FileNew_Action() { NewFile(); return true; }
bool App::_FileOpen_Action() { OpenFile(); return true; }
bool App::_FileSave_Action() { SaveFile(); return true; }
bool App::_FileSaveAs_Action() { SaveFileAs(); return true; }
bool App::_EditIndent_Action() { TaskIndent(); return true; }
bool App::_EditOutdent_Action() { TaskOutdent(); return true; }
bool App::_EditUp_Action() { ItemUp(); return true; }
bool App::_EditDown_Action() { ItemDown(); return true; }
bool App::_EditInsert_Action() { AddItem(); return true; }
bool App::_EditDelete_Action() { DeleteItem(); return true; }
bool App::_EditItem_Action() { EditItem(); return true; }
bool App::_ViewShowNotes_Action() { ViewShowNotes(); return true; }
bool App::_EditCut_Action() { CutItem(); return true; }
bool App::_EditPaste_Action() { PasteItem(); return true; }
bool App::_ViewShowToolbar_Action() { ViewShowToolbar(); return true; }
bool App::_ViewShowStatusBar_Action() { ViewShowStatusBar(); return true; }
bool App::_ViewZoomIn_Action() { ZoomIn(); return true; }
bool App::_ViewZoomOut_Action() { ZoomOut(); return true; }
bool App::_ViewActualSize_Action() { ZoomActual(); return true; }
bool App::_HelpAbout_Action() { ShowAboutScreen(); return true; }
bool App::_HelpEmailSupport_Action() { OpenEmailSupportURL(); return true; }
bool App::_HelpSupportSite_Action() { OpenSupportURL(); return true; }
