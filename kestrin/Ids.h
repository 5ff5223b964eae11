// Control ids of Kestrin's window and the messages its drawn buttons answer, shared with
// the tests that drive the program from outside.
#pragma once

#include <windows.h>

namespace ids {

enum : int {
    lblCap = 101,
    Image1,
    TombolClose1,
    Label1,
    txtPath,
    Label6,
    cmdScan,
    Label2,
    lblPath,
    Label3,
    lblFile,
    Label5,
    lblCnt,
    Check1,
    ListView1,
    Picture1,
};

// Read back a drawn button's look: colours as COLORREF, the border width in pixels of the
// design (1 or 3), and whether its hover timer runs (1 or 0).
constexpr UINT kMsgGetLabelColor = WM_APP + 1;
constexpr UINT kMsgGetBorderColor = WM_APP + 2;
constexpr UINT kMsgGetBorderWidth = WM_APP + 3;
constexpr UINT kMsgGetTimerRunning = WM_APP + 4;

constexpr wchar_t kDnaTombolClass[] = L"KestrinDNATombol";
constexpr wchar_t kTombolCloseClass[] = L"KestrinTombolClose";

} // namespace ids
