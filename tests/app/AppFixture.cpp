/*
 * Starts the application the way a launch does and shuts it down afterwards. It reads and writes
 * the preferences file in a data folder under the test's home. UrlCatcher takes over URL opening
 * for a test.
 */
#include "AppFixture.h"
#include "app/StartUp.h"
#include <QApplication>
#include <QDesktopServices>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

AppTest::~AppTest()
{
    // TearDown clears started, so this shutdown runs only when TearDown did not.
    if (started)
        ShutDown();
}

void AppTest::TearDown()
{
    if (started)
        ShutDown();
    started = false;
}

std::string AppTest::DataFolder() const
{
    return home.dataHome() + "/tollerwick/Larkspan";
}

void AppTest::StorePreferences(std::string const& text) const
{
    std::filesystem::create_directories(DataFolder());
    std::ofstream(DataFolder() + "/prefs.ini", std::ios::binary) << text;
}

void AppTest::Start()
{
    InitApplication();
    // Set before the opening steps, so teardown still shuts down when a later step fails.
    started = true;
    app().Event_Open();
    OpenDefaultWindow();
    QApplication::processEvents();
}

void AppTest::StartActive()
{
    Start();
    QWidget* top = Widget();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
}

std::optional<std::string> AppTest::PreferenceFile() const
{
    std::ifstream in(DataFolder() + "/prefs.ini", std::ios::binary);
    // Returns nullopt for a missing file, which keeps it apart from an empty one.
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

QWidget* AppTest::Widget() const
{
    return window().widget();
}

UrlCatcher::UrlCatcher()
{
    // While registered, QDesktopServices::openUrl for these schemes calls open on this object; the
    // destructor removes the handlers.
    for (char const* scheme : {"mailto", "http", "https"})
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlCatcher::~UrlCatcher()
{
    for (char const* scheme : {"mailto", "http", "https"})
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlCatcher::open(QUrl const& url)
{
    urls.push_back(url.toString(QUrl::FullyEncoded).toStdString());
}
