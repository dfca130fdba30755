/*
 * Keeps the registered file types in one function-local static vector, in the order of
 * registration, where the first registration of a name wins. Lookups scan it in that order and
 * hand out copies. fileTypeNameFor matches a file name's ending against each type's extensions
 * without regard to letter case, so the earliest registered match decides.
 */
#include "framework/files/FileTypes.h"
#include "framework/text/Convert.h"

namespace fw {

namespace {

std::vector<FileType>& registry()
{
    static std::vector<FileType> types;
    return types;
}

} // namespace

std::string registerFileType(FileType const& type)
{
    // Either way the given name is returned, even when an earlier entry of that name is kept.
    if (!findFileType(type.name))
        registry().push_back(type);
    return type.name;
}

std::vector<FileType> registeredFileTypes()
{
    return registry();
}

std::optional<FileType> findFileType(std::string const& name)
{
    for (FileType const& type : registry()) {
        if (type.name == name)
            return type;
    }
    return std::nullopt;
}

std::vector<FileType> fileTypesOfSet(std::string const& setText)
{
    std::vector<FileType> types;
    // Empty pieces are skipped, so "A;;B;" gives the types A and B when both are registered.
    for (std::string const& name : split(setText, ";")) {
        if (name.empty())
            continue;
        if (std::optional<FileType> type = findFileType(name))
            types.push_back(*type);
    }
    return types;
}

std::string fileTypeNameFor(std::string const& fileName)
{
    std::string const lowerName = lcase(fileName);
    for (FileType const& type : registry()) {
        for (std::string const& extension : type.extensions) {
            std::string lowerExtension = lcase(extension);
            // An extension written without its dot gets one, so "csv" still matches "notes.csv"
            // but not "notescsv". For "Notes.CSV" (9 characters, lowercased) and ".csv" (4), the
            // last 4 characters, from index 5, are compared and match.
            if (!lowerExtension.empty() && lowerExtension[0] != '.')
                lowerExtension.insert(0, 1, '.');
            // The extension alone (".csv") is a hidden file's name, not its extension.
            if (lowerExtension.empty() || lowerName.size() <= lowerExtension.size())
                continue;
            if (lowerName.compare(lowerName.size() - lowerExtension.size(), std::string::npos, lowerExtension) == 0)
                return type.name;
        }
    }
    return {};
}

void clearFileTypes()
{
    registry().clear();
}

} // namespace fw
