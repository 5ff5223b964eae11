// Control and menu ids of Tollbeck's windows, in one place so that tests driving the
// program from outside find the same controls.
#pragma once

#include "mdlMain.h"

namespace ids {

// frmMain
enum : int {
    tabOptimizer = 1000,
    picOptimizer,
    picWin,
    picSys,
    picTools,
    fraEmpty0, // "Windows Optimizer"
    fraEmpty1, // "Jump To"
    fraEmpty2, // "Washer"
    lvwSysOpt,
    cmdCheck,
    cmdUncheck,
    cmdApply,
    cmdFixReg,
    cmdRecycle,
    cmdWash,
    txtWin,
    cmdEditWin,
    cmdSaveWin,
    lblStatusWin,
    txtSys,
    cmdEditSys,
    cmdSaveSys,
    lblStatusSys,
    lvwTools,
    Label1,
    txtCommand,
    chkAdvanced,
    cmdLaunch,
    cmdJump0, // cmdJump(0) to cmdJump(10) follow on
    cmdJumpLast = cmdJump0 + 10,
};

constexpr int cmdJump(int index) {
    return cmdJump0 + index;
}

// Menu items; About shares its id with every program of the suite.
constexpr int mnuExit = 9000;
constexpr int mnuAbout = mdlMain::kAboutCommandId;
static_assert(cmdJumpLast < mnuExit);

// frmInfo
enum : int {
    prgInfo = 101,
    lblM0 = 102,
};

} // namespace ids
