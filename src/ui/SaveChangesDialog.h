#pragma once
#include "framework/ui/Label.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/Window.h"

// The question asked before unsaved changes would be dropped: Save, Cancel or Discard
// Changes. One instance serves every prompt; an answer hides it and it waits for the next.
class SaveChangesDialog final : public fw::Window {
public:
    SaveChangesDialog();
    ~SaveChangesDialog() override;

    bool SaveFile = false; // The person chose Save.
    bool Proceed = false;  // The pending command may go on.

    fw::Label Label1;
    fw::Label Label2;
    fw::PushButton SaveButton;
    fw::PushButton CancelButton;
    fw::PushButton DiscardButton;

    void SaveButton_Action();
    void CancelButton_Action();
    void DiscardButton_Action();
    void Event_Activate();

    // Asks modally over parent. True when the pending command may go on: the changes were
    // discarded, or saved for real (a Save that wrote nothing answers false).
    bool AskToSaveChanges(fw::Window& parent);

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
};

// The shared prompt; made hidden on first use.
SaveChangesDialog& SaveChangesDialogInstance();
// Destroys the shared prompt.
void ReleaseSaveChangesDialogInstance();
