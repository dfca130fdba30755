/*
 * Tests the About window and the Help commands. It checks that the version text names the release
 * stage, that the build date text holds the expected parts, and what the window shows when opened
 * from the menu. It also checks that reopening reuses one window and brings it forward, that the
 * link label changes the cursor and opens its address, and that the Help items open their
 * addresses. URL tests install UrlCatcher so opened addresses are recorded instead of passed to
 * the system.
 */
#include "AppFixture.h"
#include "app/MenuBarMain.h"
#include "ui/AboutWindow.h"
#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QWidget>

namespace {

struct StageCase {
    int stage;
    char const* expected;
};

// Lets GoogleTest name a failing parameter by its stage instead of printing its raw bytes.
void PrintTo(StageCase const& c, std::ostream* os) { *os << "stage " << c.stage; }

int AboutWindowCount()
{
    // Closed windows can still appear in the list, so only open ones count; this tells a reused
    // window from a second one.
    int count = 0;
    for (fw::Window* w : fw::Window::allWindows())
        count += dynamic_cast<AboutWindow*>(w) != nullptr && !w->closed();
    return count;
}

} // namespace

class VersionText : public ::testing::TestWithParam<StageCase> {};

TEST_P(VersionText, NamesTheStageBeforeTheDate)
{
    EXPECT_EQ(AboutVersionText(1, 2, GetParam().stage, "2/25/17"), GetParam().expected);
}

// Stages 0 to 2 add a stage word. Stage 3 and the out-of-range values 4 and -1 all give the plain
// version.
INSTANTIATE_TEST_SUITE_P(About, VersionText,
                         ::testing::Values(StageCase{0, "Version 1.2 Development (2/25/17)"},
                                           StageCase{1, "Version 1.2 Alpha (2/25/17)"},
                                           StageCase{2, "Version 1.2 Beta (2/25/17)"},
                                           StageCase{3, "Version 1.2 (2/25/17)"},
                                           StageCase{4, "Version 1.2 (2/25/17)"},
                                           StageCase{-1, "Version 1.2 (2/25/17)"}));

// Only substrings are checked, so the date's order and separators may change without failing this
// test.
TEST(About, TheBuildDateIsThe25thOfFebruary2017)
{
    std::string const date = BuildDateText();
    EXPECT_NE(date.find("25"), std::string::npos) << date;
    EXPECT_NE(date.find("17"), std::string::npos) << date;
}

TEST_F(AppTest, AboutComposesItsTextsAndExistsOnce)
{
    Start();
    MenuBarMainInstance().lookup("HelpAbout")->trigger();
    AboutWindow& about = AboutWindowInstance();
    EXPECT_TRUE(about.visible());
    EXPECT_EQ(about.width(), 284);
    EXPECT_EQ(about.height(), 201);
    EXPECT_EQ(about.AppTitleLabel.text(), "Larkspan");
    EXPECT_EQ(about.AppVersionLabel.text(),
              AboutVersionText(app().majorVersion(), app().minorVersion(), app().stageCode(), BuildDateText()));
    EXPECT_EQ(about.AppVersionLabel.text().rfind("Version ", 0), 0u);
    EXPECT_NE(about.AppCopyrightLabel.text().find("2016-2017"), std::string::npos);
    EXPECT_NE(about.AppCopyrightLabel.text().find('\n'), std::string::npos);
    EXPECT_EQ(about.URLLabel.text(), App::MakerWebSite);
    EXPECT_EQ(about.AppIcon.left(), 110);

    // Asking again while the window is open must return the same object, not construct another.
    app().ShowAboutScreen();
    EXPECT_EQ(&AboutWindowInstance(), &about);
    EXPECT_EQ(AboutWindowCount(), 1);

    // After a close, showing again must still leave exactly one open About window, and it must be
    // visible.
    ASSERT_TRUE(about.close());
    app().ShowAboutScreen();
    EXPECT_EQ(AboutWindowCount(), 1);
    EXPECT_TRUE(AboutWindowInstance().visible());
}

TEST_F(AppTest, AboutAgainBringsTheOpenAboutWindowToTheFront)
{
    Start();
    app().ShowAboutScreen();
    QWidget* about = AboutWindowInstance().widget();
    // The About window must be active before the main window is activated, so the later wait
    // proves the menu command brought it back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    window().activate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Widget()));

    MenuBarMainInstance().lookup("HelpAbout")->trigger();
    EXPECT_TRUE(QTest::qWaitForWindowActive(about));
    EXPECT_EQ(AboutWindowCount(), 1);
}

TEST_F(AppTest, TheLinkLabelPointsAndOpensTheMakersSite)
{
    Start();
    UrlCatcher catcher;
    app().ShowAboutScreen();
    QWidget* link = AboutWindowInstance().URLLabel.widget();
    // The event is sent straight to the label, so the cursor change is tested without moving a
    // real mouse.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(link, &enter);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_EQ(link->cursor().shape(), Qt::ArrowCursor);

    QTest::mouseClick(link, Qt::LeftButton);
    // The catcher records the fully encoded form, so the address must already be in that form to
    // compare equal.
    EXPECT_EQ(catcher.urls, std::vector<std::string> {App::MakerWebSite});
}

TEST_F(AppTest, TheHelpCommandsOpenTheMailAndTheSupportPage)
{
    Start();
    UrlCatcher catcher;
    MenuBarMainInstance().lookup("HelpEmailSupport")->trigger();
    MenuBarMainInstance().lookup("HelpSupportSite")->trigger();
    EXPECT_EQ(catcher.urls, (std::vector<std::string> {"mailto:support@larkspan.example?subject=Larkspan%20Mac%20Help",
                                                       "https://www.larkspan.example/support/?app=larkspan1&os=mac"}));
}
