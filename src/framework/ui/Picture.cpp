/*
 * Loads pictures from the application's resources folder and decides which folder that is. A
 * folder set by setResourcesFolder wins. Otherwise it is a "resources" folder beside the
 * executable when one exists, then the folder named by the first build-time constant when it
 * exists, else the second.
 */
#include "framework/ui/Picture.h"
#include "framework/ui/QtText.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

namespace fw {

namespace {

std::string& resourcesOverride()
{
    // Function-local static, so it exists before any caller uses it; an empty value means no
    // override.
    static std::string folder;
    return folder;
}

} // namespace

Picture::Picture(QPixmap const& pixmap) : m_pixmap(std::make_unique<QPixmap>(pixmap)) {}

Picture::~Picture() = default;

int Picture::width() const
{
    return m_pixmap->width();
}

int Picture::height() const
{
    return m_pixmap->height();
}

QPixmap const& Picture::pixmap() const
{
    return *m_pixmap;
}

std::shared_ptr<Picture> Picture::openFromApp(std::string const& fileName)
{
    if (fileName.empty())
        return nullptr;
    QString const folder = toQt(resourcesFolder());
    QString const path = QDir(folder).filePath(toQt(fileName));
    // Rejects missing paths and directories before trying to load.
    if (!QFileInfo(path).isFile())
        return nullptr;
    QPixmap pixmap;
    if (!pixmap.load(path) || pixmap.isNull())
        return nullptr;
    return std::make_shared<Picture>(pixmap);
}

std::string resourcesFolder()
{
    if (!resourcesOverride().empty())
        return resourcesOverride();
    // applicationDirPath needs a running QCoreApplication, so without one the search skips the
    // executable's folder.
    if (QCoreApplication::instance()) {
        QString const beside = QDir(QCoreApplication::applicationDirPath()).filePath("resources");
        if (QFileInfo(beside).isDir())
            return toStd(beside);
    }
    if (QFileInfo(QStringLiteral(LARKSPAN_SOURCE_RESOURCES)).isDir())
        return LARKSPAN_SOURCE_RESOURCES;
    // Returned without checking that it exists; a missing file there then makes openFromApp return
    // null.
    return LARKSPAN_INSTALLED_RESOURCES;
}

void setResourcesFolder(std::string const& folder)
{
    resourcesOverride() = folder;
}

} // namespace fw
