/*
 * Forwards common-control registration to win::RegisterCommonControls and returns its result.
 */
#include "mdlMain.h"

#include "win/Ui.h"

namespace mdlMain {

bool RegisterCommonControls() {
    return win::RegisterCommonControls();
}

} // namespace mdlMain
