#pragma once
#include <optional>
#include <string>
#include <vector>

namespace fw {

// A kind of file the program knows by name. Extensions are written with their dot
// (".csv"); a type without extensions, such as a catch-all type, matches no file by name.
struct FileType {
    std::string name;
    std::vector<std::string> extensions;
    std::string macType;
    std::string macCreator;
    std::string mimeType;
    bool imported = false;
    std::string conformsTo;

    friend bool operator==(FileType const&, FileType const&) = default;
};

// Registers the type under its name and gives the name. A name is registered once: a
// later registration of the same name keeps the first entry.
std::string registerFileType(FileType const& type);

// Every registered type, in the order of registration.
std::vector<FileType> registeredFileTypes();

// The registered type of that exact name.
std::optional<FileType> findFileType(std::string const& name);

// The registered types named in a set text such as "Comma-Separated Values;Larkspan Format;",
// in the order of the text. Names that are not registered are left out.
std::vector<FileType> fileTypesOfSet(std::string const& setText);

// The name of the first registered type with an extension that ends the file name,
// ignoring letter case; empty when none does.
std::string fileTypeNameFor(std::string const& fileName);

// Forgets every registered type; for tests that register their own.
void clearFileTypes();

} // namespace fw
