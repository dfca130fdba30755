/*
 * Builds a fixed-size prompt with two labels and three buttons. One heap-held instance is made on
 * first request and kept until ReleaseSaveChangesDialogInstance. Each button records its answer in
 * SaveFile and Proceed and hides the window. AskToSaveChanges clears both, shows the prompt
 * modally and then either saves through the application or returns Proceed. Each activation
 * rewrites the first label with the current document's name when its path resolves.
 */
#include "ui/SaveChangesDialog.h"
#include "app/App.h"
#include <memory>

namespace {

// Only ReleaseSaveChangesDialogInstance destroys it: at exit Qt may already be gone.
std::unique_ptr<SaveChangesDialog>& Instance()
{
    static auto* dialog = new std::unique_ptr<SaveChangesDialog>;
    return *dialog;
}

// Both labels share these settings; only the multiline flag differs between them.
void PlaceLabel(fw::Label& label, int left, int top, int width, int height, bool multiline)
{
    label.setGeometry(left, top, width, height);
    label.setLocks(true, true, false, false);
    label.setTextSize(0);
    label.setBold(false);
    label.setAlignment(fw::Align::Left);
    label.setTextColor({0, 0, 0});
    label.setMultiline(multiline);
}

void PlaceButton(fw::PushButton& button, int left, int top, int width, int height, std::string const& caption)
{
    button.setGeometry(left, top, width, height);
    button.setLocks(true, true, false, false);
    button.setCaption(caption);
}

} // namespace

SaveChangesDialog& SaveChangesDialogInstance()
{
    std::unique_ptr<SaveChangesDialog>& dialog = Instance();
    // A dialog hidden by an earlier answer is returned as it is; only the first call constructs
    // one.
    if (!dialog)
        dialog = std::make_unique<SaveChangesDialog>();
    return *dialog;
}

void ReleaseSaveChangesDialogInstance()
{
    Instance().reset();
}

SaveChangesDialog::SaveChangesDialog()
{
    Layout();
    CreateControls();
    open();
}

SaveChangesDialog::~SaveChangesDialog() = default;

void SaveChangesDialog::Layout()
{
    setWidth(450);
    setHeight(142);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setTitle("Save the changes?");
    setCloseButton(false);
    setMaximizeButton(false);
    setMinimizeButton(false);
    setResizable(false);
    setVisible(false);
    // Bound here so every activation sets Label1 for the current file and puts the focus back on
    // Save.
    onActivate = [this] { Event_Activate(); };
}

void SaveChangesDialog::CreateControls()
{
    _CreateControls0();
}

void SaveChangesDialog::_CreateControls0()
{
    PlaceLabel(Label1, 44, 20, 386, 41, true);
    addControl(Label1, "Label1");
    Label1.setText("Do you want to save the changes to this document before closing?");

    PlaceLabel(Label2, 44, 68, 386, 20, false);
    addControl(Label2, "Label2");
    Label2.setText("If you don't save, your changes will be lost.");

    // Save answers the default key and Cancel the cancel key, so a keyboard answer maps onto the
    // same three outcomes as clicks.
    PlaceButton(SaveButton, 350, 102, 80, 20, "Save");
    SaveButton.setDefault(true);
    addControl(SaveButton, "SaveButton");

    PlaceButton(CancelButton, 258, 102, 80, 20, "Cancel");
    CancelButton.setCancel(true);
    addControl(CancelButton, "CancelButton");

    PlaceButton(DiscardButton, 44, 102, 130, 20, "Discard Changes");
    addControl(DiscardButton, "DiscardButton");

    SaveButton.onAction = [this] { SaveButton_Action(); };
    CancelButton.onAction = [this] { CancelButton_Action(); };
    DiscardButton.onAction = [this] { DiscardButton_Action(); };
}

void SaveChangesDialog::SaveButton_Action()
{
    // The buttons' answers: Save gives SaveFile true and Proceed true. Cancel gives false and
    // false. Discard gives false and true.
    SaveFile = true;
    Proceed = true;
    hide();
}

void SaveChangesDialog::CancelButton_Action()
{
    SaveFile = false;
    Proceed = false;
    hide();
}

void SaveChangesDialog::DiscardButton_Action()
{
    SaveFile = false;
    Proceed = true;
    hide();
}

void SaveChangesDialog::Event_Activate()
{
    App& app = AppInstance();
    fw::FolderItem const f = fw::folderItemFromPath(app.CurrentFilename);
    // f is false when CurrentFilename names no item, as for a document never saved; the generic
    // wording is used then.
    if (f)
        Label1.setText("Do you want to save the changes to the document \"" + f.displayName() + "\" before closing?");
    else
        Label1.setText("Do you want to save the changes to the document before closing?");
    SaveButton.setFocus();
}

bool SaveChangesDialog::AskToSaveChanges(fw::Window& parent)
{
    // A prompt closed some other way than by its buttons must not count as an answer.
    SaveFile = false;
    Proceed = false;
    showModal(&parent);
    // After Save, Proceed is not consulted; the application's save result alone decides.
    if (SaveFile)
        return AppInstance().SaveFile();
    return Proceed;
}
