#pragma once
#include "framework/files/FolderItem.h"
#include <cstdint>

namespace fw {

struct Color {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(Color const&, Color const&) = default;
};

enum class Align { Default = 0, Left = 1, Center = 2, Right = 3 };

enum class Cursor { Arrow, FingerPointer, SplitterNorthSouth, SplitterEastWest };

// A file dropped on a window or control. hasFile is false for drops that carry no file
// (text dragged from another program, for example).
struct DragItem {
    bool hasFile = false;
    FolderItem file;
};

} // namespace fw
