#include "document/MrOlvertonPackage.h"

#include "document/DocumentLimits.h"
#include "framework/text/Convert.h"
#include "framework/xml/Xml.h"
#include "framework/zip/Zip.h"

namespace {

constexpr std::string_view MemberName = "project.xml";

// A paragraph ends with a line end of its own, and a line break is one; in whatever
// namespace.
bool EndsALine(fw::XmlNode const& node)
{
    if (!node.isElement())
        return false;
    std::string const name = node.name();
    std::size_t const colon = name.rfind(':');
    std::string_view const local = std::string_view(name).substr(colon == std::string::npos ? 0 : colon + 1);
    return local == "p" || local == "br";
}

// White space alone between two inline elements ("<b>x</b> <i>y</i>") parts their words, as
// one space; anywhere else, beside a paragraph or a line break too, it is only the layout of
// the XML.
bool PartsWords(fw::XmlNode const& blank)
{
    fw::XmlNode const before = blank.previousSibling();
    fw::XmlNode const after = blank.nextSibling();
    return !before.isNull() && !after.isNull() && !EndsALine(before) && !EndsALine(after);
}

// The notes as the text the package holds: the text and CDATA inside the node in document
// order, references decoded, each paragraph and each line break followed by a CR; every
// other tag is dropped and its text kept. The walk does not recurse, since a package may nest
// elements deeply.
std::string NotesOf(fw::XmlNode const& top)
{
    std::string notes;
    fw::XmlNode node = top;
    for (;;) {
        if (node.isBlankText()) {
            if (node != top && PartsWords(node))
                notes += ' ';
        } else if (node.isText()) {
            notes += node.value();
        }
        if (fw::XmlNode const child = node.firstChild(); !child.isNull()) {
            node = child;
            continue;
        }
        for (;;) {
            if (EndsALine(node))
                notes += fw::chr(13);
            if (node == top)
                return notes;
            if (fw::XmlNode const next = node.nextSibling(); !next.isNull()) {
                node = next;
                break;
            }
            node = node.parent();
        }
    }
}

// Only element children are tasks: text between the task elements, which a hand-edited
// package may carry, would otherwise turn into blank rows.
std::shared_ptr<Task> TaskOfElement(fw::XmlNode const& element)
{
    auto task = std::make_shared<Task>();
    task->Depth = fw::cvtReal64ToSInt32(fw::val(element.attribute("depth")));
    task->TaskName = element.attribute("name");
    task->HoursEstimated = MrOlvertonPackage::TimeToHours(element.attribute("estimated-days"));
    task->HoursRemaining = MrOlvertonPackage::TimeToHours(element.attribute("remaining-days"));
    task->HoursCompleted = MrOlvertonPackage::TimeToHours(element.attribute("actual-days"));
    // The notes are the first child; white space before it is only the layout of the XML.
    fw::XmlNode notes = element.firstChild();
    while (notes.isBlankText())
        notes = notes.nextSibling();
    if (!notes.isNull())
        task->Notes = NotesOf(notes);
    return task;
}

} // namespace

std::optional<TaskList> MrOlvertonPackage::Read(std::string_view archive, ReadRefusal* refusal)
{
    if (archive.size() > MaxDocumentBytes) {
        Refuse(refusal, ReadRefusal::Reason::TooLarge);
        return std::nullopt;
    }
    std::string xml;
    std::uint16_t method = 0;
    if (fw::ZipError const error = fw::readZipMember(archive, MemberName, MaxDocumentBytes, xml, &method);
        error != fw::ZipError::None) {
        Refuse(refusal, error, method);
        return std::nullopt;
    }
    fw::XmlRefusal why;
    std::optional<fw::XmlDocument> const document = fw::XmlDocument::parse(xml, MaxDocumentBytes, &why);
    if (!document) {
        if (why.reason == fw::XmlRefusal::Reason::UnknownEncoding)
            RefuseEncoding(refusal, std::move(why.encoding));
        else
            Refuse(refusal, ReadRefusal::Reason::Damaged);
        return std::nullopt;
    }
    TaskList tasks;
    for (fw::XmlNode node = document->rootElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        if (tasks.size() == MaxDocumentTasks) {
            Refuse(refusal, ReadRefusal::Reason::TooLarge);
            return std::nullopt;
        }
        tasks.push_back(TaskOfElement(node));
    }
    return tasks;
}

double MrOlvertonPackage::TimeToHours(std::string_view text)
{
    if (text.empty())
        return 0;
    // A text that ends in a digit or a point has no unit: it is that many hours.
    char const last = text.back();
    if ((last >= '0' && last <= '9') || last == '.')
        return fw::val(text);
    std::ptrdiff_t const length = fw::len(text);
    std::string const unit = fw::right(text, 1);
    double const number = fw::val(fw::left(text, length - 1));
    if (unit == "h" || unit == "H")
        return number;
    if (unit == "m" || unit == "M")
        return number / 60;
    if (unit == "d" || unit == "D")
        return number * 8;
    if (unit == "w" || unit == "W")
        return number * 40;
    return number;
}
