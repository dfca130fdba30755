#pragma once
// The application as a benchmark runs it: offscreen unless a platform is chosen, and with its
// data folder (preferences, recent documents) in a temporary folder instead of the user's home.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace bench {

class TemporaryDataFolder {
public:
    TemporaryDataFolder()
    {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        char folder[] = "/tmp/larkspan-bench-XXXXXX";
        if (mkdtemp(folder)) {
            m_path = folder;
            setenv("XDG_DATA_HOME", folder, 1);
        }
    }
    ~TemporaryDataFolder()
    {
        if (!m_path.empty())
            std::filesystem::remove_all(m_path);
    }
    TemporaryDataFolder(TemporaryDataFolder const&) = delete;
    TemporaryDataFolder& operator=(TemporaryDataFolder const&) = delete;

    bool made() const { return !m_path.empty(); }

private:
    std::string m_path;
};

} // namespace bench
