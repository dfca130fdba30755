#include "document/MrOlvertonPackage.h"

#include "document/DocumentLimits.h"
#include "framework/text/Convert.h"
#include "framework/xml/Xml.h"
#include "framework/zip/Zip.h"

namespace {

constexpr std::string_view MemberName = "project.xml";

std::string CleanedNotes(std::string notes)
{
    if (notes == "<notes/>")
        return {};
    for (std::string_view tag : { "<notes>", "</notes>", "<span>", "<span/>", "</span>", "<p>" })
        notes = fw::replaceAll(notes, tag, "");
    return fw::replaceAll(notes, "</p>", fw::chr(13));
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
    fw::XmlNode const notes = element.firstChild();
    if (!notes.isNull())
        task->Notes = CleanedNotes(notes.toString());
    return task;
}

} // namespace

std::optional<TaskList> MrOlvertonPackage::Read(std::string_view archive)
{
    if (archive.size() > MaxDocumentBytes)
        return std::nullopt;
    std::string xml;
    if (fw::readZipMember(archive, MemberName, MaxDocumentBytes, xml) != fw::ZipError::None)
        return std::nullopt;
    std::optional<fw::XmlDocument> const document = fw::XmlDocument::parse(xml);
    if (!document)
        return std::nullopt;
    TaskList tasks;
    for (fw::XmlNode node = document->rootElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        if (tasks.size() == MaxDocumentTasks)
            return std::nullopt;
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
