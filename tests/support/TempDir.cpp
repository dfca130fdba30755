/*
 * Gives tests file helpers, a temporary folder that removes itself, and a scoped override of two
 * XDG variables. ScopedXdgHome owns a TempDir, which exists before its constructor body runs, so
 * the data and Desktop folders are created inside it before the variables point at them. Its
 * destructor restores the variables before that TempDir member is destroyed.
 */
#include "support/TempDir.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {

std::string contentOf(std::string const& path)
{
    // The file is read in binary mode, so bytes come back untranslated.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::set<std::string> namesIn(std::string const& folder)
{
    std::set<std::string> names;
    // The listing is not recursive, and a folder that does not exist throws filesystem_error.
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TempDir::TempDir()
{
    auto base = std::filesystem::temp_directory_path() / "larkspan-test-XXXXXX";
    std::string pattern = base.string();
    // mkdtemp rewrites the trailing XXXXXX in place, which is why a writable copy of the pattern
    // is passed.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ScopedXdgHome::ScopedXdgHome()
{
    // Whether the variable was set is kept apart from its value, so the destructor can unset it
    // rather than set it empty.
    if (char const* v = std::getenv("XDG_DATA_HOME")) {
        m_hadData = true;
        m_oldData = v;
    }
    if (char const* v = std::getenv("XDG_DESKTOP_DIR")) {
        m_hadDesktop = true;
        m_oldDesktop = v;
    }
    // The folders exist before the variables name them.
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
