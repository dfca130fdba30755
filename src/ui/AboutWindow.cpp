/*
 * Builds the About window and keeps one open at a time: AboutWindowInstance returns the open
 * window or makes a new one, whose constructor registers itself in g_aboutWindow before laying
 * out, adding its controls and opening. The windows are owned by a heap vector and live until
 * ReleaseAboutWindowInstance. The labels hold placeholder text until Event_Open fills in the
 * application's name and a version line built from its version numbers, stage code and build date.
 * Pressing the link label opens the maker's web site, and the cursor turns to a pointing finger
 * over it.
 */
#include "ui/AboutWindow.h"
#include "app/App.h"
#include "framework/text/Convert.h"
#include "framework/ui/Services.h"
#include "ui/MainWindow.h"
#include "ui/Pictures.h"
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Set by each window's constructor and cleared by its destructor; it can still name a closed
// window until AboutWindowInstance next runs.
AboutWindow* g_aboutWindow = nullptr;

// Only ReleaseAboutWindowInstance destroys them: at exit Qt may already be gone.
std::vector<std::unique_ptr<AboutWindow>>& AboutWindows()
{
    static auto* windows = new std::vector<std::unique_ptr<AboutWindow>>;
    return *windows;
}

constexpr char const* Notice = "Copyright \u00A9 2016-2017 Tollerwick.\nAll rights reserved.";

// Spans the window's full 284-pixel width with centred, single-line black text.
void PlaceLabel(fw::Label& label, int top, int height, double textSize, bool bold)
{
    label.setGeometry(0, top, 284, height);
    label.setLocks(true, true, false, false);
    label.setTextSize(textSize);
    label.setBold(bold);
    label.setAlignment(fw::Align::Center);
    label.setTextColor({0, 0, 0});
    label.setMultiline(false);
}

} // namespace

AboutWindow& AboutWindowInstance()
{
    // A window that exists and is still open is reused.
    if (g_aboutWindow && !g_aboutWindow->closed())
        return *g_aboutWindow;
    // A closed About window is never on the call stack here, so it can go.
    std::erase_if(AboutWindows(), [](std::unique_ptr<AboutWindow> const& window) { return window->closed(); });
    // The new window's constructor sets g_aboutWindow, which is why it can be returned right after
    // the push.
    AboutWindows().push_back(std::make_unique<AboutWindow>());
    return *g_aboutWindow;
}

void ReleaseAboutWindowInstance()
{
    // The list is moved out and emptied before any window is destroyed, so a destructor that
    // reaches AboutWindows sees an empty list rather than one being cleared.
    std::vector<std::unique_ptr<AboutWindow>> windows = std::move(AboutWindows());
    AboutWindows().clear();
    windows.clear();
    g_aboutWindow = nullptr;
}

std::string AboutVersionText(int majorVersion, int minorVersion, int stageCode, std::string const& buildDate)
{
    std::string text = "Version " + fw::strInt32(majorVersion) + "." + fw::strInt32(minorVersion);
    // Codes other than 0, 1 and 2 add no stage word: (1, 2, 3, "d") gives "Version 1.2 (d)".
    switch (stageCode) {
    case 0:
        text += " Development";
        break;
    case 1:
        text += " Alpha";
        break;
    case 2:
        text += " Beta";
        break;
    default:
        break;
    }
    return text + " (" + buildDate + ")";
}

std::string BuildDateText()
{
    // 2017-02-25 16:24:57, fixed when this version was built.
    std::tm build {};
    // tm_year counts years since 1900 and tm_mon counts from 0, so 1 is February.
    build.tm_year = 2017 - 1900;
    build.tm_mon = 1;
    build.tm_mday = 25;
    build.tm_hour = 16;
    build.tm_min = 24;
    build.tm_sec = 57;
    // -1 lets the library work out daylight saving itself.
    build.tm_isdst = -1;
    char text[64];
    // %x is the locale's date form; strftime returns 0 when the text would not fit the 64 bytes,
    // which gives an empty string.
    std::size_t const length = std::strftime(text, sizeof text, "%x", &build);
    return std::string(text, length);
}

AboutWindow::AboutWindow()
{
    // Registered first, because AboutWindowInstance returns g_aboutWindow as soon as this
    // constructor ends.
    g_aboutWindow = this;
    Layout();
    // Layout installs the onOpen handler and the labels exist before open is called, so Event_Open
    // can fill them whenever the window opens.
    CreateControls();
    open();
}

AboutWindow::~AboutWindow()
{
    // The pointer is cleared only while it still names this window, so destroying an older window
    // leaves a newer one registered.
    if (g_aboutWindow == this)
        g_aboutWindow = nullptr;
}

void AboutWindow::Layout()
{
    setWidth(284);
    setHeight(201);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setTitle("");
    setCloseButton(true);
    setMaximizeButton(false);
    setMinimizeButton(false);
    setResizable(false);
    setVisible(false);
    setBackColor({0xFF, 0xFF, 0xFF});
    // Over the main window when one is shown, else where the system puts it.
    for (fw::Window* window : fw::Window::allWindows()) {
        // Centred across the first visible, open main window and a third of the way down its spare
        // height: a 640 by 480 main window at (100, 100) puts this one at (278, 193).
        if (dynamic_cast<MainWindow*>(window) && window->visible() && !window->closed()) {
            setLeft(window->left() + (window->width() - width()) / 2);
            setTop(window->top() + (window->height() - height()) / 3);
            break;
        }
    }
    onOpen = [this] { Event_Open(); };
}

void AboutWindow::CreateControls()
{
    _CreateControls0();
}

void AboutWindow::_CreateControls0()
{
    AppIcon.setBackdrop(AppIconImage());
    AppIcon.setGeometry(110, 11, 64, 64);
    AppIcon.setLocks(true, true, false, false);
    addControl(AppIcon, "AppIcon");

    PlaceLabel(AppTitleLabel, 83, 20, 14, true);
    addControl(AppTitleLabel, "AppTitleLabel");
    AppTitleLabel.setText("Application Name");

    PlaceLabel(AppVersionLabel, 108, 18, 10, false);
    addControl(AppVersionLabel, "AppVersionLabel");
    AppVersionLabel.setText("Version 0.0 (Build Date)");

    PlaceLabel(AppCopyrightLabel, 131, 29, 10, false);
    AppCopyrightLabel.setMultiline(true);
    addControl(AppCopyrightLabel, "AppCopyrightLabel");
    AppCopyrightLabel.setText(Notice);

    PlaceLabel(URLLabel, 161, 20, 10, false);
    URLLabel.setTextColor({0, 0, 0xFF});
    addControl(URLLabel, "URLLabel");
    URLLabel.setText(App::MakerWebSite);

    // Only the press acts; the release is wired to an empty handler.
    URLLabel.onMouseUp = [this](int x, int y) { URLLabel_MouseUp(x, y); };
    URLLabel.onMouseDown = [this](int x, int y) { return URLLabel_MouseDown(x, y); };
    URLLabel.onMouseEnter = [this] { URLLabel_MouseEnter(); };
    URLLabel.onMouseExit = [this] { URLLabel_MouseExit(); };
}

void AboutWindow::URLLabel_MouseUp(int, int) {}

bool AboutWindow::URLLabel_MouseDown(int, int)
{
    fw::showUrl(App::MakerWebSite);
    return false;
}

void AboutWindow::URLLabel_MouseEnter()
{
    URLLabel.setMouseCursor(fw::Cursor::FingerPointer);
}

void AboutWindow::URLLabel_MouseExit()
{
    URLLabel.setMouseCursor(fw::Cursor::Arrow);
}

void AboutWindow::Event_Open()
{
    // Name and version come from the App at open time and replace the placeholder texts set in
    // _CreateControls0.
    App& app = AppInstance();
    AppTitleLabel.setText(app.AppName);
    AppVersionLabel.setText(
        AboutVersionText(app.majorVersion(), app.minorVersion(), app.stageCode(), BuildDateText()));
}
