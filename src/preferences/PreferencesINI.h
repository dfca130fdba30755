#pragma once
#include "framework/files/FolderItem.h"
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The program's settings, held in memory as "SECTION/key" → value text and kept in one INI
// file. Only Load and Save touch the disk. A typed Get on a missing key gives the default
// and stores the default's text (unless that text is blank), so every setting ever read is
// written by the next Save.
class PreferencesINI {
public:
    // Red, green and blue are stored; alpha always reads back as 0.
    struct Color {
        std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
        friend bool operator==(Color const&, Color const&) = default;
    };

    explicit PreferencesINI(fw::FolderItem file);

    bool Get(std::string_view section, std::string_view key, bool defaultValue);
    Color Get(std::string_view section, std::string_view key, Color defaultValue);
    double Get(std::string_view section, std::string_view key, double defaultValue);
    // A stored text that does not decode to a path gives a null item.
    fw::FolderItem Get(std::string_view section, std::string_view key, fw::FolderItem const& defaultValue);
    std::int32_t Get(std::string_view section, std::string_view key, std::int32_t defaultValue);
    float Get(std::string_view section, std::string_view key, float defaultValue);
    std::string Get(std::string_view section, std::string_view key, std::string const& defaultValue);
    // Without this a string literal would choose the Boolean form.
    std::string Get(std::string_view section, std::string_view key, char const* defaultValue);

    // Replaces the content with the file's. A missing file leaves the store empty; so does a
    // file that cannot be read or is larger than MaxFileBytes, which gives false.
    bool Load();
    // The program's settings take a few kilobytes; a file far larger is not one of ours, and
    // reading it whole could exhaust memory.
    static constexpr std::size_t MaxFileBytes = std::size_t{16} << 20;

    void Put(std::string_view section, std::string_view key, bool value);
    void Put(std::string_view section, std::string_view key, Color value);
    void Put(std::string_view section, std::string_view key, double value);
    // A null item is stored as an empty text.
    void Put(std::string_view section, std::string_view key, fw::FolderItem const& value);
    void Put(std::string_view section, std::string_view key, std::int32_t value);
    void Put(std::string_view section, std::string_view key, float value);
    void Put(std::string_view section, std::string_view key, std::string const& value);
    void Put(std::string_view section, std::string_view key, char const* value);

    void Remove(std::string_view section, std::string_view key);

    // Rewrites the whole file in one atomic write. False when there is no file or it could
    // not be written; the old file is then unchanged.
    bool Save();

    void Clear();
    // Trimmed upper-case section, "/", trimmed lower-case key.
    static std::string Real_Key(std::string_view section, std::string_view key);

    fw::FolderItem FileInfo;
    std::map<std::string, std::string> INI_Data;
};
