#include "framework/ui/Services.h"
#include "framework/files/FileTypes.h"
#include "framework/ui/QtText.h"
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QUrl>

namespace fw {

namespace {

QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

std::vector<std::string> splitSet(std::string const& setText)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < setText.size()) {
        std::size_t end = setText.find(';', start);
        if (end == std::string::npos)
            end = setText.size();
        if (end > start)
            names.push_back(setText.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// "*.csv" for each extension of a registered type; nothing for a name that is not one.
QStringList namePatterns(std::string const& typeName)
{
    if (typeName == "special/any")
        return {QStringLiteral("*")};
    std::optional<FileType> const type = findFileType(typeName);
    if (!type)
        return {};
    QStringList patterns;
    for (std::string const& extension : type->extensions) {
        std::string const bare = !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
        if (!bare.empty())
            patterns << QStringLiteral("*.") + toQt(bare);
    }
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    return patterns;
}

QString nameFilter(QString const& name, QStringList const& patterns)
{
    return name + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")");
}

// "Comma-Separated Values (*.csv)"; empty for a name that is not a registered type.
QString nameFilter(std::string const& typeName)
{
    if (typeName == "special/any")
        return QStringLiteral("All Files (*)");
    QStringList const patterns = namePatterns(typeName);
    return patterns.isEmpty() ? QString() : nameFilter(toQt(typeName), patterns);
}

} // namespace

void messageBox(std::string const& text, std::string const& secondaryText)
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), toQt(text), QMessageBox::Ok,
                    dialogParent());
    // Plain text: a file's name may hold anything, markup included.
    box.setTextFormat(Qt::PlainText);
    if (!secondaryText.empty()) {
        box.setInformativeText(toQt(secondaryText));
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

namespace {

// Qt's own dialog rather than the desktop's: it behaves the same on every desktop, and
// it is a widget of this program that can be answered from a test.
FolderItem runFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList const files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return {};
    return FolderItem(toStd(files.first()));
}

} // namespace

FolderItem openFileDialog(std::string const& fileTypeSetText)
{
    QStringList filters;
    QStringList allPatterns;
    for (std::string const& name : splitSet(fileTypeSetText)) {
        if (QString const filter = nameFilter(name); !filter.isEmpty()) {
            filters << filter;
            allPatterns << namePatterns(name);
        }
    }
    // Qt shows the files of one filter at a time and starts with the first, so a set of
    // several types leads with all of them together: every file that can be chosen shows.
    if (filters.size() > 1) {
        allPatterns.removeDuplicates();
        filters.prepend(nameFilter(QStringLiteral("All Documents"), allPatterns));
    }
    QFileDialog dialog(dialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    return runFileDialog(dialog);
}

FolderItem saveFileDialog(std::string const& fileTypeName, std::string const& proposedName, FolderItem const& folder)
{
    QFileDialog dialog(dialogParent());
    if (folder)
        dialog.setDirectory(toQt(folder.nativePath()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (QString const filter = nameFilter(fileTypeName); !filter.isEmpty())
        dialog.setNameFilter(filter);
    // A name typed without an extension gets the type's own.
    if (std::optional<FileType> const type = findFileType(fileTypeName); type && !type->extensions.empty()) {
        std::string const& extension = type->extensions.front();
        dialog.setDefaultSuffix(toQt(!extension.empty() && extension[0] == '.' ? extension.substr(1) : extension));
    }
    dialog.selectFile(toQt(proposedName));
    // Replacing an existing file is asked about by the dialog itself.
    return runFileDialog(dialog);
}

void setClipboardText(std::string const& text)
{
    QGuiApplication::clipboard()->setText(toQt(text));
}

std::string clipboardText()
{
    return toStd(QGuiApplication::clipboard()->text());
}

int mouseX()
{
    return QCursor::pos().x();
}

int mouseY()
{
    return QCursor::pos().y();
}

int screenCount()
{
    return static_cast<int>(QGuiApplication::screens().size());
}

namespace {

QScreen* screenAt(int index)
{
    QList<QScreen*> const screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return nullptr;
    return screens.at(index);
}

} // namespace

int screenAvailableWidth(int screen)
{
    QScreen* s = screenAt(screen);
    return s ? s->availableGeometry().width() : 0;
}

int screenAvailableHeight(int screen)
{
    QScreen* s = screenAt(screen);
    return s ? s->availableGeometry().height() : 0;
}

bool shiftKeyDown()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

void showUrl(std::string const& url)
{
    QDesktopServices::openUrl(QUrl(toQt(url)));
}

} // namespace fw
