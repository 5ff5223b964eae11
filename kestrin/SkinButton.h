// The two drawn buttons: DNATombol (the Scan/Stop button) and TombolClose (the "X" in the
// corner). Each paints a skin stretched over its surface, a border and a centred caption,
// and finds hover by polling the cursor every 100 ms rather than by mouse-leave messages.
#pragma once

#include "win/Handles.h"
#include "win/Window.h"

#include <functional>
#include <string>

namespace kestrin {

// What the two controls share: the look (label colour, border colour and width), the
// drawing, the hover timer and the five events raised to the container.
class SkinButton : public win::Window {
public:
    // Click and DblClick reach the container as a button's do: WM_COMMAND with BN_CLICKED or
    // BN_DOUBLECLICKED, so it routes them like any button's. The second press of a double
    // click raises DblClick, not a second Click.
    std::function<void()> Paint, Resize;
    std::function<void(short button, short shift, float x, float y)> MouseMove, MouseDown;

    // Creates the control at a place given in pixels.
    bool Create(HWND parent, int id, const RECT& bounds, const std::wstring& caption);

    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);
    bool Enabled() const;
    void SetEnabled(bool enabled);

protected:
    struct Skin {
        COLORREF top, bottom;
    };
    SkinButton(const wchar_t* className, Skin skin) : className_(className), skin_(skin) {}

    void Show(COLORREF label, COLORREF border, int width = 0); // width 0 keeps the width
    void RaiseToContainer(WORD code);
    void StartTimer();
    void StopTimer();
    bool CursorOverMe() const;
    bool OverLabel(int x, int y) const;

    virtual void OnTick() = 0;
    virtual void OnClicked() = 0;
    virtual void OnMouseMove(int x, int y) = 0;
    virtual LRESULT OnOther(UINT msg, WPARAM wp, LPARAM lp) { return Default(msg, wp, lp); }

    COLORREF labelColor_ = RGB(255, 255, 255);
    COLORREF borderColor_ = RGB(0, 0, 0);
    int borderWidth_ = 1;

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void Draw(HDC target);
    void ApplyEnabledLook();

    const wchar_t* className_;
    Skin skin_;
    win::UniqueFont font_;
    RECT labelRect_{};
    bool timerRunning_ = false;
    bool pressed_ = false;
};

class DNATombol : public SkinButton {
public:
    DNATombol();

private:
    void OnTick() override;
    void OnClicked() override;
    void OnMouseMove(int x, int y) override;
    LRESULT OnOther(UINT msg, WPARAM wp, LPARAM lp) override;
    void ShowAtRest();
    void ShowHover();
    void ShowFocus();

    bool hasFocus_ = false;
};

class TombolClose : public SkinButton {
public:
    TombolClose();

private:
    void OnTick() override;
    void OnClicked() override;
    void OnMouseMove(int x, int y) override;
    void ShowAtRest();

    bool leftOnce_ = false;
};

} // namespace kestrin
