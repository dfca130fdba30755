#pragma once
#include "framework/files/FolderItem.h"
#include "framework/ui/Types.h"
#include <string>

namespace fw {

class Window;

// A plain modal message box with an OK button; the secondary text, when there is one,
// shows below the message in a smaller type.
void messageBox(std::string const& text, std::string const& secondaryText = {});

// The open dialog, offering the file types named in a set text
// ("Comma-Separated Values;Larkspan Format;"): first all of them together, chosen when the
// dialog opens, then each alone in that order; null when cancelled.
FolderItem openFileDialog(std::string const& fileTypeSetText);
// The save dialog with one file type's filter and a proposed name, opened in folder when
// one is given; null when cancelled. A name typed without an extension gets the type's
// first one, and choosing an existing file asks before replacing it.
FolderItem saveFileDialog(std::string const& fileTypeName, std::string const& proposedName,
                          FolderItem const& folder = {});

void setClipboardText(std::string const&);
std::string clipboardText();

// The mouse's position on the screen, in pixels.
int mouseX();
int mouseY();

int screenCount();
int screenAvailableWidth(int screen);
int screenAvailableHeight(int screen);

bool shiftKeyDown();

// Hands a web or mail address to the desktop's handler.
void showUrl(std::string const& url);

} // namespace fw
