#include "Form1.h"

#include "Ids.h"
#include "mdSpliter.h"
#include "mdlCari.h"
#include "mdlRules.h"
#include "win/Layout.h"
#include "win/Process.h"
#include "win/Ui.h"

#include <ole2.h>
#include <shellapi.h>
#include <windowsx.h>

#include <array>
#include <vector>

namespace kestrin {

namespace {

using namespace ids;

constexpr int kWidthTwips = 6885;
constexpr int kHeightTwips = 5805;
constexpr UINT kTopmostFlags = 0x43; // SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW
constexpr UINT_PTR kPathBoxSubclass = 1;
// Posted to the window when a drop could not be read: the warning waits until the drop call
// has returned, so the program that dragged is not held by the box.
constexpr UINT kMsgDropRefused = WM_APP + 16;

constexpr COLORREF kBoxColour = RGB(128, 128, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

constexpr win::FontSpec kFonts[] = {
    {"MS Sans Serif", 8.25}, {"MS Sans Serif", 8.25, true}, {"Arial", 8.25}};
enum Font { Plain, Bold, Arial };

// The controls clip their siblings: the labels lie beneath the others (see CreateChildren).
constexpr DWORD kClip = WS_CLIPSIBLINGS;

// The window's controls as designed (twips); Unicode windows, so that names outside the code
// page show whole.
constexpr win::ControlSpec kLayout[] = {
    {win::ControlKind::Label, lblCap, 0, 360, 60, 6375, 255, "", kClip, 0, Bold},
    {win::ControlKind::Label, Image1, 0, 60, 60, 240, 240, "", kClip | SS_ICON | SS_CENTERIMAGE},
    {win::ControlKind::Label, Label1, 0, 1800, 570, 345, 240, "Path", kClip},
    {win::ControlKind::MultiText, txtPath, 0, 2160, 600, 4545, 510, "", kClip},
    {win::ControlKind::Label, Label6, 0, 2160, 1080, 3660, 240,
     "You can Drag and Drop File/Path at this TextBox ^", kClip, 0, Arial},
    {win::ControlKind::Label, Label2, 0, 1800, 1620, 330, 195, "Path", kClip},
    {win::ControlKind::Label, lblPath, 0, 2160, 1620, 4485, 390, "", kClip},
    {win::ControlKind::Label, Label3, 0, 1860, 2100, 240, 195, "File", kClip},
    {win::ControlKind::Label, lblFile, 0, 2160, 2100, 4515, 240, "", kClip},
    {win::ControlKind::Label, Label5, 0, 180, 2400, 1065, 165, "File Found :", kClip, 0, Bold},
    {win::ControlKind::Label, lblCnt, 0, 1200, 2400, 915, 165, "0", kClip, 0, Bold},
    {win::ControlKind::CheckBox, Check1, 0, 5220, 2410, 1440, 195, "Allways On Top", kClip},
    {win::ControlKind::ListView, ListView1, 0, 180, 2640, 6510, 2760, "", kClip},
    {win::ControlKind::Label, Picture1, 0, 180, 480, 1560, 1560, "", kClip | SS_OWNERDRAW},
};

// The drawn buttons, made as their own classes at their places, each after the control it
// follows in the tab order.
struct DrawnButton {
    win::ControlSpec place;
    int follows;
};
constexpr DrawnButton kCloseButton = {
    {win::ControlKind::Button, TombolClose1, 0, 6540, 60, 255, 255, "X"}, Image1};
constexpr DrawnButton kScanButton = {
    {win::ControlKind::Button, cmdScan, 0, 5820, 1200, 855, 375, "Scan"}, Label6};

COLORREF Mix(COLORREF a, COLORREF b, int step, int steps) {
    const auto channel = [&](int x, int y) {
        return x + (y - x) * step / (steps > 1 ? steps - 1 : 1);
    };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

void FillGradient(HDC dc, const RECT& area, COLORREF top, COLORREF bottom) {
    const int height = area.bottom - area.top;
    for (int y = 0; y < height; ++y) {
        win::UniqueBrush line(CreateSolidBrush(Mix(top, bottom, y, height)));
        const RECT row{area.left, area.top + y, area.right, area.top + y + 1};
        FillRect(dc, &row, line.Get());
    }
}

// The files of a dropped file list; empty when it carries none.
std::vector<std::wstring> FilesOf(HDROP drop) {
    std::vector<std::wstring> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count && i < 1; ++i) { // only the first counts
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring file(length + 1, L'\0');
        file.resize(DragQueryFileW(drop, i, file.data(), length + 1));
        files.push_back(file);
    }
    return files;
}

} // namespace

// Drops onto the path box by OLE, as Explorer makes them; the classic WM_DROPFILES of
// DragAcceptFiles is handled too. Whatever is dropped is taken, so that a drop without
// files reaches the handler and gets its message.
class Form1::PathDropTarget final : public IDropTarget {
public:
    explicit PathDropTarget(Form1& form) : form_(form) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IDropTarget) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The form owns the target and revokes it before it goes.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_COPY;
        std::vector<std::wstring> files;
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (data != nullptr && SUCCEEDED(data->GetData(&format, &medium))) {
            files = FilesOf(static_cast<HDROP>(medium.hGlobal));
            ReleaseStgMedium(&medium);
        }
        form_.txtPath_OLEDragDrop(files);
        return S_OK;
    }

private:
    Form1& form_;
};

Form1::Form1() = default;
Form1::~Form1() = default;

bool Form1::Load() {
    OleInitialize(nullptr); // drops onto the path box arrive by OLE
    const int dpi = win::WindowDpi(nullptr);
    const RECT bounds = win::CenteredRectTwips(kWidthTwips, kHeightTwips, dpi);
    // Borderless, no caption of the system's, and a tool window: not in the taskbar. Form_Load
    // runs inside the creation, and a second copy makes it fail.
    return CreateWindowAt({L"KestrinForm1", nullptr, 1, CS_DBLCLKS}, "", WS_POPUP | WS_CLIPCHILDREN,
                          WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT, bounds, nullptr);
}

bool Form1::Form_Load() {
    // A second copy ends before anything of it shows.
    if (win::AnotherInstanceRunning("Marrowby.Kestrin")) {
        return false;
    }
    const std::wstring caption = mdlRules::CaptionFor(win::ProgramVersion());
    SetWindowTextW(Hwnd(), caption.c_str());
    CreateChildren();
    SetWindowTextW(lblCap, caption.c_str());
    DragAcceptFiles(txtPath, TRUE);
    dropTarget_ = std::make_unique<PathDropTarget>(*this);
    RegisterDragDrop(txtPath, dropTarget_.get());
    scanStopped_ = true;
    SetTopmost(true);

    wchar_t module[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, module, static_cast<DWORD>(std::size(module)));
    SetWindowTextW(txtPath, mdSpliter::GetFolderPart(std::wstring(module, length)).c_str());
    focus_.SetFirst(cmdScan.Hwnd());
    SetFocus(cmdScan.Hwnd());
    return true;
}

void Form1::CreateChildren() {
    boxBrush_.Reset(CreateSolidBrush(kBoxColour));
    whiteBrush_.Reset(CreateSolidBrush(kWhite));
    MakeBackground();
    win::SetUpControls<kLayout, kFonts, kBindings>(*this, fonts_, win::Charset::Unicode);
    const int dpi = win::WindowDpi(Hwnd());

    const auto drawn = [&](SkinButton& button, const DrawnButton& drawnButton) {
        button.Create(Hwnd(), drawnButton.place.id, win::ControlRect(drawnButton.place, dpi),
                      win::Widen(drawnButton.place.text));
        SetWindowPos(button.Hwnd(), win::FindControl(Hwnd(), drawnButton.follows), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    };
    drawn(TombolClose1, kCloseButton);
    drawn(cmdScan, kScanButton);

    // Labels are drawn beneath the other controls, as windowless labels are: lblCap reaches
    // under the close button, which must get the clicks and the hover, and (the controls
    // clip their siblings) must not paint over it. Among themselves the later label lies on
    // top, as designed: lblCnt overlaps the end of Label5.
    for (HWND label : {lblCnt, Label5, Label3, Label2, Label6, Label1, lblCap}) {
        SetWindowPos(label, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    icon_.Reset(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1),
                                              IMAGE_ICON, win::TwipsToPixels(240, dpi),
                                              win::TwipsToPixels(240, dpi), 0)));
    SendMessageW(Image1, STM_SETICON, reinterpret_cast<WPARAM>(icon_.Get()), 0);
    SendMessageW(Check1, BM_SETCHECK, BST_CHECKED, 0);

    SendMessageW(ListView1, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                 LVS_EX_FULLROWSELECT);
    RECT list{};
    GetClientRect(ListView1, &list);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = list.right - GetSystemMetrics(SM_CXVSCROLL);
    wchar_t heading[] = L"Fixed Document";
    column.pszText = heading;
    SendMessageW(ListView1, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));

    SetWindowSubclass(txtPath, PathBoxProc, kPathBoxSubclass, reinterpret_cast<DWORD_PTR>(this));
}

// The background picture: a dark caption band over a light vertical gradient.
void Form1::MakeBackground() {
    RECT client{};
    GetClientRect(Hwnd(), &client);
    const win::WindowDc screen(Hwnd());
    background_.Reset(CreateCompatibleBitmap(screen.Get(), client.right, client.bottom));
    const win::UniqueDc memory(CreateCompatibleDC(screen.Get()));
    HDC dc = memory.Get();
    {
        win::ScopedSelect select(dc, background_.Get());
        const int band = win::TwipsToPixels(375, win::WindowDpi(Hwnd()));
        FillGradient(dc, {0, 0, client.right, band}, RGB(40, 50, 120), RGB(20, 25, 70));
        FillGradient(dc, {0, band, client.right, client.bottom}, RGB(225, 232, 252),
                     RGB(150, 165, 225));
        win::UniqueBrush edge(CreateSolidBrush(RGB(20, 25, 70)));
        FrameRect(dc, &client, edge.Get());
    }
    backgroundBrush_.Reset(CreatePatternBrush(static_cast<HBITMAP>(background_.Get())));
}

void Form1::PaintBackground(HDC dc) {
    RECT client{};
    GetClientRect(Hwnd(), &client);
    FillRect(dc, &client, backgroundBrush_.Get());
}

// Transparent labels show the piece of the background behind them: the pattern brush is
// aligned to the window, so the label paints exactly what lies under it.
HBRUSH Form1::LabelBrush(HDC dc, HWND control) {
    if (control == lblPath || control == lblFile || control == txtPath) {
        SetTextColor(dc, kWhite);
        SetBkColor(dc, kBoxColour);
        return boxBrush_.Get();
    }
    if (control == Check1) {
        SetBkColor(dc, kWhite);
        return whiteBrush_.Get();
    }
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&place), 2);
    SetBrushOrgEx(dc, -place.left, -place.top, nullptr);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, control == lblCap ? kWhite : control == lblCnt ? kRed : RGB(0, 0, 0));
    return backgroundBrush_.Get();
}

void Form1::SetLabel(HWND label, const std::wstring& text) {
    SetWindowTextW(label, text.c_str());
}

std::wstring Form1::TextOf(HWND control) const {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

void Form1::SetTopmost(bool on) {
    SetWindowPos(Hwnd(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, kTopmostFlags);
}

// ---- handlers -------------------------------------------------------------------------------

void Form1::cmdScan_Click() {
    if (cmdScan.Caption() != L"Scan") {
        cmdScan.SetCaption(L"Scan");
        scanStopped_ = true;
        return;
    }
    SetWindowTextW(txtPath, mdlRules::ScanPathText(TextOf(txtPath)).c_str());
    SetLabel(lblCnt, L"0");
    SendMessageW(ListView1, LVM_DELETEALLITEMS, 0, 0);
    cmdScan.SetCaption(L"Stop");
    scanStopped_ = false;
    const std::wstring root = TextOf(txtPath);
    SetLabel(lblPath, root);
    mdlCari::ScanFolderFiles(root, *this);
    mdlCari::ScanFolderTree(root, *this);
    MessageBoxW(Hwnd(), L"Scanning Complete", L"Complete", MB_ICONINFORMATION);
    SetLabel(lblPath, L"Complete...");
    SetLabel(lblFile, L"Complete...");
    cmdScan.SetCaption(L"Scan");
    scanStopped_ = true;
    mdSpliter::BeepDone(*this);
}

void Form1::Form_Unload() {
    // A scan in progress keeps the window open; only the close button ends it then.
    if (!scanStopped_) {
        return;
    }
    SetTopmost(false);
    DestroyWindow(Hwnd());
}

void Form1::Check1_Click() {
    SetTopmost(SendMessageW(Check1, BM_GETCHECK, 0, 0) != BST_UNCHECKED);
}

void Form1::lblCap_MouseDown() {
    ReleaseCapture();
    SendMessageW(Hwnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void Form1::ListView1_DblClick() {
    std::wstring row;
    const int selected = static_cast<int>(
        SendMessageW(ListView1, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (selected >= 0) {
        std::vector<wchar_t> buffer(32768, L'\0');
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        SendMessageW(ListView1, LVM_GETITEMTEXTW, static_cast<WPARAM>(selected),
                     reinterpret_cast<LPARAM>(&item));
        row = buffer.data();
    }
    // Windows' own Explorer by its full path: Kestrin runs from infected sticks, where an
    // explorer.exe beside it would otherwise be the one started.
    win::SelectInExplorer(mdlRules::ExplorerSelection(row));
}

void Form1::txtPath_OLEDragDrop(const std::vector<std::wstring>& files) {
    const auto text = mdlRules::DroppedPathText(files);
    if (!text) {
        PostMessageW(Hwnd(), kMsgDropRefused, 0, 0);
        return;
    }
    SetWindowTextW(txtPath, text->c_str());
}

void Form1::ShowDropRefused() {
    MessageBoxW(Hwnd(), L"Path format is not valid.", L"Error", MB_ICONWARNING);
}

void Form1::TombolClose1_Click() {
    // Ends the program at once, also during a scan, without asking the window to close. No
    // file is half written here: the walk only lets events through between whole steps.
    ExitProcess(0);
}

// The picture: a shield with the program's letter.
void Form1::Picture1_Paint(const DRAWITEMSTRUCT& draw) {
    const RECT& r = draw.rcItem;
    const int w = r.right - r.left, h = r.bottom - r.top;
    FillRect(draw.hDC, &r, backgroundBrush_.Get());
    const POINT shield[] = {{r.left + w / 8, r.top + h / 8},
                            {r.right - w / 8, r.top + h / 8},
                            {r.right - w / 8, r.top + h / 2},
                            {r.left + w / 2, r.bottom - h / 16},
                            {r.left + w / 8, r.top + h / 2}};
    win::UniqueBrush fill(CreateSolidBrush(RGB(40, 60, 150)));
    // Owned before it is selected: released only after the selection is undone.
    win::UniqueGdi pen(CreatePen(PS_SOLID, 3, RGB(255, 255, 255)));
    win::ScopedSelect selectBrush(draw.hDC, fill.Get());
    win::ScopedSelect selectPen(draw.hDC, pen.Get());
    Polygon(draw.hDC, shield, 5);
    win::UniqueFont big(win::CreatePointFont("Arial", 40, true, win::WindowDpi(Hwnd())));
    win::ScopedSelect selectFont(draw.hDC, big.Get());
    SetBkMode(draw.hDC, TRANSPARENT);
    SetTextColor(draw.hDC, RGB(255, 255, 0));
    RECT letter{r.left, r.top + h / 8, r.right, r.top + h * 3 / 4};
    DrawTextW(draw.hDC, L"K", 1, &letter, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// The caption band lets clicks through to the window (a plain label is transparent to them):
// a press on it drags the window.
void Form1::Form_MouseDown(int x, int y) {
    RECT caption{};
    GetWindowRect(lblCap, &caption);
    MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&caption), 2);
    const POINT point{x, y};
    if (PtInRect(&caption, point)) {
        lblCap_MouseDown();
    }
}

// ---- the engine's listener ---------------------------------------------------------------

void Form1::ShowFolder(const Text& folder) {
    SetLabel(lblPath, folder);
}

void Form1::ShowFile(const Text& name) {
    SetLabel(lblFile, name);
}

void Form1::DoEvents() {
    win::DoEvents();
}

void Form1::DocumentFixed(const Text& row) {
    const int count = _wtoi(TextOf(lblCnt).c_str()) + 1;
    SetLabel(lblCnt, std::to_wstring(count));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(SendMessageW(ListView1, LVM_GETITEMCOUNT, 0, 0));
    std::wstring text = row;
    item.pszText = text.data();
    SendMessageW(ListView1, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void Form1::Beep(unsigned frequency, unsigned milliseconds) {
    ::Beep(frequency, milliseconds);
}

// ---- messages ---------------------------------------------------------------------------------

LRESULT CALLBACK Form1::PathBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                    DWORD_PTR self) {
    if (msg == WM_DROPFILES) {
        win::UniqueDrop drop(reinterpret_cast<HDROP>(wp));
        reinterpret_cast<Form1*>(self)->txtPath_OLEDragDrop(FilesOf(drop.Get()));
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT Form1::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (win::Dispatch<kRoutes>(*this, msg, wp, lp)) {
        return 0;
    }
    switch (msg) {
    case WM_CREATE:
        return Form_Load() ? 0 : -1;
    case WM_CLOSE:
        Form_Unload();
        return 0;
    case WM_ACTIVATE:
        // The control that had the focus gets it back, at first cmdScan.
        return focus_.OnActivate(Hwnd(), wp) ? 0 : Default(msg, wp, lp);
    case kMsgDropRefused:
        ShowDropRefused();
        return 0;
    case WM_DESTROY:
        RevokeDragDrop(txtPath);
        RemoveWindowSubclass(txtPath, PathBoxProc, kPathBoxSubclass);
        PostQuitMessage(0);
        return 0;
    case WM_ERASEBKGND:
        PaintBackground(reinterpret_cast<HDC>(wp));
        return 1;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        return reinterpret_cast<LRESULT>(
            LabelBrush(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
    case WM_LBUTTONDOWN:
        Form_MouseDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_DRAWITEM: {
        const auto& draw = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (draw.CtlID == static_cast<UINT>(ids::Picture1)) {
            Picture1_Paint(draw);
        }
        return TRUE;
    }
    default:
        return Default(msg, wp, lp);
    }
}

} // namespace kestrin
