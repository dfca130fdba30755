/*
 * Keeps settings as text in a std::map keyed by Real_Key, and turns each typed value into that
 * text and back: Booleans as the framework's Boolean text, colours as "&h" plus six hex digits,
 * numbers through the framework's number text, folder items as Base64 of their native path. Each
 * typed Get builds its default's text and calls the string Get, which stores the trimmed default
 * for a missing key. Load feeds a file of bracketed section headers and key=value lines through
 * Put, and Save writes the map back grouped by section.
 */
#include "preferences/PreferencesINI.h"
#include "framework/files/TextStream.h"
#include "framework/text/Convert.h"
#include "preferences/Base64.h"
#include <cfloat>
#include <optional>
#include <utility>

namespace {

// Two upper-case hex digits: 200 gives "C8".
std::string hexByte(std::uint8_t value)
{
    constexpr char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 15]};
}

// Reads two hex digits at a 1-based position through the framework's "&h" number parse and clamps
// the result to 0 to 255; "&hFF8000" read at 3, 5 and 7 gives 255, 128 and 0.
std::uint8_t colorPart(std::string const& text, std::ptrdiff_t position)
{
    std::int32_t const value = fw::cvtReal64ToSInt32(fw::val("&h" + fw::mid(text, position, 2)));
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace

PreferencesINI::PreferencesINI(fw::FolderItem file) : FileInfo(std::move(file)) {}

std::string PreferencesINI::Real_Key(std::string_view section, std::string_view key)
{
    // Section " Ui " with key " Width " gives "UI/width", so differently spaced or cased names
    // reach the same entry.
    return fw::trim(fw::ucase(section)) + "/" + fw::trim(fw::lcase(key));
}

std::string PreferencesINI::Get(std::string_view section, std::string_view key, std::string const& defaultValue)
{
    std::string result = defaultValue;
    std::string const keyText = Real_Key(section, key);
    std::string const trimmedDefault = fw::trim(defaultValue);
    // A found key wins even when its stored text is empty; a blank default is returned but not
    // stored.
    if (auto const found = INI_Data.find(keyText); found != INI_Data.end())
        result = found->second;
    else if (!trimmedDefault.empty())
        Put(section, key, trimmedDefault);
    return result;
}

std::string PreferencesINI::Get(std::string_view section, std::string_view key, char const* defaultValue)
{
    // A null pointer counts as an empty default.
    return Get(section, key, std::string(defaultValue ? defaultValue : ""));
}

bool PreferencesINI::Get(std::string_view section, std::string_view key, bool defaultValue)
{
    // Any text other than "true" in some letter case reads as false.
    return fw::ucase(Get(section, key, fw::boolText(defaultValue))) == "TRUE";
}

PreferencesINI::Color PreferencesINI::Get(std::string_view section, std::string_view key, Color defaultValue)
{
    // The default is written the way Put(Color) writes a colour, so a stored default reads back as
    // the same red, green and blue.
    std::string const text = Get(section, key, "&h" + hexByte(defaultValue.red) + hexByte(defaultValue.green)
                                                   + hexByte(defaultValue.blue));
    return Color{colorPart(text, 3), colorPart(text, 5), colorPart(text, 7), 0};
}

double PreferencesINI::Get(std::string_view section, std::string_view key, double defaultValue)
{
    return fw::val(Get(section, key, fw::strDouble(defaultValue)));
}

fw::FolderItem PreferencesINI::Get(std::string_view section, std::string_view key, fw::FolderItem const& defaultValue)
{
    // The default path is Base64-encoded just as Put(FolderItem) stores it, so a default stored
    // here decodes again.
    std::optional<std::string> const path = DecodeBase64(Get(section, key, EncodeBase64(defaultValue.nativePath())));
    // Empty text, invalid Base64 or a decoded path holding a NUL byte all give a null item.
    if (!path || path->empty() || path->find('\0') != std::string::npos)
        return {};
    if ((*path)[0] == '/')
        return fw::FolderItem(*path);
    // A relative path is taken as relative to the desktop folder.
    return fw::desktopFolder().child(*path);
}

std::int32_t PreferencesINI::Get(std::string_view section, std::string_view key, std::int32_t defaultValue)
{
    // Parsed as a double first, then narrowed to 32 bits by the framework's conversion.
    return fw::cvtReal64ToSInt32(fw::val(Get(section, key, fw::strInt32(defaultValue))));
}

float PreferencesINI::Get(std::string_view section, std::string_view key, float defaultValue)
{
    double const value = fw::val(Get(section, key, fw::strSingle(defaultValue)));
    // A double beyond the float range has no float value; it reads as the largest one.
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

bool PreferencesINI::Load()
{
    INI_Data.clear();
    if (FileInfo.isNull() || !FileInfo.exists())
        return true;
    // The open is given the size limit; when it fails the map is already cleared.
    std::optional<fw::TextInputStream> in = fw::TextInputStream::open(FileInfo, MaxFileBytes);
    if (!in)
        return false;

    std::string section;
    while (!in->atEnd()) {
        std::string const line = fw::trim(in->readLine());
        // A trimmed line wrapped in brackets starts a section; "[]" gives an empty name, and lines
        // under it are skipped like those before the first header.
        if (!line.empty() && line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            section = fw::trim(line.substr(1, line.size() - 2));
            continue;
        }
        if (section.empty())
            continue;
        // p is the 1-based position of the first "="; p > 1 needs a key before it and p < length
        // needs a value after it, so "a=" and "=x" are skipped, while "a=b=c" stores "b=c".
        std::ptrdiff_t const p = fw::inStr(line, "=");
        if (p > 1 && p < fw::len(line))
            Put(section, fw::trim(fw::left(line, p - 1)), fw::trim(fw::mid(line, p + 1)));
    }
    in->close();
    return true;
}

void PreferencesINI::Put(std::string_view section, std::string_view key, std::string const& value)
{
    // Replaces any earlier value for the same normalised key.
    INI_Data[Real_Key(section, key)] = value;
}

void PreferencesINI::Put(std::string_view section, std::string_view key, char const* value)
{
    Put(section, key, std::string(value ? value : ""));
}

void PreferencesINI::Put(std::string_view section, std::string_view key, bool value)
{
    Put(section, key, fw::boolText(value));
}

void PreferencesINI::Put(std::string_view section, std::string_view key, Color value)
{
    Put(section, key, "&h" + hexByte(value.red) + hexByte(value.green) + hexByte(value.blue));
}

void PreferencesINI::Put(std::string_view section, std::string_view key, double value)
{
    Put(section, key, fw::strDouble(value));
}

void PreferencesINI::Put(std::string_view section, std::string_view key, fw::FolderItem const& value)
{
    Put(section, key, EncodeBase64(value.nativePath()));
}

void PreferencesINI::Put(std::string_view section, std::string_view key, std::int32_t value)
{
    Put(section, key, fw::strInt32(value));
}

void PreferencesINI::Put(std::string_view section, std::string_view key, float value)
{
    Put(section, key, fw::strSingle(value));
}

void PreferencesINI::Remove(std::string_view section, std::string_view key)
{
    // Erasing a key that is not there does nothing.
    INI_Data.erase(Real_Key(section, key));
}

bool PreferencesINI::Save()
{
    if (FileInfo.isNull())
        return false;
    fw::TextOutputStream out = fw::TextOutputStream::create(FileInfo);
    // std::map keeps the key texts in ascending byte order, so each section's keys are adjacent.
    std::string header;
    // A header, preceded by a blank line, is written whenever an entry's section differs from the
    // previous entry's.
    for (auto const& [keyText, value] : INI_Data) {
        std::size_t const slash = keyText.find('/');
        // A key text without "/" is written with its whole text as section and an empty name.
        std::string const section = slash == std::string::npos ? keyText : keyText.substr(0, slash);
        std::string const name = slash == std::string::npos ? std::string() : keyText.substr(slash + 1);
        std::string const thisHeader = "[" + fw::ucase(fw::trim(section)) + "]";
        if (thisHeader != header) {
            header = thisHeader;
            out.writeLine("");
            out.writeLine(header);
        }
        out.writeLine(fw::lcase(fw::trim(name)) + "=" + value);
    }
    return out.close();
}

void PreferencesINI::Clear()
{
    INI_Data.clear();
}
