/*
 * Shows the About window and builds the support mail link and support page address from App's
 * constants, handing either to fw::showUrl to open.
 */
#include "app/App.h"
#include "framework/ui/Services.h"
#include "ui/AboutWindow.h"

void App::ShowAboutScreen()
{
    AboutWindowInstance().show();
}

std::string App::EmailSupportURL()
{
    return std::string("mailto:") + SupportMailAddress + "?subject=Larkspan" + "%20Mac" + "%20Help";
}

std::string App::SupportURL()
{
    return std::string(MakerWebSite) + "/support/?app=larkspan1" + "&os=mac";
}

void App::OpenEmailSupportURL()
{
    fw::showUrl(EmailSupportURL());
}

void App::OpenSupportURL()
{
    fw::showUrl(SupportURL());
}
