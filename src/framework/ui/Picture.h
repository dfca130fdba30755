#pragma once
#include <memory>
#include <string>

class QPixmap;

namespace fw {

// A picture loaded from a file of the application's resources folder.
class Picture {
public:
    explicit Picture(QPixmap const&);
    ~Picture();
    int width() const;
    int height() const;
    QPixmap const& pixmap() const; // For the framework's own code.

    // The picture in the resources folder (beside the executable in the build tree, or
    // the installed data folder); null when the file is missing or unreadable.
    static std::shared_ptr<Picture> openFromApp(std::string const& fileName);

private:
    std::unique_ptr<QPixmap> m_pixmap;
};

// The folder openFromApp() looks in; tests may point it elsewhere.
std::string resourcesFolder();
void setResourcesFolder(std::string const&);

} // namespace fw
