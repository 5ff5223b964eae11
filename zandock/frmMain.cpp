#include "frmMain.h"

#include "Ids.h"
#include "frmAbout.h"
#include "mdlConsole.h"
#include "mdlForm.h"
#include "win/Layout.h"
#include "win/Menu.h"
#include "win/Process.h"
#include "win/Ui.h"

#include <commctrl.h>

#include <algorithm>

namespace {

using win::ControlKind;

constexpr int kWidth = 7590; // twips, outer size
constexpr int kHeight = 4110;
constexpr int kTextLimit = 10000;
constexpr int kCaretWidth = 6; // pixels
constexpr int kCaretHeight = 8;
const char* const kLineEnd = "\r\n";

constexpr win::FontSpec kFonts[] = {{"Tahoma", 8.25}, {"Lucida Console", 8.25}};

// The box is sized to the client area on every resize; the table only creates it.
constexpr win::ControlSpec kLayout[] = {
    {ControlKind::MultiText, ids::tConsole, 0, 0, 0, kWidth, kHeight, nullptr, 0, 0, 1},
};

constexpr win::MenuItem kFileItems[] = {
    {ids::subFileOpen, "&Open Windows Console"}, win::kSeparator, {ids::subFileExit, "&Exit"}};
constexpr win::MenuItem kHelpItems[] = {{ids::about, "&About Zandock"}};
constexpr win::MenuSpec kMenus[] = {{"&File", kFileItems}, {"&Help", kHelpItems}};

} // namespace

bool frmMain::Load() {
    // A program with windows has no console on Windows, but under Wine it shares the one
    // of the program that started it. Zandock looks at its children's consoles by
    // attaching to them, which a process on a console of its own cannot do.
    FreeConsole();
    const RECT bounds = win::CenteredRectTwips(kWidth, kHeight, win::WindowDpi(nullptr));
    const win::WindowClassSpec cls{L"ZandockMain", static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                                   1, CS_DBLCLKS};
    // Fixed single border, no maximise or minimise button.
    if (!CreateWindowAt(cls, "Zandock", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                        0, bounds, nullptr, win::CreateMenuBar<kMenus>())) {
        return false;
    }
    if (!Form_Load()) {
        DestroyWindow(Hwnd());
        return false;
    }
    return true;
}

void frmMain::Show() {
    Window::Show();
    SetFocus(tConsole);
}

bool frmMain::Form_Load() {
    // A second copy ends before anything of it shows.
    if (win::AnotherInstanceRunning("Marrowby.Zandock")) {
        return false;
    }
    // A Unicode box, so that every character of the console's code pages shows.
    win::SetUpControls<kLayout, kFonts, kBindings>(*this, fonts_, win::Charset::Unicode);
    // Past the box's default limit output would be cut off before the 10,000-character
    // rule empties the box.
    SendMessageW(tConsole, EM_SETLIMITTEXT, 0, 0);
    SetWindowSubclass(tConsole, ConsoleProc, 1, reinterpret_cast<DWORD_PTR>(this));
    RECT client{};
    GetClientRect(Hwnd(), &client);
    Form_Resize(client.right, client.bottom);

    for (const char* line : mdlConsole::kBanner) {
        InsertAtCaret(line);
    }

    StdIO.GotData = [this](const std::string& data) { StdIO_GotData(data); };
    StdIO.Error = [this](short number, const std::string& text) { StdIO_Error(number, text); };
    StdIO.Complete = [] {};
    StdIO.CancelSuccess = [] { win::DoEvents(); };
    StdIO.CancelFail = [] { win::DoEvents(); };
    // The box never holds more than this, and a shell session can run for hours.
    StdIO.KeepOutput(kTextLimit);

    mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    return true;
}

void frmMain::Form_Resize(int width, int height) {
    if (tConsole != nullptr) {
        MoveWindow(tConsole, 0, 0, width, height, TRUE);
    }
}

void frmMain::Form_Unload() {
    // While idle this raises 402, which the window shows nothing for.
    StdIO.Cancel();
    if (!StdIO.Ready()) {
        // A run is nested below this handler: end its child and everything it started,
        // then end the program here rather than unwind through a window that is gone.
        StdIO.Abandon();
        ExitProcess(0);
    }
    DestroyWindow(Hwnd());
}

LRESULT frmMain::Form_CtlColorEdit(HDC dc) {
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
}

bool frmMain::tConsole_KeyPressEnter() {
    const std::wstring text = ConsoleText();
    DWORD caret = 0;
    SendMessageW(tConsole, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    const size_t start = mdlConsole::GetLineStart(text, caret);
    const size_t length = mdlConsole::GetLineLength(text, caret) + 1;
    // The line one character longer: on an earlier line it keeps the CR of the line end,
    // so the words of the window do not match there.
    const std::string line = win::Narrow(std::wstring_view(text).substr(start, length), CP_UTF8);
    const std::string command = mdlConsole::CommandFromLine(line);
    if (mdlConsole::IsBlank(command)) {
        return false;
    }
    switch (mdlConsole::OwnWord(command)) {
    case mdlConsole::Word::Cls:
        ClearConsole();
        return false;
    case mdlConsole::Word::Exit:
        Form_Unload();
        return false;
    case mdlConsole::Word::About:
        ClearConsole();
        InsertAtCaret(mdlConsole::AboutText());
        AppendOutput(kLineEnd);
        return false;
    case mdlConsole::Word::Helpme:
        ClearConsole();
        InsertAtCaret(mdlConsole::HelpText());
        return true;
    case mdlConsole::Word::None:
        break;
    }
    if (!StdIO.Ready()) {
        if (StdIO.WriteData(command) == -1) {
            AppendOutput(kLineEnd);
            AppendOutput(std::string(mdlConsole::kWriteFailed) + kLineEnd);
        }
        return true;
    }
    StdIO.CommandLine(command);
    runShowedOutput_ = false;
    const std::string output = StdIO.ExecuteCommand("");
    if (!mdlConsole::IsBlank(output)) {
        AppendOutput(kLineEnd);
    }
    return true;
}

void frmMain::tConsole_KeyDown(WPARAM keyCode) {
    const bool ctrlOnly =
        GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0;
    if (keyCode == 67 && ctrlOnly) {
        StdIO.Cancel();
        AppendOutput(std::string("^C") + kLineEnd);
    }
}

void frmMain::tConsole_Change() {
    if (GetWindowTextLengthW(tConsole) > kTextLimit) {
        ClearConsole();
    }
}

void frmMain::tConsole_GotFocus() {
    CreateCaret(tConsole, nullptr, kCaretWidth, kCaretHeight);
    ShowCaret(tConsole);
}

void frmMain::tConsole_MouseDown() {
    tConsole_GotFocus();
}

void frmMain::tConsole_LostFocus() {
    HideCaret(tConsole);
}

void frmMain::subFileOpen_Click() {
    // command.com is missing on 64-bit Windows; a bare name would also let a program of
    // that name in the current folder run instead.
    mdlForm::ShellOpen(Hwnd(), mdlConsole::WindowsConsolePath());
}

void frmMain::subFileExit_Click() {
    Form_Unload();
}

void frmMain::about_Click() {
    frmAbout::ShowModal(Hwnd(), {"Zandock", "Version: 1.0.0", frmAbout::TopmostWhen::Loaded});
}

void frmMain::StdIO_GotData(const std::string& data) {
    // Reads end wherever the pipe happened to be empty, often inside a line; only the
    // run's first output needs a line of its own (the typed command has no line end yet).
    if (!runShowedOutput_) {
        runShowedOutput_ = true;
        AppendOutput(kLineEnd + data);
        return;
    }
    AppendOutput(data);
}

void frmMain::StdIO_Error(short Number, const std::string&) {
    if (Number == 406) {
        AppendOutput(std::string(kLineEnd) + mdlConsole::kNotRecognized + kLineEnd);
    }
}

void frmMain::AppendOutput(const std::string& text) {
    const int end = GetWindowTextLengthW(tConsole);
    SendMessageW(tConsole, EM_SETSEL, end, end);
    InsertAtCaret(text);
    SendMessageW(tConsole, EM_SCROLLCARET, 0, 0);
}

void frmMain::InsertAtCaret(const std::string& text) {
    std::wstring wide = win::Widen(text, CP_UTF8);
    // The box takes text up to a NUL; a console shows a NUL as a blank.
    std::replace(wide.begin(), wide.end(), L'\0', L' ');
    SendMessageW(tConsole, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
}

void frmMain::ClearConsole() {
    SetWindowTextW(tConsole, L"");
}

std::wstring frmMain::ConsoleText() const {
    const int length = GetWindowTextLengthW(tConsole);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(tConsole, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

LRESULT CALLBACK frmMain::ConsoleProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                      DWORD_PTR self) {
    auto* form = reinterpret_cast<frmMain*>(self);
    switch (msg) {
    case WM_GETDLGCODE:
        // Every key is the box's own. Answering here also keeps the box out of dialog
        // mode, in which Escape would close the window.
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
    case WM_CHAR:
        if (wp == VK_RETURN && !form->tConsole_KeyPressEnter()) {
            return 0;
        }
        break;
    case WM_KEYDOWN:
        form->tConsole_KeyDown(wp);
        break;
    case WM_SETFOCUS: {
        const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
        form->tConsole_GotFocus();
        return result;
    }
    case WM_KILLFOCUS:
        form->tConsole_LostFocus();
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
        form->tConsole_MouseDown();
        return result;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, ConsoleProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (win::Dispatch<kRoutes>(*this, msg, wp, lp)) {
        return 0;
    }
    switch (msg) {
    case WM_SIZE:
        Form_Resize(LOWORD(lp), HIWORD(lp));
        return 0;
    case WM_CTLCOLOREDIT:
        return Form_CtlColorEdit(reinterpret_cast<HDC>(wp));
    case WM_ACTIVATE:
        // Back to the box whenever the window is activated again (Alt+Tab, a click on the
        // caption, a closed About), so typing goes on where it was.
        if (LOWORD(wp) != WA_INACTIVE && HIWORD(wp) == 0 && tConsole != nullptr) {
            SetFocus(tConsole);
            return 0;
        }
        return Default(msg, wp, lp);
    case WM_CLOSE:
        Form_Unload();
        return 0;
    case WM_DESTROY:
        tConsole = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        return Default(msg, wp, lp);
    }
}
