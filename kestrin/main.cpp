// Start-up: the extended common controls, then the one window and its message loop.
#include "Form1.h"
#include "win/Ui.h"

#include <commctrl.h>
#include <ole2.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls{8, ICC_USEREX_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    OleInitialize(nullptr); // drops onto the path box arrive by OLE
    kestrin::Form1 form;
    if (!form.Create()) {
        return 0; // another copy runs
    }
    return win::RunMessageLoop();
}
