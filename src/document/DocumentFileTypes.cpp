/*
 * Keeps the program's file types in function-local statics. CreateAnyFileTypes and
 * CreateDocumentFileTypes fill them through makeType and register each one with the framework. The
 * accessors return the stored types and assert that creation has already run. The two filter
 * strings repeat the type names by hand.
 */
#include "document/DocumentFileTypes.h"
#include <cassert>

namespace {

struct DocumentTypes {
    fw::FileType commaSeparatedValues;
    fw::FileType larkspanFormat;
    fw::FileType mrOlvertonFormat;
};

DocumentTypes& documentTypes()
{
    // As a function-local static it exists before creation, with empty names, which is what the
    // accessors' asserts detect.
    static DocumentTypes types;
    return types;
}

fw::FileType& anyType()
{
    static fw::FileType type;
    return type;
}

// An empty extension adds no entry to extensions, and every type made here is marked imported.
fw::FileType makeType(std::string name, std::string extension, std::string macType, std::string macCreator,
                      std::string mimeType)
{
    fw::FileType type;
    type.name = std::move(name);
    if (!extension.empty())
        type.extensions.push_back(std::move(extension));
    type.macType = std::move(macType);
    type.macCreator = std::move(macCreator);
    type.mimeType = std::move(mimeType);
    type.imported = true;
    return type;
}

} // namespace

void CreateAnyFileTypes()
{
    // The catch-all type has no extension and no MIME type.
    anyType() = makeType("special/any", "", "????", "????", "");
    fw::registerFileType(anyType());
}

void CreateDocumentFileTypes()
{
    DocumentTypes& types = documentTypes();
    types.commaSeparatedValues = makeType("Comma-Separated Values", ".csv", "TEXT", "", "text/csv");
    fw::registerFileType(types.commaSeparatedValues);
    types.larkspanFormat = makeType("Larkspan Format", ".larkspan", "", "", "application/zip");
    fw::registerFileType(types.larkspanFormat);
    types.mrOlvertonFormat = makeType("Mr Olverton Format", ".olverton", "", "", "application/zip");
    fw::registerFileType(types.mrOlvertonFormat);
}

// A type asked for before CreateDocumentFileTypes would have an empty name, which is the
// type name of every unknown file: that is a start-up order bug, not a case to handle.
fw::FileType const& CommaSeparatedValuesFileType()
{
    assert(!documentTypes().commaSeparatedValues.name.empty());
    return documentTypes().commaSeparatedValues;
}

fw::FileType const& LarkspanFormatFileType()
{
    assert(!documentTypes().larkspanFormat.name.empty());
    return documentTypes().larkspanFormat;
}

fw::FileType const& MrOlvertonFormatFileType()
{
    assert(!documentTypes().mrOlvertonFormat.name.empty());
    return documentTypes().mrOlvertonFormat;
}

std::string DocumentFileTypesAll()
{
    // These names must match the names passed to makeType in CreateDocumentFileTypes; renaming a
    // type means changing both places.
    return "Comma-Separated Values;Larkspan Format;Mr Olverton Format;";
}

std::string AnyFileTypesAll()
{
    // Must match the name given to the type in CreateAnyFileTypes.
    return "special/any;";
}
