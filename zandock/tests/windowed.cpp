// A program with a window, as Notepad is, for the console window's tests:
//   zandock_windowed TITLE [stay]
// shows a top-level window titled TITLE. A close request closes it; with "stay" it only
// adds " (close asked)" to the title and stays, as a program asking "Save changes?" does.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

bool g_stay = false;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CLOSE:
        if (g_stay) {
            const int length = GetWindowTextLengthW(hwnd);
            std::wstring title(static_cast<size_t>(length) + 1, L'\0');
            title.resize(static_cast<size_t>(GetWindowTextW(hwnd, title.data(), length + 1)));
            SetWindowTextW(hwnd, (title + L" (close asked)").c_str());
            return 0;
        }
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring title = argc > 1 ? argv[1] : L"Zandock windowed test";
    g_stay = argc > 2 && std::wstring(argv[2]) == L"stay";
    LocalFree(argv);

    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"ZandockWindowedTest";
    RegisterClassW(&wc);
    HWND window = CreateWindowW(wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 20, 20, 240,
                                120, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
