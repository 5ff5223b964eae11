// The About window, driven from outside through a real program, as a user would.
#include "UiDriver.h"
#include "frmAbout.h"
#include "mdlMain.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace std::chrono_literals;

namespace {

class AboutWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.Start(TOOLKIT_PROGRAM_ABOUTHOST));
        main = program.WaitForWindow("About Host");
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override { program.Close(main); }

    HWND OpenAbout() {
        ui::Command(main, mdlMain::kAboutCommandId);
        return program.WaitForWindow("About");
    }

    ui::Program program;
    HWND main = nullptr;
};

TEST_F(AboutWindow, ShowsNameVersionPictureAndOkInItsPlaces) {
    HWND about = OpenAbout();
    ASSERT_NE(about, nullptr);

    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::lblProduct)), "About Host");
    // Built from the host's version resource (1.3.0.0): major and minor only.
    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::lblVersion)), "Version: 1.3");
    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::cmdOK)), "OK");

    const LONG style = GetWindowLongA(about, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_FALSE(style & WS_SYSMENU) << "no control box";
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(ui::IsTopmost(about));
    EXPECT_EQ(GetWindow(about, GW_OWNER), main);
    EXPECT_FALSE(IsWindowEnabled(main)) << "modal: the owner waits";

    // The picture holds an icon of 64 x 64 pixels at the top left.
    HWND picture = ui::Control(about, frmAbout::picLogo);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(SendMessageA(picture, STM_GETICON, 0, 0), 0);

    // Centred on the screen (within a few pixels), OK at the bottom right.
    RECT window{}, work{}, ok{}, client{}, name{};
    GetWindowRect(about, &window);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(std::abs((window.left + window.right) - (work.left + work.right)), 4);
    EXPECT_LE(std::abs((window.top + window.bottom) - (work.top + work.bottom)), 4);
    GetWindowRect(ui::Control(about, frmAbout::cmdOK), &ok);
    GetWindowRect(ui::Control(about, frmAbout::lblProduct), &name);
    GetClientRect(about, &client);
    MapWindowPoints(about, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_GT(ok.left, (client.left + client.right) / 2);
    EXPECT_GT(ok.top, (client.top + client.bottom) / 2);
    EXPECT_LE(ok.right, client.right);
    EXPECT_LE(ok.bottom, client.bottom);
    RECT pictureRect{};
    GetWindowRect(picture, &pictureRect);
    EXPECT_GE(name.left, pictureRect.right) << "the name stands right of the picture";
}

TEST_F(AboutWindow, OkClosesItAndGivesTheOwnerBack) {
    HWND about = OpenAbout();
    ASSERT_NE(about, nullptr);
    ui::Click(ui::Control(about, frmAbout::cmdOK));
    EXPECT_TRUE(ui::WaitFor([&] { return !IsWindow(about); }));
    EXPECT_TRUE(ui::WaitFor([&] { return IsWindowEnabled(main) != FALSE; }));
    EXPECT_TRUE(program.Running());
    // It opens again, a fresh window.
    HWND again = OpenAbout();
    ASSERT_NE(again, nullptr);
    ui::PressKey(ui::Control(again, frmAbout::cmdOK), VK_RETURN);
    EXPECT_TRUE(ui::WaitFor([&] { return !IsWindow(again); }));
}

TEST_F(AboutWindow, OkGivesTheActivationBackToTheOwnerNotToAnotherProgram) {
    // Windows activates the next enabled window when the active one goes: with the
    // owner still disabled at that moment, it would be this one.
    ui::OtherWindow other("Another program");
    ASSERT_NE(other.Hwnd(), nullptr);
    ASSERT_TRUE(ui::BringToFront(main));
    HWND about = OpenAbout();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(ui::WaitFor([&] { return GetForegroundWindow() == about; }));
    const int activations = other.Activations();

    ui::Click(ui::Control(about, frmAbout::cmdOK));
    ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(about); }));
    EXPECT_TRUE(ui::WaitFor([&] { return GetForegroundWindow() == main; }, 2s));
    EXPECT_EQ(other.Activations(), activations) << "the other program's window was activated";
}

TEST_F(AboutWindow, ASecondCopyEndsWithoutAWindow) {
    ui::Program second;
    ASSERT_TRUE(second.Start(TOOLKIT_PROGRAM_ABOUTHOST));
    EXPECT_TRUE(second.WaitForExit(10s));
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_EQ(ui::FindTopLevel(second.Id(), ""), nullptr);
    EXPECT_TRUE(program.Running());
}

} // namespace
