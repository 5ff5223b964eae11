#include "Ui.h"

#include "Handles.h"

#include <commctrl.h>

#include <cstring>
#include <map>

namespace win {

namespace {

// The owners that RunModal disabled, by dialog, for EndModal.
std::map<HWND, HWND>& DisabledOwners() {
    static std::map<HWND, HWND> owners;
    return owners;
}

// The wide forms throughout: typed characters outside the ANSI code page reach Unicode
// windows whole, and Windows converts for the ANSI ones.
void Dispatch(MSG& msg) {
    HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && IsDialogMessageW(root, &msg)) {
        return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

} // namespace

bool RegisterCommonControls() {
    INITCOMMONCONTROLSEX record{};
    record.dwSize = 8;
    record.dwICC = ICC_USEREX_CLASSES;
    const bool ok = InitCommonControlsEx(&record) != FALSE;
    // The list view, tab strip and progress bar are registered by name as well: older
    // common controls register only the classes asked for.
    record.dwICC = ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES |
                   ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&record);
    return ok;
}

bool DoEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        Dispatch(msg);
    }
    return true;
}

int RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        Dispatch(msg);
    }
    return static_cast<int>(msg.wParam);
}

void RunModal(HWND dialog, HWND owner) {
    if (dialog == nullptr) {
        return;
    }
    const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        EnableWindow(owner, FALSE);
        DisabledOwners()[dialog] = owner;
    }
    ShowWindow(dialog, SW_SHOW);
    MSG msg;
    while (IsWindow(dialog)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // Keep the quit request for the main loop.
            PostQuitMessage(got == 0 ? static_cast<int>(msg.wParam) : 1);
            break;
        }
        Dispatch(msg);
    }
    DisabledOwners().erase(dialog);
    if (ownerWasEnabled) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
}

void EndModal(HWND dialog) {
    // Only an owner that RunModal disabled: one that was disabled before stays so.
    const auto owner = DisabledOwners().find(dialog);
    if (owner != DisabledOwners().end()) {
        EnableWindow(owner->second, TRUE);
        DisabledOwners().erase(owner);
    }
    DestroyWindow(dialog);
}

int MsgBox(HWND owner, const std::string& text, const std::string& title, UINT flags) {
    return MessageBoxA(owner, text.c_str(), title.c_str(), flags);
}

int MsgBox(HWND owner, const std::wstring& text, const std::wstring& title, UINT flags) {
    return MessageBoxW(owner, text.c_str(), title.c_str(), flags);
}

bool AnotherInstanceRunning(const char* name) {
    static UniqueHandle mutex;
    mutex.Reset(CreateMutexA(nullptr, FALSE, name));
    return mutex && GetLastError() == ERROR_ALREADY_EXISTS;
}

Version ProgramVersion() {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(VS_VERSION_INFO),
                               MAKEINTRESOURCEA(16)); // RT_VERSION
    if (info == nullptr) {
        return {};
    }
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, info)));
    const DWORD size = SizeofResource(module, info);
    if (data == nullptr) {
        return {};
    }
    // The fixed part follows the key "VS_VERSION_INFO"; find it by its signature rather
    // than by walking the padding rules.
    for (DWORD at = 0; at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
        VS_FIXEDFILEINFO fixed;
        std::memcpy(&fixed, data + at, sizeof fixed);
        if (fixed.dwSignature == 0xFEEF04BD) {
            return Version{HIWORD(fixed.dwFileVersionMS), LOWORD(fixed.dwFileVersionMS),
                           HIWORD(fixed.dwFileVersionLS), LOWORD(fixed.dwFileVersionLS)};
        }
    }
    return {};
}

void SetTopmost(HWND hwnd, bool on) {
    SetWindowPos(hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

} // namespace win
