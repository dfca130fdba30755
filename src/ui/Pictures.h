#pragma once
#include "framework/ui/Picture.h"
#include <memory>

// The pictures of the application's resources, one accessor per file. A picture is loaded
// on first use and kept for the run; a file that could not be loaded is tried again at the
// next call. Null when the file is missing or unreadable.
std::shared_ptr<fw::Picture> CirclePlusImage();
std::shared_ptr<fw::Picture> CircleMinusImage();
std::shared_ptr<fw::Picture> CircleNorthImage();
std::shared_ptr<fw::Picture> CircleSouthImage();
std::shared_ptr<fw::Picture> CircleWestImage();
std::shared_ptr<fw::Picture> CircleEastImage();
std::shared_ptr<fw::Picture> InfoImage();
std::shared_ptr<fw::Picture> CircleSouth2xImage();
std::shared_ptr<fw::Picture> CircleWest2xImage();
std::shared_ptr<fw::Picture> CircleEast2xImage();
std::shared_ptr<fw::Picture> CircleNorth2xImage();
std::shared_ptr<fw::Picture> CircleMinus2xImage();
std::shared_ptr<fw::Picture> CirclePlus2xImage();
std::shared_ptr<fw::Picture> Info2xImage();
std::shared_ptr<fw::Picture> AppIconImage();

// Lets go of every kept picture; they must not outlive the application object.
void ReleasePictures();
