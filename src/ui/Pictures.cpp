/*
 * Each accessor loads its resource picture by file name through Cached, which keeps results in a
 * map that is allocated once and never freed at exit. A missing or unreadable file leaves a null
 * entry in the map, and the next call loads it again. ReleasePictures empties the map.
 */
#include "ui/Pictures.h"
#include <map>
#include <string>

namespace {

// Only ReleasePictures empties it: at exit Qt may already be gone.
std::map<std::string, std::shared_ptr<fw::Picture>>& Cache()
{
    static auto* pictures = new std::map<std::string, std::shared_ptr<fw::Picture>>;
    return *pictures;
}

std::shared_ptr<fw::Picture> Cached(std::string const& fileName)
{
    // operator[] inserts an empty pointer for a name not yet seen, so an earlier failed load and a
    // first request both reach the load below.
    std::shared_ptr<fw::Picture>& picture = Cache()[fileName];
    if (!picture)
        picture = fw::Picture::openFromApp(fileName);
    return picture;
}

} // namespace

// Each file has its own entry, keyed by its name; the @2x accessors name separate files and so
// load and keep separately.
std::shared_ptr<fw::Picture> CirclePlusImage() { return Cached("31-circle-plus.png"); }
std::shared_ptr<fw::Picture> CircleMinusImage() { return Cached("22-circle-minus.png"); }
std::shared_ptr<fw::Picture> CircleNorthImage() { return Cached("24-circle-north.png"); }
std::shared_ptr<fw::Picture> CircleSouthImage() { return Cached("32-circle-south.png"); }
std::shared_ptr<fw::Picture> CircleWestImage() { return Cached("36-circle-west.png"); }
std::shared_ptr<fw::Picture> CircleEastImage() { return Cached("20-circle-east.png"); }
std::shared_ptr<fw::Picture> InfoImage() { return Cached("42-info.png"); }
std::shared_ptr<fw::Picture> CircleSouth2xImage() { return Cached("32-circle-south@2x.png"); }
std::shared_ptr<fw::Picture> CircleWest2xImage() { return Cached("36-circle-west@2x.png"); }
std::shared_ptr<fw::Picture> CircleEast2xImage() { return Cached("20-circle-east@2x.png"); }
std::shared_ptr<fw::Picture> CircleNorth2xImage() { return Cached("24-circle-north@2x.png"); }
std::shared_ptr<fw::Picture> CircleMinus2xImage() { return Cached("22-circle-minus@2x.png"); }
std::shared_ptr<fw::Picture> CirclePlus2xImage() { return Cached("31-circle-plus@2x.png"); }
std::shared_ptr<fw::Picture> Info2xImage() { return Cached("42-info@2x.png"); }
std::shared_ptr<fw::Picture> AppIconImage() { return Cached("Larkspan-Icon-Beta2-64px.png"); }

void ReleasePictures()
{
    // Clearing only drops the map's shares. A picture still held by a caller's shared_ptr lives
    // until that holder lets go.
    Cache().clear();
}
