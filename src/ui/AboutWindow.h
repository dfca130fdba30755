#pragma once
#include "framework/ui/Canvas.h"
#include "framework/ui/Label.h"
#include "framework/ui/Window.h"
#include <string>

// The About box: the application's icon, name, version with release stage and build date,
// the maker's notice and a link to the maker's web site.
class AboutWindow final : public fw::Window {
public:
    AboutWindow();
    ~AboutWindow() override;

    fw::Canvas AppIcon;
    fw::Label AppTitleLabel;
    fw::Label AppVersionLabel;
    fw::Label AppCopyrightLabel;
    fw::Label URLLabel;

    void URLLabel_MouseUp(int x, int y);
    bool URLLabel_MouseDown(int x, int y);
    void URLLabel_MouseEnter();
    void URLLabel_MouseExit();

    void Event_Open();

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
};

// The open About window, or a new one (not yet shown) when none is open.
AboutWindow& AboutWindowInstance();
// Destroys every About window made so far.
void ReleaseAboutWindowInstance();

// "Version 1.2 Beta (date)": the stage word follows the numbers for stages 0 to 2 only.
std::string AboutVersionText(int majorVersion, int minorVersion, int stageCode, std::string const& buildDate);
// The build date in the platform's short date form.
std::string BuildDateText();
