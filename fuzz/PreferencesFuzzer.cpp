// The preference file loader reads a file, so each input goes through one; every value
// loaded is then read in each of the typed forms the program uses.
#include "preferences/PreferencesINI.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Made once per process; the process id keeps parallel fuzzing processes from sharing one file,
// and an unset or empty TMPDIR falls back to /tmp.
std::string const& inputPath()
{
    static std::string const path = [] {
        char const* folder = std::getenv("TMPDIR");
        return std::string(folder && *folder ? folder : "/tmp") + "/larkspan-fuzz-prefs-" + std::to_string(::getpid()) + ".ini";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // Binary mode keeps the input bytes unchanged; failing to open or write the file stops the
    // run, since the loader never saw the input.
    std::FILE* file = std::fopen(inputPath().c_str(), "wb");
    if (!file)
        std::abort();
    // An empty input skips the write and leaves an empty file.
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);

    PreferencesINI prefs{fw::FolderItem(inputPath())};
    // Load must succeed on any content; a false result counts as a crash.
    if (!prefs.Load())
        std::abort();
    auto const entries = prefs.INI_Data;
    for (auto const& [keyText, value] : entries) {
        // Stored keys have the form section/key, split at the first slash: "UI/Width" gives "UI"
        // and "Width", while text with no slash becomes the section with an empty key.
        std::size_t const slash = keyText.find('/');
        std::string const section = keyText.substr(0, slash);
        std::string const key = slash == std::string::npos ? std::string() : keyText.substr(slash + 1);
        (void)prefs.Get(section, key, false);
        (void)prefs.Get(section, key, PreferencesINI::Color{});
        (void)prefs.Get(section, key, 0.0);
        (void)prefs.Get(section, key, fw::FolderItem());
        (void)prefs.Get(section, key, std::int32_t{0});
        (void)prefs.Get(section, key, 0.0f);
    }
    // Removing the file keeps the temporary folder from keeping the last input after the run.
    std::remove(inputPath().c_str());
    return 0;
}
