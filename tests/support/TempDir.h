#pragma once
#include <set>
#include <string>

namespace test {

// The whole content of a file; empty when it cannot be read.
std::string contentOf(std::string const& path);
// The names of the entries in a folder.
std::set<std::string> namesIn(std::string const& folder);

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::string const& path() const { return m_path; }
    std::string file(std::string const& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Points XDG_DATA_HOME and XDG_DESKTOP_DIR at folders inside a TempDir for the life of
// the object, so tests never touch the user's real files.
class ScopedXdgHome {
public:
    ScopedXdgHome();
    ~ScopedXdgHome();
    std::string dataHome() const { return m_dir.file("data"); }
    std::string desktop() const { return m_dir.file("Desktop"); }

private:
    TempDir m_dir;
    std::string m_oldData, m_oldDesktop;
    bool m_hadData = false, m_hadDesktop = false;
};

} // namespace test
