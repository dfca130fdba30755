/*
 * Checks the main toolbar against a table of expected buttons, and how its pictures are loaded and
 * kept. The Buttons table lists each button's name, style, caption and small and double-size
 * picture accessors in toolbar order, so the tests index it by the toolbar's item index. A freshly
 * built MainToolbar shows the small pictures, while the window's own toolbar shows the double-size
 * ones. ToolbarClicks sends real mouse clicks to the Qt widget made for each button's action,
 * after StartActive has brought the window up.
 */
#include "AppFixture.h"
#include "document/Task.h"
#include "framework/ui/Picture.h"
#include "ui/MainToolbar.h"
#include "ui/Pictures.h"
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QWidget>
#include <filesystem>

using Style = fw::ToolButton::Style;

namespace {

struct ButtonSpec {
    char const* name;
    Style style;
    char const* caption;
    // Accessors returning a shared picture; null for the spacers, which have no picture, so the
    // tests expect a null icon for them.
    std::shared_ptr<fw::Picture> (*icon)();
    std::shared_ptr<fw::Picture> (*icon2x)();
};

std::vector<ButtonSpec> const Buttons = {
    {"ToolAddItem", Style::Push, "Add", CirclePlusImage, CirclePlus2xImage},
    {"ToolDeleteItem", Style::Push, "Delete", CircleMinusImage, CircleMinus2xImage},
    {"ToolItem4", Style::FlexibleSpace, "Untitled", nullptr, nullptr},
    {"ToolUp", Style::Push, "Up", CircleNorthImage, CircleNorth2xImage},
    {"ToolDown", Style::Push, "Down", CircleSouthImage, CircleSouth2xImage},
    {"ToolLeft", Style::Push, "Left", CircleWestImage, CircleWest2xImage},
    {"ToolRight", Style::Push, "Right", CircleEastImage, CircleEast2xImage},
    {"ToolItem5", Style::FixedSpace, "Untitled", nullptr, nullptr},
    {"ToolNotes", Style::Toggle, "Notes", InfoImage, Info2xImage},
};

} // namespace

TEST_F(AppTest, ANewToolbarHasItsButtonsInOrderWithTheSmallPictures)
{
    Start();
    MainToolbar bar;
    ASSERT_EQ(bar.count(), static_cast<int>(Buttons.size()));
    for (int i = 0; i < bar.count(); ++i) {
        ButtonSpec const& spec = Buttons[static_cast<std::size_t>(i)];
        fw::ToolButton* button = bar.item(i);
        EXPECT_EQ(button->name(), spec.name);
        EXPECT_EQ(button->style(), spec.style) << spec.name;
        EXPECT_EQ(button->caption(), spec.caption) << spec.name;
        EXPECT_TRUE(button->enabled()) << spec.name;
        EXPECT_EQ(button->helpTag(), "") << spec.name;
        // Comparing pointers works because an accessor hands back the same kept picture on every
        // call, as the third test checks.
        EXPECT_EQ(button->icon(), spec.icon ? spec.icon() : nullptr) << spec.name;
        // Guards against the picture failing to load, where both sides would be null and the check
        // above would still pass.
        if (spec.icon) {
            EXPECT_NE(button->icon(), nullptr) << spec.name;
        }
    }
    EXPECT_TRUE(bar.ToolNotes->pushed());
    // ToolNotes is the ninth entry of Buttons, so the named member and item(8) must be one object.
    EXPECT_EQ(bar.ToolNotes.get(), bar.item(8));
}

TEST_F(AppTest, TheOpenToolbarShowsTheLargePictures)
{
    Start();
    MainToolbar& bar = window().MainToolbarHandler;
    for (int i = 0; i < bar.count(); ++i) {
        ButtonSpec const& spec = Buttons[static_cast<std::size_t>(i)];
        EXPECT_EQ(bar.item(i)->icon(), spec.icon2x ? spec.icon2x() : nullptr) << spec.name;
        if (spec.icon2x) {
            ASSERT_NE(bar.item(i)->icon(), nullptr) << spec.name;
            // Each double-size picture is exactly twice the width of its small one.
            EXPECT_EQ(bar.item(i)->icon()->width(), 2 * spec.icon()->width()) << spec.name;
        }
    }
}

TEST_F(AppTest, APictureIsKeptOnceLoadedAndLookedForAgainWhenMissing)
{
    Start();
    std::shared_ptr<fw::Picture> const plus = CirclePlusImage();
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(CirclePlusImage(), plus);

    test::TempDir empty;
    std::string const original = fw::resourcesFolder();
    fw::setResourcesFolder(empty.path());
    ReleasePictures();
    EXPECT_EQ(Info2xImage(), nullptr);
    std::filesystem::copy_file(original + "/42-info@2x.png", empty.file("42-info@2x.png"));
    // A missing picture is not remembered as missing: once the file is in the folder, the same
    // accessor loads it, and later calls return that loaded picture.
    std::shared_ptr<fw::Picture> const info = Info2xImage();
    fw::setResourcesFolder("");
    EXPECT_NE(info, nullptr);
    EXPECT_EQ(Info2xImage(), info);
}

class ToolbarClicks : public AppTest {
protected:
    void SetUp() override
    {
        StartActive();
        if (HasFatalFailure())
            return;
    }
    void Click(fw::ToolButton& button)
    {
        // Clicks the widget the Qt toolbar made for the button's action, so the click takes the
        // same path as a user's; an ASSERT here ends only this helper, not the calling test.
        QWidget* target = window().MainToolbarHandler.widget()->widgetForAction(button.action());
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton);
    }
};

TEST_F(ToolbarClicks, NotesButtonTogglesTheNotesAndFollowsThem)
{
    MainToolbar& bar = window().MainToolbarHandler;
    for (bool shown : {true, false, true}) {
        // The first click shows the notes, so they start hidden; each click flips both the area
        // and the button's pushed state.
        Click(*bar.ToolNotes);
        EXPECT_EQ(window().NotesArea.visible(), shown);
        EXPECT_EQ(bar.ToolNotes->pushed(), shown);
    }
}

TEST_F(ToolbarClicks, LeftOutdentsAndRightIndents)
{
    fw::Listbox& list = window().Listbox1;
    for (char const* name : {"Design", "Build"}) {
        auto task = std::make_shared<Task>();
        task->TaskName = name;
        list.addRow();
        list.setRowTag(list.lastIndex(), task);
        app().RefreshRowDisplay(list.lastIndex());
    }
    list.setListIndex(1);
    // Reads the second task's depth through its row tag, which holds the Task set above.
    auto depth = [&] { return static_cast<Task*>(list.rowTag(1).get())->Depth; };
    MainToolbar& bar = window().MainToolbarHandler;
    Click(*bar.ToolRight);
    EXPECT_EQ(depth(), 1);
    Click(*bar.ToolLeft);
    EXPECT_EQ(depth(), 0);
    Click(*bar.ToolAddItem);
    EXPECT_EQ(list.listCount(), 3);
}
