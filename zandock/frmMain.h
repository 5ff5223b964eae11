// Zandock's window: one text box that is the whole screen, behind the console bridge.
#pragma once

#include "Ids.h"
#include "clsConsole.h"
#include "win/Form.h"
#include "win/Routes.h"
#include "win/Window.h"

#include <string>

class frmMain : public win::Window {
public:
    // Creates the window hidden and runs its Load event; false when another copy already runs
    // (or the window could not be made).
    bool Load();
    // Shows the window with the focus in the box.
    void Show();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    static LRESULT CALLBACK ConsoleProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                        DWORD_PTR self);

    bool Form_Load();
    void Form_Resize(int width, int height);
    void Form_Unload();
    LRESULT Form_CtlColorEdit(HDC dc);

    // Returns true when the Enter key goes on to the box.
    bool tConsole_KeyPressEnter();
    void tConsole_KeyDown(WPARAM keyCode);
    void tConsole_Change();
    void tConsole_GotFocus();
    void tConsole_MouseDown();
    void tConsole_LostFocus();

    void subFileOpen_Click();
    void subFileExit_Click();
    void about_Click();

    // What the box and each menu item run.
    static constexpr win::Route<frmMain> kRoutes[] = {
        {ids::tConsole, EN_CHANGE, &frmMain::tConsole_Change},
        {ids::subFileOpen, BN_CLICKED, &frmMain::subFileOpen_Click},
        {ids::subFileExit, BN_CLICKED, &frmMain::subFileExit_Click},
        {ids::about, BN_CLICKED, &frmMain::about_Click},
    };

    void StdIO_GotData(const std::string& data);
    void StdIO_Error(short Number, const std::string& Description);

    void AppendOutput(const std::string& text);
    void InsertAtCaret(const std::string& text);
    void ClearConsole();
    std::wstring ConsoleText() const;

    HWND tConsole = nullptr;
    clsConsole StdIO;
    bool runShowedOutput_ = false;
    win::Fonts fonts_;

    static constexpr win::Binding<frmMain> kBindings[] = {{ids::tConsole, &frmMain::tConsole}};
};
