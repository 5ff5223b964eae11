// Kestrin's window under Wine, driven from outside as a user would; its text rules called
// directly beside it.
#include "Ids.h"
#include "Processes.h"
#include "SkinButton.h"
#include "TestFiles.h"
#include "UiDriver.h"
#include "mdlRules.h"
#include "win/Process.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testfiles::Bytes;
using testfiles::kSig;
using testfiles::Read;
using testfiles::Write;

namespace {

constexpr char kTitle[] = ".:: Kestrin Ver 1.5.19 ::.";

const std::string kWord = Bytes(100000, true, {{30000, kSig}, {40000, "Microsoft Word"}});
const std::string kExcel = Bytes(60000, true, {{20000, kSig}, {21000, "Microsoft Excel"}});
const std::string kBare = Bytes(20000, false, {{0, kSig}, {9999, kSig}, {500, "Microsoft Word"}});

fs::path Scratch(const wchar_t* name) {
    return ui::FreshFolder(name);
}

// Kestrin's window is Unicode: its texts are read and set wide.
using ui::SetWideText;
using ui::WideText;

// Moves the real cursor and waits until the system reports it there (the move reaches the
// program, but not always at once).
bool MoveCursorTo(int x, int y) {
    return ui::WaitFor([&] {
        POINT at{};
        GetCursorPos(&at);
        if (at.x == x && at.y == y) {
            return true;
        }
        SetCursorPos(x, y);
        return false;
    });
}

POINT CentreOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A real double click with the mouse: the system itself turns the second press into a
// double click, for windows whose class asks for them.
void DoubleClickWithMouse(HWND target) {
    const POINT centre = CentreOf(target);
    ASSERT_TRUE(MoveCursorTo(centre.x, centre.y));
    INPUT inputs[4] = {};
    const DWORD flags[4] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN,
                            MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 4; ++i) {
        inputs[i].type = INPUT_MOUSE;
        inputs[i].mi.dwFlags = flags[i];
    }
    ASSERT_EQ(SendInput(4, inputs, sizeof(INPUT)), 4u);
}

// Enter on the keyboard: it goes to whatever has the focus in the active window.
void PressEnterOnKeyboard() {
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VK_RETURN;
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// The window that has the keyboard focus in the thread of `window`.
HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

int CountRepaired(const fs::path& root) {
    int repaired = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        repaired += entry.path().extension() == ".VIRUS";
    }
    return repaired;
}

// Memory in the program's process, for list-view texts and a dropped file list.
class Remote {
public:
    Remote(HWND window, std::size_t size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        process_ =
            OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        memory_ = static_cast<char*>(
            VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~Remote() { CloseHandle(process_); } // the program may free a drop block itself
    char* At(std::size_t offset) const { return memory_ + offset; }
    void Write(std::size_t offset, const void* data, std::size_t size) {
        WriteProcessMemory(process_, memory_ + offset, data, size, nullptr);
    }
    void Read(std::size_t offset, void* data, std::size_t size) {
        ReadProcessMemory(process_, memory_ + offset, data, size, nullptr);
    }
    void Free() { VirtualFreeEx(process_, memory_, 0, MEM_RELEASE); }

private:
    HANDLE process_ = nullptr;
    char* memory_ = nullptr;
};

std::vector<std::wstring> WideRows(HWND list) {
    std::vector<std::wstring> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    constexpr std::size_t kChars = 2048;
    Remote remote(list, sizeof(LVITEMW) + kChars * sizeof(wchar_t));
    for (int row = 0; row < count; ++row) {
        LVITEMW item{};
        item.pszText = reinterpret_cast<wchar_t*>(remote.At(sizeof(LVITEMW)));
        item.cchTextMax = kChars;
        remote.Write(0, &item, sizeof item);
        const auto length = static_cast<std::size_t>(
            SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.At(0))));
        std::wstring text(std::min(length, kChars - 1), L'\0');
        remote.Read(sizeof(LVITEMW), text.data(), text.size() * sizeof(wchar_t));
        rows.push_back(text);
    }
    remote.Free();
    return rows;
}

class KestrinWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.Start(TOOLKIT_PROGRAM_KESTRIN));
        main = program.WaitForWindow(kTitle);
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        if (program.Running()) {
            program.Close(main);
        }
    }
    HWND Control(int id) const { return ui::Control(main, id); }

    // Clicks Scan on `folder`; returns the completion box once it shows.
    HWND ScanAndWaitForCompletion(const fs::path& folder, ui::Duration timeout = 60s) {
        SetWideText(Control(ids::txtPath), folder.wstring() + L"\\");
        ui::Click(Control(ids::cmdScan));
        return ui::WaitForDialog(program.Id(), "Complete", timeout);
    }

    ui::Program program;
    HWND main = nullptr;
};

TEST_F(KestrinWindow, StartsAsDesigned) {
    EXPECT_EQ(ui::Text(Control(ids::lblCap)), kTitle);
    EXPECT_EQ(ui::Text(Control(ids::cmdScan)), "Scan");
    EXPECT_EQ(ui::Text(Control(ids::lblCnt)), "0");
    EXPECT_EQ(ui::Text(Control(ids::Check1)), "Allways On Top");
    EXPECT_TRUE(ui::IsChecked(Control(ids::Check1)));
    EXPECT_TRUE(ui::IsTopmost(main));
    const std::wstring exe = ui::WindowsPath(ui::Wide(TOOLKIT_PROGRAM_KESTRIN));
    EXPECT_EQ(WideText(Control(ids::txtPath)), exe.substr(0, exe.find_last_of(L'\\') + 1));
    EXPECT_EQ(ui::ColumnCount(Control(ids::ListView1)), 1);

    const LONG style = GetWindowLongW(main, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(main, GWL_EXSTYLE);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX));
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "not in the taskbar";

    // Size, centring and every control's place, in twips at the window's DPI.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const auto px = [&](int twips) { return MulDiv(twips, dpi, 1440); };
    RECT window{}, work{};
    GetWindowRect(main, &window);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR(window.right - window.left, px(6885), 1);
    EXPECT_NEAR(window.bottom - window.top, px(5805), 1);
    EXPECT_LE(std::abs((window.left + window.right) - (work.left + work.right)), 4);
    struct Place {
        int id, left, top, width, height;
    } places[] = {
        {ids::lblCap, 360, 60, 6375, 255},       {ids::Image1, 60, 60, 240, 240},
        {ids::TombolClose1, 6540, 60, 255, 255}, {ids::Label1, 1800, 570, 345, 240},
        {ids::txtPath, 2160, 600, 4545, 510},    {ids::Label6, 2160, 1080, 3660, 240},
        {ids::cmdScan, 5820, 1200, 855, 375},    {ids::Label2, 1800, 1620, 330, 195},
        {ids::lblPath, 2160, 1620, 4485, 390},   {ids::Label3, 1860, 2100, 240, 195},
        {ids::lblFile, 2160, 2100, 4515, 240},   {ids::Label5, 180, 2400, 1065, 165},
        {ids::lblCnt, 1200, 2400, 915, 165},     {ids::Check1, 5220, 2410, 1440, 195},
        {ids::ListView1, 180, 2640, 6510, 2760}, {ids::Picture1, 180, 480, 1560, 1560},
    };
    for (const Place& p : places) {
        HWND control = Control(p.id);
        ASSERT_NE(control, nullptr) << p.id;
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_NEAR(r.left, px(p.left), 1) << p.id;
        EXPECT_NEAR(r.top, px(p.top), 1) << p.id;
        EXPECT_NEAR(r.right - r.left, px(p.width), 1) << p.id;
        EXPECT_NEAR(r.bottom - r.top, px(p.height), 1) << p.id;
    }

    // Topmost follows the check box.
    ui::Click(Control(ids::Check1));
    EXPECT_TRUE(ui::WaitFor([&] { return !ui::IsTopmost(main); }));
    ui::Click(Control(ids::Check1));
    EXPECT_TRUE(ui::WaitFor([&] { return ui::IsTopmost(main); }));
}

TEST_F(KestrinWindow, ScanRepairsAFolderAndShowsForeignNames) {
    const fs::path root = Scratch(L"kestrin-window-scan");
    const std::wstring deep = L"\u6587\u66f8", bare = L"r\u00e9sum\u00e9 \u0436.dat";
    Write(root / L"a.exe", kWord);
    Write(root / L"sub" / L"b.scr", kExcel);
    Write(root / L"sub" / deep / bare, kBare);
    Write(root / L"sub" / L"clean.exe", Bytes(50000, true, {}));

    // A file path in the box: the scan starts from its folder.
    SetWideText(Control(ids::txtPath), (root / L"a.exe").wstring());
    ui::Click(Control(ids::cmdScan));
    const HWND box = ui::WaitForDialog(program.Id(), "Complete", 60s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ui::MessageText(box), "Scanning Complete");
    EXPECT_EQ(WideText(Control(ids::txtPath)), root.wstring() + L"\\");
    // While the box waits, the labels still show the last folder and entry walked.
    EXPECT_EQ(WideText(Control(ids::lblPath)), (root / L"sub" / deep).wstring() + L"\\");
    EXPECT_EQ(WideText(Control(ids::lblFile)), bare);
    EXPECT_EQ(ui::Text(Control(ids::cmdScan)), "Stop");
    ASSERT_TRUE(ui::Answer(box, IDOK));

    EXPECT_TRUE(ui::WaitFor([&] { return ui::Text(Control(ids::cmdScan)) == "Scan"; }));
    EXPECT_EQ(ui::Text(Control(ids::lblPath)), "Complete...");
    EXPECT_EQ(ui::Text(Control(ids::lblFile)), "Complete...");
    EXPECT_EQ(ui::Text(Control(ids::lblCnt)), "3");
    const std::wstring base = root.wstring() + L"\\";
    EXPECT_EQ(WideRows(Control(ids::ListView1)),
              (std::vector<std::wstring>{
                  base + L"a.exe => a.exe.doc", base + L"sub\\b.scr => b.scr.xls",
                  base + L"sub\\" + deep + L"\\" + bare + L" => " + bare + L".doc"}));
    EXPECT_TRUE(Read(root / L"a.exe.VIRUS") == kWord);
    EXPECT_TRUE(Read(root / L"a.exe.doc") == kWord.substr(30000));
    EXPECT_TRUE(Read(root / L"sub" / L"b.scr.VIRUS") == kExcel);
    EXPECT_TRUE(Read(root / L"sub" / L"b.scr.xls") == kExcel.substr(20000));
    EXPECT_TRUE(Read(root / L"sub" / deep / (bare + L".doc")) == kBare);
    EXPECT_FALSE(fs::exists(root / L"a.exe"));

    // A second scan clears the list and the counter and finds nothing left.
    const HWND again = ScanAndWaitForCompletion(root);
    ASSERT_NE(again, nullptr);
    ui::Answer(again, IDOK);
    EXPECT_TRUE(ui::WaitFor([&] { return ui::Text(Control(ids::cmdScan)) == "Scan"; }));
    EXPECT_EQ(ui::RowCount(Control(ids::ListView1)), 0);
    EXPECT_EQ(ui::Text(Control(ids::lblCnt)), "0");
    fs::remove_all(root);
}

// Explorer is Windows' own, also when the program runs from a folder that holds a file named
// explorer.exe (an infected stick): the program is copied beside such a file and the process
// that a double click starts is looked at.
TEST(KestrinExplorer, DoubleClickOnARowShowsTheDocumentInWindowsExplorer) {
    const fs::path folder = Scratch(L"kestrin planted copy");
    const fs::path copy = ui::CopyWithPlanted(ui::Wide(TOOLKIT_PROGRAM_KESTRIN), folder,
                                              ui::Wide(TOOLKIT_PROGRAM_STANDIN), {L"explorer.exe"});
    ui::Program program;
    ASSERT_TRUE(program.Start(copy.wstring()));
    const HWND main = program.WaitForWindow(kTitle);
    ASSERT_NE(main, nullptr);

    // A comma in the folder: unquoted, Explorer would take it as the end of the path.
    const fs::path root = Scratch(L"kestrin-window-explore");
    Write(root / L"a,b" / L"x.exe", kWord);
    SetWideText(ui::Control(main, ids::txtPath), root.wstring() + L"\\");
    ui::Click(ui::Control(main, ids::cmdScan));
    const HWND box = ui::WaitForDialog(program.Id(), "Complete", 60s);
    ASSERT_NE(box, nullptr);
    ui::Answer(box, IDOK);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(ui::Control(main, ids::cmdScan)) == "Scan"; }));
    ASSERT_EQ(ui::RowCount(ui::Control(main, ids::ListView1)), 1);

    ui::DoubleClickRow(ui::Control(main, ids::ListView1), 0);
    // Wine's desktop is an explorer.exe too, started by the first program that shows a window:
    // the one wanted is the one with /select.
    std::vector<ui::ChildProcess> started;
    ASSERT_TRUE(ui::WaitFor([&] {
        started = ui::ChildrenOf(program.Id(), L"explorer.exe");
        std::erase_if(started, [](const ui::ChildProcess& child) {
            return child.commandLine.find(L"/select") == std::wstring::npos;
        });
        return !started.empty();
    })) << "no Explorer started";
    ASSERT_EQ(started.size(), 1u);
    // Started as C:\windows\explorer.exe; Wine runs its Explorer from the System folder for it.
    const std::wstring explorer = win::InWindowsFolder(L"explorer.exe");
    EXPECT_TRUE(ui::SamePath(started[0].image, explorer) ||
                ui::SamePath(started[0].image, win::InSystemFolder(L"explorer.exe")))
        << "started: " << ui::Utf8(started[0].image);
    EXPECT_EQ(started[0].commandLine, L"\"" + explorer + L"\" /select,\"" +
                                          (root / L"a,b" / L"x.exe.doc").wstring() + L"\"");
    TerminateProcess(started[0].process.Get(), 0);
    WaitForSingleObject(started[0].process.Get(), 5000);
    program.Close(main);
    fs::remove_all(root);
    fs::remove_all(folder);
}

// Many folders, each with one infected file among small ones.
fs::path LargeTree(const wchar_t* name) {
    fs::path root = Scratch(name);
    for (int folder = 0; folder < 40; ++folder) {
        const fs::path dir = root / std::string("d").append(std::to_string(folder));
        Write(dir / "infected.exe", kWord);
        for (int i = 0; i < 60; ++i) {
            Write(dir / std::string("f").append(std::to_string(i)).append(".txt"), "small");
        }
    }
    return root;
}

TEST_F(KestrinWindow, StopEndsTheWalkEarlyAndKeepsWhatWasFound) {
    const fs::path root = LargeTree(L"kestrin-window-stop");
    SetWideText(Control(ids::txtPath), root.wstring() + L"\\");
    ui::Click(Control(ids::cmdScan));
    ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(Control(ids::lblCnt)) != "0"; }, 60s));
    ui::Click(Control(ids::cmdScan)); // "Stop"
    const HWND box = ui::WaitForDialog(program.Id(), "Complete", 30s);
    ASSERT_NE(box, nullptr);
    ui::Answer(box, IDOK);
    EXPECT_TRUE(ui::WaitFor([&] { return ui::Text(Control(ids::lblFile)) == "Complete..."; }));

    const int rows = ui::RowCount(Control(ids::ListView1));
    EXPECT_GE(rows, 1);
    EXPECT_LT(rows, 40) << "the walk ended early";
    EXPECT_EQ(ui::Text(Control(ids::lblCnt)), std::to_string(rows));
    EXPECT_EQ(CountRepaired(root), rows) << "every repair listed, none lost";
    fs::remove_all(root);
}

TEST_F(KestrinWindow, ScanStartedWhileAStoppedOneUnwindsRunsNested) {
    const fs::path root = LargeTree(L"kestrin-window-nested");
    SetWideText(Control(ids::txtPath), root.wstring() + L"\\");
    // Enter on the focused button acts as a click.
    ui::PressKey(Control(ids::cmdScan), VK_RETURN);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(Control(ids::lblCnt)) != "0"; }, 60s));
    ui::Click(Control(ids::cmdScan)); // Stop...
    ui::Click(Control(ids::cmdScan)); // ...and Scan again before the first scan has returned
    // The second scan runs nested: inside the stopping walk when the two clicks met it
    // together, else inside the first completion box. Either way it runs to its end (all 40
    // repairs between the two scans) and each scan shows its own completion.
    std::vector<HWND> completions;
    while (completions.size() < 2) {
        HWND box = ui::WaitForDialog(program.Id(), "Complete", 60s);
        if (box == nullptr ||
            std::find(completions.begin(), completions.end(), box) != completions.end()) {
            break;
        }
        completions.push_back(box);
        ui::Answer(box, IDOK);
    }
    EXPECT_EQ(completions.size(), 2u);
    EXPECT_EQ(CountRepaired(root), 40);
    EXPECT_TRUE(ui::WaitFor([&] { return ui::Text(Control(ids::cmdScan)) == "Scan"; }));
    EXPECT_EQ(ui::Text(Control(ids::lblFile)), "Complete...");
    fs::remove_all(root);
}

// The second press of a double click is no second click: a double click on Scan starts one
// scan that runs to its end, one on Stop stops once (it does not start a scan again).
TEST_F(KestrinWindow, DoubleClickOnScanScansOnceToTheEnd) {
    const fs::path root = LargeTree(L"kestrin-window-double-scan");
    SetWideText(Control(ids::txtPath), root.wstring() + L"\\");
    DoubleClickWithMouse(Control(ids::cmdScan));
    const HWND box = ui::WaitForDialog(program.Id(), "Complete", 120s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(CountRepaired(root), 40) << "the scan was stopped";
    EXPECT_EQ(ui::Text(Control(ids::lblCnt)), "40");
    ui::Answer(box, IDOK);
    EXPECT_TRUE(ui::WaitFor([&] { return ui::Text(Control(ids::cmdScan)) == "Scan"; }));
    fs::remove_all(root);
}

TEST_F(KestrinWindow, DoubleClickOnStopStopsOnce) {
    const fs::path root = LargeTree(L"kestrin-window-double-stop");
    SetWideText(Control(ids::txtPath), root.wstring() + L"\\");
    ui::Click(Control(ids::cmdScan));
    ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(Control(ids::lblCnt)) != "0"; }, 60s));
    DoubleClickWithMouse(Control(ids::cmdScan));
    const HWND box = ui::WaitForDialog(program.Id(), "Complete", 60s);
    ASSERT_NE(box, nullptr);
    const int repaired = CountRepaired(root);
    EXPECT_LT(repaired, 40) << "a second scan ran";
    ui::Answer(box, IDOK);
    EXPECT_TRUE(ui::WaitFor([&] { return ui::Text(Control(ids::lblFile)) == "Complete..."; }));
    EXPECT_EQ(ui::Text(Control(ids::cmdScan)), "Scan");
    EXPECT_EQ(ui::Text(Control(ids::lblCnt)), std::to_string(repaired));
    fs::remove_all(root);
}

// After the completion box the focus is back on the button that had it: the focus border
// shows and Enter on the keyboard scans again.
TEST_F(KestrinWindow, FocusComesBackAfterTheCompletionBox) {
    const fs::path root = Scratch(L"kestrin-window-focus");
    Write(root / L"a.exe", kWord);
    HWND scan = Control(ids::cmdScan);
    ASSERT_TRUE(ui::WaitFor([&] { return FocusOf(main) == scan; })) << "focus at start";
    const HWND box = ScanAndWaitForCompletion(root);
    ASSERT_NE(box, nullptr);
    ui::Answer(box, IDOK);
    EXPECT_TRUE(ui::WaitFor([&] { return FocusOf(main) == scan; }))
        << "focus on " << ui::ClassName(FocusOf(main));
    EXPECT_TRUE(ui::WaitFor([&] {
        return COLORREF(SendMessageW(scan, ids::kMsgGetBorderColor, 0, 0)) == RGB(0, 255, 255);
    })) << "the focus border";

    ASSERT_TRUE(ui::WaitFor([&] { return GetForegroundWindow() == main; }));
    PressEnterOnKeyboard();
    const HWND again = ui::WaitForDialog(program.Id(), "Complete", 60s);
    ASSERT_NE(again, nullptr) << "Enter started no scan";
    ui::Answer(again, IDOK);
    EXPECT_TRUE(ui::WaitFor([&] { return ui::Text(Control(ids::cmdScan)) == "Scan"; }));
    fs::remove_all(root);
}

// Leaving the window for another one and coming back gives the focus back to the control that
// had it: first cmdScan, then the path box once the user has clicked into it.
TEST_F(KestrinWindow, FocusComesBackWhenTheWindowIsActivatedAgain) {
    HWND scan = Control(ids::cmdScan);
    HWND path = Control(ids::txtPath);
    ASSERT_TRUE(ui::WaitFor([&] { return FocusOf(main) == scan; }));
    HWND other = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0,
                                 120, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    const auto leaveAndComeBack = [&] {
        SetForegroundWindow(other);
        EXPECT_TRUE(ui::WaitFor([&] { return GetForegroundWindow() == other; }));
        EXPECT_TRUE(ui::WaitFor([&] { return FocusOf(main) == nullptr; }));
        SetForegroundWindow(main);
        EXPECT_TRUE(ui::WaitFor([&] { return GetForegroundWindow() == main; }));
    };
    leaveAndComeBack();
    EXPECT_TRUE(ui::WaitFor([&] { return FocusOf(main) == scan; }))
        << "focus on " << ui::ClassName(FocusOf(main));
    EXPECT_TRUE(ui::WaitFor([&] {
        return COLORREF(SendMessageW(scan, ids::kMsgGetBorderColor, 0, 0)) == RGB(0, 255, 255);
    }));

    ui::ClickAt(path, 5, 5);
    ASSERT_TRUE(ui::WaitFor([&] { return FocusOf(main) == path; }));
    leaveAndComeBack();
    EXPECT_TRUE(ui::WaitFor([&] { return FocusOf(main) == path; }))
        << "focus on " << ui::ClassName(FocusOf(main));
    DestroyWindow(other);
}

TEST_F(KestrinWindow, CloseIsRefusedDuringAScanAndTheCloseButtonEndsAtOnce) {
    const fs::path root = LargeTree(L"kestrin-window-close");
    SetWideText(Control(ids::txtPath), root.wstring() + L"\\");
    ui::Click(Control(ids::cmdScan));
    ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(Control(ids::lblCnt)) != "0"; }, 60s));
    PostMessageW(main, WM_CLOSE, 0, 0);
    const std::string countBefore = ui::Text(Control(ids::lblCnt));
    EXPECT_TRUE(ui::WaitFor([&] { return ui::Text(Control(ids::lblCnt)) != countBefore; }, 30s))
        << "the scan goes on";
    EXPECT_TRUE(IsWindow(main));
    EXPECT_TRUE(program.Running());

    ui::Click(Control(ids::TombolClose1));
    EXPECT_TRUE(program.WaitForExit(10s));
    EXPECT_EQ(ui::FindTopLevel(program.Id(), "Complete"), nullptr);
    fs::remove_all(root);
}

TEST_F(KestrinWindow, ASecondCopyEndsWithoutAWindow) {
    ui::Program second;
    ASSERT_TRUE(second.Start(TOOLKIT_PROGRAM_KESTRIN));
    EXPECT_TRUE(second.WaitForExit(10s));
    EXPECT_EQ(ui::FindTopLevel(second.Id(), ""), nullptr);
    EXPECT_TRUE(program.Running());
}

// A drop as Explorer delivers it: a DROPFILES block in the program's memory.
void Drop(HWND target, const std::vector<std::wstring>& files) {
    std::wstring list;
    for (const std::wstring& file : files) {
        list += file + L'\0';
    }
    list += L'\0';
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    const std::size_t size = sizeof header + list.size() * sizeof(wchar_t);
    Remote remote(target, size);
    remote.Write(0, &header, sizeof header);
    remote.Write(sizeof header, list.data(), list.size() * sizeof(wchar_t));
    PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(remote.At(0)), 0);
}

// A real drag and drop: the test drags a file list with OLE and lets go over the box.
class FileData : public IDataObject {
public:
    explicit FileData(const std::wstring& path) : path_(path) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IDataObject) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) {
            return DV_E_FORMATETC;
        }
        const std::wstring list = path_ + L'\0' + L'\0';
        HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
        auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
        header->pFiles = sizeof(DROPFILES);
        header->fWide = TRUE;
        std::memcpy(header + 1, list.data(), list.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK
                                                                               : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        static FORMATETC formats[] = {{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}};
        return direction == DATADIR_GET ? SHCreateStdEnumFmtEtc(1, formats, out) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    std::wstring path_;
};

class LetGo : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IDropSource) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
        return escape ? DRAGDROP_S_CANCEL : (++calls_ > 3 ? DRAGDROP_S_DROP : S_OK);
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    int calls_ = 0;
};

// Drags `path` with OLE from this thread and lets go over `target`; returns what DoDragDrop
// gave, once it has returned.
HRESULT DragOnto(HWND target, const std::wstring& path) {
    // The drop lands where the system has the cursor: wait until it is there.
    const POINT spot = CentreOf(target);
    if (!MoveCursorTo(spot.x, spot.y) || FAILED(OleInitialize(nullptr))) {
        return E_FAIL;
    }
    FileData data(path);
    LetGo source;
    DWORD effect = 0;
    const HRESULT result = DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect);
    OleUninitialize();
    return result;
}

TEST_F(KestrinWindow, RealDragAndDropFromAnotherProgram) {
    const fs::path root = Scratch(L"kestrin-window-real-drop");
    fs::create_directories(root / L"folder");
    HWND box = Control(ids::txtPath);
    EXPECT_EQ(DragOnto(box, (root / L"folder").wstring()), DRAGDROP_S_DROP);
    EXPECT_TRUE(
        ui::WaitFor([&] { return WideText(box) == (root / L"folder").wstring() + L"\\"; }, 5s))
        << "box holds: " << fs::path(WideText(box)).string();
    fs::remove_all(root);
}

// The warning about a drop that cannot be read comes after the drop call has returned: the
// program that dragged goes on while the box waits for an answer.
TEST_F(KestrinWindow, ARefusedDropDoesNotHoldTheDraggingProgram) {
    HWND box = Control(ids::txtPath);
    const std::wstring before = WideText(box);
    const fs::path missing = Scratch(L"kestrin-window-refused-drop") / L"gone";
    std::atomic<bool> returned = false;
    HRESULT result = E_FAIL;
    std::thread dragger([&] {
        result = DragOnto(box, missing.wstring());
        returned = true;
    });
    const HWND warning = ui::WaitForDialog(program.Id(), "Error", 20s);
    EXPECT_NE(warning, nullptr);
    EXPECT_TRUE(ui::WaitFor([&] { return returned.load(); }, 10s))
        << "the drag still waits for the warning";
    EXPECT_NE(ui::FindTopLevel(program.Id(), "Error"), nullptr) << "the warning still shows";
    if (warning != nullptr) {
        EXPECT_EQ(ui::MessageText(warning), "Path format is not valid.");
        ui::Answer(warning, IDOK);
    }
    dragger.join();
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_EQ(WideText(box), before) << "the box keeps its text";
}

TEST_F(KestrinWindow, DroppedFilesSetThePathOrWarn) {
    const fs::path root = Scratch(L"kestrin-window-drop");
    Write(root / L"data" / L"report.exe", "x");
    HWND box = Control(ids::txtPath);
    Drop(box, {(root / L"data" / L"report.exe").wstring(), root.wstring()});
    EXPECT_TRUE(ui::WaitFor([&] { return WideText(box) == (root / L"data").wstring() + L"\\"; }));

    Drop(box, {});
    const HWND warning = ui::WaitForDialog(program.Id(), "Error");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(ui::MessageText(warning), "Path format is not valid.");
    ui::Answer(warning, IDOK);
    EXPECT_EQ(WideText(box), (root / L"data").wstring() + L"\\") << "the box keeps its text";
    fs::remove_all(root);
}

TEST_F(KestrinWindow, ButtonLooksFollowHoverFocusAndEnabledState) {
    HWND scan = Control(ids::cmdScan);
    HWND close = Control(ids::TombolClose1);
    const auto border = [](HWND b) {
        return COLORREF(SendMessageW(b, ids::kMsgGetBorderColor, 0, 0));
    };
    const auto label = [](HWND b) {
        return COLORREF(SendMessageW(b, ids::kMsgGetLabelColor, 0, 0));
    };
    const auto timer = [](HWND b) { return SendMessageW(b, ids::kMsgGetTimerRunning, 0, 0) != 0; };
    // The buttons poll the real cursor.
    const auto hoverOver = [&](HWND b) {
        const POINT centre = CentreOf(b);
        EXPECT_TRUE(MoveCursorTo(centre.x, centre.y));
        PostMessageW(b, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    };
    const auto leave = [&] {
        RECT r{};
        GetWindowRect(main, &r);
        EXPECT_TRUE(MoveCursorTo(r.left + 40, r.bottom - 40));
    };
    constexpr COLORREF white = RGB(255, 255, 255), blue = RGB(0, 0, 255), cyan = RGB(0, 255, 255),
                       yellow = RGB(255, 255, 0), grey = RGB(128, 128, 128);

    // Focused at start: white on cyan, and the pixels agree.
    leave();
    EXPECT_TRUE(ui::WaitFor([&] { return border(scan) == cyan && label(scan) == white; }));
    RECT r{};
    GetWindowRect(scan, &r);
    HDC screen = GetDC(nullptr);
    EXPECT_TRUE(
        ui::WaitFor([&] { return GetPixel(screen, r.left, (r.top + r.bottom) / 2) == cyan; }));
    ReleaseDC(nullptr, screen);

    // Hover shows yellow; leaving while focused gives the focus look back, timer off.
    hoverOver(scan);
    EXPECT_TRUE(ui::WaitFor([&] { return border(scan) == yellow && label(scan) == yellow; }));
    leave();
    EXPECT_TRUE(ui::WaitFor([&] { return border(scan) == cyan && !timer(scan); }))
        << border(scan) << " " << timer(scan) << " focus " << (GetFocus() == scan);

    // Without the focus, leaving returns to white on blue within a tick or two.
    ui::ClickAt(Control(ids::txtPath), 5, 5);
    EXPECT_TRUE(ui::WaitFor([&] { return border(scan) == blue && label(scan) == white; }));
    hoverOver(scan);
    EXPECT_TRUE(ui::WaitFor([&] { return border(scan) == yellow; }));
    leave();
    EXPECT_TRUE(ui::WaitFor([&] { return border(scan) == blue && !timer(scan); }))
        << border(scan) << " " << timer(scan);

    // Disabled: grey border, timer off, and a hover does not start it. Enabling keeps grey.
    EnableWindow(scan, FALSE);
    EXPECT_TRUE(ui::WaitFor([&] { return border(scan) == grey && label(scan) != white; }));
    hoverOver(scan);
    Sleep(300);
    EXPECT_FALSE(timer(scan));
    leave();
    EnableWindow(scan, TRUE);
    Sleep(300);
    EXPECT_EQ(border(scan), grey) << "enabling keeps the grey until the next look change";

    // The close button: light red as designed, yellow on hover, white once left. It shows
    // on screen although lblCap reaches under it.
    EXPECT_EQ(label(close), RGB(255, 128, 128));
    GetWindowRect(close, &r);
    screen = GetDC(nullptr);
    EXPECT_TRUE(ui::WaitFor([&] {
        return GetPixel(screen, r.left, (r.top + r.bottom) / 2) == border(close);
    })) << std::hex
        << GetPixel(screen, r.left, (r.top + r.bottom) / 2);
    ReleaseDC(nullptr, screen);
    hoverOver(close);
    EXPECT_TRUE(ui::WaitFor([&] { return border(close) == yellow && label(close) == yellow; }));
    leave();
    EXPECT_TRUE(ui::WaitFor([&] { return border(close) == white && label(close) == white; }));
}

// ---- the drawn buttons in this process: which events a click and a double click raise ----

void PumpWaiting() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The container of the buttons counts the Click and DblClick they raise to it.
struct Counts {
    int click = 0, dblClick = 0, mouseDown = 0;
};
Counts* containerCounts = nullptr;
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && containerCounts != nullptr) {
        containerCounts->click += HIWORD(wp) == BN_CLICKED ? 1 : 0;
        containerCounts->dblClick += HIWORD(wp) == BN_DOUBLECLICKED ? 1 : 0;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST(KestrinButtons, TheSecondPressOfADoubleClickRaisesDblClickNotClick) {
    WNDCLASSW container{};
    container.lpfnWndProc = ContainerProc;
    container.hInstance = GetModuleHandleW(nullptr);
    container.lpszClassName = L"KestrinButtonsContainer";
    RegisterClassW(&container);
    HWND parent = CreateWindowExW(0, container.lpszClassName, L"buttons", WS_POPUP | WS_VISIBLE, 0,
                                  0, 200, 100, nullptr, nullptr, container.hInstance, nullptr);
    ASSERT_NE(parent, nullptr);
    kestrin::DNATombol scan;
    kestrin::TombolClose close;
    const auto hook = [](kestrin::SkinButton& button, Counts& counts) {
        containerCounts = &counts;
        button.MouseDown = [&counts](short, short, float, float) { ++counts.mouseDown; };
    };
    ASSERT_TRUE(scan.Create(parent, ids::cmdScan, {10, 10, 70, 40}, L"Scan"));
    ASSERT_TRUE(close.Create(parent, ids::TombolClose1, {100, 10, 120, 30}, L"X"));

    // What the system delivers: down, up; and for a double click then the double-click
    // press (only to classes that ask for it) and its release.
    const struct {
        kestrin::SkinButton* button;
        const char* name;
        bool twice;
        Counts expected;
    } cases[] = {
        {&scan, "Scan, one click", false, {1, 0, 1}},
        {&scan, "Scan, double click", true, {1, 1, 1}},
        {&close, "close, one click", false, {1, 0, 1}},
        {&close, "close, double click", true, {1, 1, 1}},
    };
    Counts unused;
    for (const auto& c : cases) {
        EXPECT_TRUE(GetClassLongW(c.button->Hwnd(), GCL_STYLE) & CS_DBLCLKS) << c.name;
        Counts counts;
        hook(*c.button, counts);
        const LPARAM at = MAKELPARAM(5, 5);
        PostMessageW(c.button->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(c.button->Hwnd(), WM_LBUTTONUP, 0, at);
        if (c.twice) {
            PostMessageW(c.button->Hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            PostMessageW(c.button->Hwnd(), WM_LBUTTONUP, 0, at);
        }
        PumpWaiting();
        EXPECT_EQ(counts.click, c.expected.click) << c.name;
        EXPECT_EQ(counts.dblClick, c.expected.dblClick) << c.name;
        EXPECT_EQ(counts.mouseDown, c.expected.mouseDown) << c.name;
        hook(*c.button, unused); // the hooks outlive this case's counts
    }
    DestroyWindow(parent);
    containerCounts = nullptr;
}

// ---- the rules the handlers use, called directly --------------------------------------

TEST(KestrinRules, ScanPathTable) {
    const struct {
        std::wstring text, scanned;
    } cases[] = {
        {L"C:\\data\\report.exe", L"C:\\data\\"},
        {L"C:\\data\\sub", L"C:\\data\\"},
        {L"C:\\data\\", L"C:\\data\\"},
        {L"C:", L"C:"},
        {L"C:\\", L"C:\\"},
        {L"abcd", L""},
        {L"", L""},
        {L"a\\b", L"a\\b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mdlRules::ScanPathText(c.text), c.scanned);
    }
}

TEST(KestrinRules, DropTable) {
    const fs::path root = Scratch(L"kestrin-drop-rules");
    Write(root / L"data" / L"report.exe", "x");
    fs::create_directories(root / L"hidden");
    SetFileAttributesW((root / L"hidden").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    const std::wstring base = root.wstring();
    const struct {
        std::vector<std::wstring> files;
        std::optional<std::wstring> text;
    } cases[] = {
        {{base + L"\\data"}, base + L"\\data\\"},
        {{L"C:\\"}, L"C:\\"},
        {{base + L"\\data\\report.exe"}, base + L"\\data\\"},
        {{base + L"\\hidden"}, base + L"\\hidden\\"},
        {{base + L"\\data\\report.exe", L"C:\\"}, base + L"\\data\\"},
        {{}, std::nullopt},
        {{base + L"\\missing"}, std::nullopt},
        {{L""}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mdlRules::DroppedPathText(c.files), c.text)
            << (c.files.empty() ? std::string("(none)") : fs::path(c.files[0]).string());
    }
    SetFileAttributesW((root / L"hidden").c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(root);
}

TEST(KestrinRules, ExplorerSelectionAndCaption) {
    EXPECT_EQ(mdlRules::ExplorerSelection(L"C:\\dir\\report.exe => report.exe.doc"),
              L"C:\\dir\\report.exe.doc");
    EXPECT_EQ(mdlRules::ExplorerSelection(L"C:\\a,b\\x.exe => x.exe.xls"), L"C:\\a,b\\x.exe.xls");
    EXPECT_EQ(mdlRules::ExplorerSelection(L""), L"");
    EXPECT_EQ(mdlRules::CaptionFor({1, 5, 0, 19}), L".:: Kestrin Ver 1.5.19 ::.");
}

} // namespace
