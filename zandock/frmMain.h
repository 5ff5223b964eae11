// Zandock's window: one text box that is the whole screen, behind the console bridge.
#pragma once

#include "clsConsole.h"
#include "win/Handles.h"
#include "win/Window.h"

#include <string>

class frmMain : public win::Window {
public:
    // Loads the window; false when another copy already runs (or the window failed).
    bool Load();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    static LRESULT CALLBACK ConsoleProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                        DWORD_PTR self);

    void Form_Load();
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

    void StdIO_GotData(const std::string& data);
    void StdIO_Error(short Number, const std::string& Description);

    void AppendOutput(const std::string& text);
    void InsertAtCaret(const std::string& text);
    void ClearConsole();
    std::wstring ConsoleText() const;

    HWND tConsole = nullptr;
    clsConsole StdIO;
    bool runShowedOutput_ = false;
    win::UniqueFont formFont_;
    win::UniqueFont consoleFont_;
};
