#pragma once
#include "app/App.h"
#include "support/TempDir.h"
#include "ui/MainWindow.h"
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// Takes the place of the desktop's mail program and web browser while it lives: every
// address the program hands over is kept in `urls`.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    UrlCatcher();
    ~UrlCatcher() override;
    std::vector<std::string> urls;

public slots:
    void open(QUrl const& url);
};

// Builds the application the way the program starts (file types, application object, menu
// bar and handlers, the Open event, the main window) in a temporary data folder, and takes
// it all down again after each test.
class AppTest : public ::testing::Test {
protected:
    ~AppTest() override;
    void TearDown() override;

    // Writes the preference file that the next Start() finds.
    void StorePreferences(std::string const& text) const;
    // Runs the start-up; the main window is open afterwards.
    void Start();
    // Start(), then makes the main window the active window, as keyboard tests need.
    void StartActive();
    // The preference file's content, or nothing when there is none.
    std::optional<std::string> PreferenceFile() const;
    std::string DataFolder() const;

    App& app() const { return AppInstance(); }
    MainWindow& window() const { return MainWindowInstance(); }
    QWidget* Widget() const;

    test::ScopedXdgHome home;
    bool started = false;
};
