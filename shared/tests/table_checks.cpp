// Window tables with one mistake each, compiled by the shared_table_check_* tests: the
// mistake must stop the build with its own message. Without a case defined it compiles.
#include "win/Form.h"
#include "win/Menu.h"
#include "win/Routes.h"
#include "win/Window.h"

#include <commctrl.h>

namespace {

using win::ControlKind;

// The third number is the parent's id, 0 for the window itself; LATE_PANEL lists button 13 before
// its parent 12, DUPLICATE_CONTROL repeats id 11, and MISSING_FONT asks for font 2, while kFonts
// holds only 0 and 1.
constexpr win::ControlSpec kLayout[] = {
    {ControlKind::Panel, 10, 0, 0, 0, 100, 100, nullptr},
    {ControlKind::Button, 11, 10, 0, 0, 100, 100, "Start"},
#if defined(LATE_PANEL)
    {ControlKind::Button, 13, 12, 0, 0, 100, 100, "Early"},
#endif
    {ControlKind::Panel, 12, 0, 0, 0, 100, 100, nullptr},
    {ControlKind::ListView, 20, 0, 0, 0, 100, 100, nullptr, 0, 0, 1},
#if defined(DUPLICATE_CONTROL)
    {ControlKind::Button, 11, 0, 0, 0, 100, 100, "Again"},
#endif
#if defined(MISSING_FONT)
    {ControlKind::Label, 30, 0, 0, 0, 100, 100, "Bolder", 0, 0, 2},
#endif
};

// Font 0 is regular and font 1 is bold, which the list view asks for.
constexpr win::FontSpec kFonts[] = {{"Tahoma", 8.25}, {"Tahoma", 8.25, true}};

// The separator sits between Start and Exit.
constexpr win::MenuItem kItems[] = {{100, "&Start"}, win::kSeparator, {101, "E&xit"}};
#if defined(DUPLICATE_MENU_ITEM)
// This reuses id 101, which Exit already has in the File menu.
constexpr win::MenuItem kMoreItems[] = {{101, "&About"}};
#else
constexpr win::MenuItem kMoreItems[] = {{102, "&About"}};
#endif
constexpr win::MenuSpec kMenus[] = {{"&File", kItems}, {"&Help", kMoreItems}};

class Form : public win::Window {
public:
    void Load();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void cmdStart_Click() {}
    void cmdJump_Click(int) {}
    void lvwList_ColumnClick(const NMHDR&) {}

    HWND cmdStart = nullptr;
    HWND lvwList = nullptr;
    win::Fonts fonts_;
    // UNKNOWN_BINDING binds id 99, which no control has, and MEMBER_BOUND_TWICE binds cmdStart to
    // a second id.
    static constexpr win::Binding<Form> kBindings[] = {
        {11, &Form::cmdStart},
#if defined(UNKNOWN_BINDING)
        {99, &Form::lvwList},
#elif defined(MEMBER_BOUND_TWICE)
        {20, &Form::cmdStart},
#else
        {20, &Form::lvwList},
#endif
    };
    // The route for 40 carries a 3 and a handler that takes an int; ROUTE_INSIDE_ARRAY adds id 42
    // to clash with it, and HEADER_FOR_COMMAND pairs a button notification with a handler that
    // takes an NMHDR.
    static constexpr win::Route<Form> kRoutes[] = {
        {11, BN_CLICKED, &Form::cmdStart_Click},
        {100, BN_CLICKED, &Form::cmdStart_Click},
        {40, BN_CLICKED, &Form::cmdJump_Click, 3},
        {20, LVN_COLUMNCLICK, &Form::lvwList_ColumnClick},
#if defined(DUPLICATE_ROUTE)
        {100, BN_CLICKED, &Form::cmdStart_Click},
#endif
#if defined(ROUTE_INSIDE_ARRAY)
        {42, BN_CLICKED, &Form::cmdStart_Click},
#endif
#if defined(HEADER_FOR_COMMAND)
        {11, BN_DOUBLECLICKED, &Form::lvwList_ColumnClick},
#endif
    };
};

void Form::Load() {
    // The window is built with no style and an empty rectangle; only whether this compiles
    // matters.
    CreateWindowAt({L"TableChecks"}, "", 0, 0, RECT{}, nullptr, win::CreateMenuBar<kMenus>());
    win::SetUpControls<kLayout, kFonts, kBindings>(*this, fonts_);
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    return win::Dispatch<kRoutes>(*this, msg, wp, lp) ? 0 : Default(msg, wp, lp);
}

} // namespace

// A use outside the anonymous namespace makes the form's Load, and so the table checks, get
// compiled.
void LoadTableChecksForm() {
    Form form;
    form.Load();
}
