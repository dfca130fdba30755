#pragma once
#include <cstddef>

// What a document may hold. A file beyond these is refused as a whole, before it can
// exhaust memory: an archive, its member or a text file larger than MaxDocumentBytes,
// or more than MaxDocumentTasks rows.
inline constexpr std::size_t MaxDocumentBytes = std::size_t{256} << 20;
inline constexpr std::size_t MaxDocumentTasks = 2'000'000;
