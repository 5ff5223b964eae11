// The About window: the program's picture, its name in bold, its version, and OK.
#pragma once

#include "win/Form.h"
#include "win/Handles.h"
#include "win/Routes.h"
#include "win/Window.h"

#include <string>

class frmAbout : public win::Window {
public:
    enum class TopmostWhen { Loaded, Activated };

    struct Info {
        std::string productName;  // "Orvell"
        std::string versionLabel; // "Version: 1.0"
        TopmostWhen topmost = TopmostWhen::Loaded;
    };

    // "Version: " + major + "." + minor of the running program's version resource.
    static std::string VersionLabelFromResource();

    // Shows the window modally, owned by `owner`; returns when OK closed it.
    static void ShowModal(HWND owner, const Info& info);

    // Control ids, for the window's own use and for tests driving it from outside.
    enum Id { picLogo = 101, lblProduct = 102, lblVersion = 103, cmdOK = IDOK };

private:
    explicit frmAbout(const Info& info) : info_(info) {}
    bool Create(HWND owner);

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void Form_Load();
    void Form_Activate();
    void cmdOK_Click();
    LRESULT Form_CtlColor(HDC dc);

    // Escape closes it too, as OK does.
    static constexpr win::Route<frmAbout> kRoutes[] = {
        {cmdOK, BN_CLICKED, &frmAbout::cmdOK_Click},
        {IDCANCEL, BN_CLICKED, &frmAbout::cmdOK_Click},
    };

    Info info_;
    // The controls; their plain names are the ids above.
    HWND picLogo_ = nullptr;
    HWND lblProduct_ = nullptr;
    HWND lblVersion_ = nullptr;
    HWND cmdOK_ = nullptr;
    win::Fonts fonts_;
    win::UniqueIcon picture_;

    static constexpr win::Binding<frmAbout> kBindings[] = {
        {picLogo, &frmAbout::picLogo_},
        {lblProduct, &frmAbout::lblProduct_},
        {lblVersion, &frmAbout::lblVersion_},
        {cmdOK, &frmAbout::cmdOK_},
    };
};
