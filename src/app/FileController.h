#pragma once
#include "framework/files/FolderItem.h"
#include <string>

// The document file commands' dialogs, readers and writers. It keeps nothing between calls,
// so any instance serves. A reader replaces the task list and the notes only once the whole
// file has been read and accepted; a refused file changes nothing. Memory running out while
// the list is filled or drawn, with the document before already gone, throws std::bad_alloc
// instead, and the caller must empty what rows are left. A writer builds the whole file in
// memory and replaces the old one atomically; false leaves the old file as it was.
// None of them touches the document's path, modified flag, title or recent documents.
// After a reader or writer returns false, errorString() says why in plain words.
class FileController {
public:
    // A reader draws every row it read, unless the caller rolls the hours up next, which
    // draws every row anyway.
    enum class RowDisplay { EachRow, LeftToRollUp };

    fw::FolderItem GetOpenFileHandle();
    bool OpenCSVFile(fw::FolderItem const& f, RowDisplay display = RowDisplay::EachRow);
    bool SaveCSVFile(fw::FolderItem const& f);
    fw::FolderItem GetSaveFileHandle();
    bool SaveZipCSVFile(fw::FolderItem const& f);
    bool OpenZipCSVFile(fw::FolderItem const& f, RowDisplay display = RowDisplay::EachRow);
    bool OpenMrOlvertonFile(fw::FolderItem const& f, RowDisplay display = RowDisplay::EachRow);
    double MrOlvertonTimeToInt(std::string const& s);

    // Why the last reader or writer failed ("permission denied", "damaged"); empty when it
    // did not.
    std::string const& errorString() const { return m_errorString; }

private:
    std::string m_errorString;
};
