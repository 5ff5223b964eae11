// Control and menu ids of Quenwick's windows, shared with the tests that drive them.
#pragma once

#include "mdlMain.h"

#include <windows.h>

namespace ids {

// frmMain
enum Main : int {
    fraMode = 100,
    optBeginner,
    optExpert,
    cboBeginner,
    cboExpert,
    fraList,
    lvwStartUp,
    fraAction,
    cmdAdd,
    cmdModify,
    cmdDelete,
    cmdLocate,
};

// frmMain's menu items.
enum Menu : int {
    mnuOpenSystemConfig = 200,
    mnuExit,
    mnuAddNew,
    mnuModify,
    mnuDelete,
    mnuLocate,
    mnuRefresh,
    mnuAbout = mdlMain::kAboutCommandId,
};

// frmAdd and frmModify: OK and Cancel carry the dialog ids, so Enter and Escape work.
enum Dialog : int {
    lblStart = 300,
    lblDisplayName,
    txtDisplayName,
    lblPath,
    txtPath,
    cmdPath,
    cmdOK = IDOK,
    cmdCancel = IDCANCEL,
};

// Answered by frmMain with GetMenuState for the menu item id in wParam. Wine cannot read
// another process's menu, so this is how a test outside sees which items are enabled.
inline constexpr const char* kMenuStateMessage = "Marrowby.Quenwick.MenuState";

} // namespace ids
