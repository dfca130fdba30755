#pragma once
#include "framework/files/FileTypes.h"
#include <string>

// The program's two sets of file types. CreateAnyFileTypes and then CreateDocumentFileTypes
// run once at start-up; the accessors give the types they made.

void CreateAnyFileTypes();
void CreateDocumentFileTypes();

fw::FileType const& CommaSeparatedValuesFileType();
fw::FileType const& LarkspanFormatFileType();
fw::FileType const& MrOlvertonFormatFileType();

// The open dialog's filter: "Comma-Separated Values;Larkspan Format;Mr Olverton Format;".
std::string DocumentFileTypesAll();
// The main window's file-drop filter: "special/any;".
std::string AnyFileTypesAll();
