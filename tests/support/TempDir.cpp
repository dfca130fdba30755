#include "support/TempDir.h"
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace test {

TempDir::TempDir()
{
    auto base = std::filesystem::temp_directory_path() / "larkspan-test-XXXXXX";
    std::string pattern = base.string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ScopedXdgHome::ScopedXdgHome()
{
    if (char const* v = std::getenv("XDG_DATA_HOME")) {
        m_hadData = true;
        m_oldData = v;
    }
    if (char const* v = std::getenv("XDG_DESKTOP_DIR")) {
        m_hadDesktop = true;
        m_oldDesktop = v;
    }
    std::filesystem::create_directories(dataHome());
    std::filesystem::create_directories(desktop());
    setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    setenv("XDG_DESKTOP_DIR", desktop().c_str(), 1);
}

ScopedXdgHome::~ScopedXdgHome()
{
    if (m_hadData)
        setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (m_hadDesktop)
        setenv("XDG_DESKTOP_DIR", m_oldDesktop.c_str(), 1);
    else
        unsetenv("XDG_DESKTOP_DIR");
}

} // namespace test
