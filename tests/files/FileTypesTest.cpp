/*
 * Exercises the fw file-type registry. Types are registered once by name, found by exact name, and
 * listed in semicolon-ended set strings that fileTypesOfSet turns back into types.
 * fw::FolderItem::type then names the registered type whose extension matches the file name. The
 * registry is shared by the whole process, so the fixture clears it before and after each test.
 */
#include "document/DocumentFileTypes.h"
#include "framework/files/FileTypes.h"
#include "framework/files/FolderItem.h"
#include <gtest/gtest.h>

namespace {

class FileTypes : public testing::Test {
protected:
    // Clearing on both sides keeps one test's registrations from showing up in the next.
    void SetUp() override { fw::clearFileTypes(); }
    void TearDown() override { fw::clearFileTypes(); }
};

std::vector<std::string> namesOf(std::vector<fw::FileType> const& types)
{
    std::vector<std::string> names;
    for (fw::FileType const& type : types)
        names.push_back(type.name);
    return names;
}

TEST_F(FileTypes, RegistersANameOnce)
{
    fw::FileType text;
    text.name = "Plain Text";
    text.extensions = {".txt", "text"};
    EXPECT_EQ(fw::registerFileType(text), "Plain Text");

    fw::FileType again = text;
    again.extensions = {".other"};
    // A second registration under a known name returns that name and keeps the first entry; its
    // ".other" extension is not added.
    EXPECT_EQ(fw::registerFileType(again), "Plain Text");
    ASSERT_EQ(fw::registeredFileTypes().size(), 1u);
    EXPECT_EQ(fw::registeredFileTypes()[0], text);

    EXPECT_EQ(fw::findFileType("Plain Text"), text);
    EXPECT_FALSE(fw::findFileType("plain text")) << "names are exact";
    EXPECT_FALSE(fw::findFileType(""));
    // Only the last extension counts, and "TEXT" matches the registered "text": case is ignored
    // and the dot is optional when an extension is registered.
    EXPECT_EQ(fw::FolderItem("/x/read.me.TEXT").type(), "Plain Text") << "an extension written without its dot";
    EXPECT_EQ(fw::FolderItem("/x/a.other").type(), "");
}

TEST_F(FileTypes, TheProgramsTypes)
{
    CreateAnyFileTypes();
    CreateDocumentFileTypes();

    // The catch-all type comes first because it is registered first; the document types follow in
    // their own order.
    EXPECT_EQ(namesOf(fw::registeredFileTypes()),
              (std::vector<std::string>{"special/any", "Comma-Separated Values", "Larkspan Format", "Mr Olverton Format"}));

    struct Expected {
        fw::FileType type;
        char const* name;
        std::vector<std::string> extensions;
        char const* macType;
        char const* macCreator;
        char const* mimeType;
    } const expected[] = {
        {CommaSeparatedValuesFileType(), "Comma-Separated Values", {".csv"}, "TEXT", "", "text/csv"},
        {LarkspanFormatFileType(), "Larkspan Format", {".larkspan"}, "", "", "application/zip"},
        {MrOlvertonFormatFileType(), "Mr Olverton Format", {".olverton"}, "", "", "application/zip"},
        {*fw::findFileType("special/any"), "special/any", {}, "????", "????", ""},
    };
    for (Expected const& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.type.name, e.name);
        EXPECT_EQ(e.type.extensions, e.extensions);
        EXPECT_EQ(e.type.macType, e.macType);
        EXPECT_EQ(e.type.macCreator, e.macCreator);
        EXPECT_EQ(e.type.mimeType, e.mimeType);
        EXPECT_TRUE(e.type.imported);
        EXPECT_EQ(e.type.conformsTo, "");
        EXPECT_EQ(fw::findFileType(e.name), e.type);
    }
}

TEST_F(FileTypes, SetTextsNameTheTypesInOrder)
{
    CreateAnyFileTypes();
    CreateDocumentFileTypes();
    // Every name is followed by a semicolon, the last one too.
    EXPECT_EQ(DocumentFileTypesAll(), "Comma-Separated Values;Larkspan Format;Mr Olverton Format;");
    EXPECT_EQ(AnyFileTypesAll(), "special/any;");

    std::vector<fw::FileType> const offered = fw::fileTypesOfSet(DocumentFileTypesAll());
    EXPECT_EQ(namesOf(offered), (std::vector<std::string>{"Comma-Separated Values", "Larkspan Format", "Mr Olverton Format"}));
    EXPECT_EQ(offered[1].extensions, std::vector<std::string>{".larkspan"});
    EXPECT_EQ(namesOf(fw::fileTypesOfSet(AnyFileTypesAll())), std::vector<std::string>{"special/any"});
    // Names that are unknown or empty are skipped, and the known ones keep their place.
    EXPECT_EQ(namesOf(fw::fileTypesOfSet("Unknown;;Larkspan Format")), std::vector<std::string>{"Larkspan Format"});
    EXPECT_TRUE(fw::fileTypesOfSet("").empty());
}

TEST_F(FileTypes, ADocumentReportsItsTypeName)
{
    CreateAnyFileTypes();
    CreateDocumentFileTypes();
    EXPECT_EQ(fw::FolderItem("/d/Week 12.CSV").type(), CommaSeparatedValuesFileType().name);
    EXPECT_EQ(fw::FolderItem("/d/plan.larkspan").type(), LarkspanFormatFileType().name);
    EXPECT_EQ(fw::FolderItem("/d/p.Olverton").type(), MrOlvertonFormatFileType().name);
    // The catch-all type has no extensions, so no file name maps to it.
    EXPECT_EQ(fw::FolderItem("/d/photo.png").type(), "") << "the catch-all type claims no file by its name";
}

} // namespace
