/*
 * Checks when a graphical display counts as available and where a message goes when no box can be
 * shown. The environment is shared by the whole process, so the tests that depend on it set the
 * variables they need before asking.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "common/message_box.h"

namespace lumora {
namespace {

void clearDisplayEnvironment() {
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
}

TEST(MessageBox, NoDisplayMeansNoGui) {
    clearDisplayEnvironment();
    EXPECT_FALSE(guiAvailable());
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Naming xcb is not enough, since that platform needs an X display to connect to.
    EXPECT_FALSE(guiAvailable());
    ::setenv("DISPLAY", ":0", 1);
    EXPECT_TRUE(guiAvailable());
    // Drops DISPLAY again, so the next result rests on the offscreen platform alone.
    clearDisplayEnvironment();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_TRUE(guiAvailable());
}

TEST(MessageBox, WithoutApplicationTheTextGoesToStandardError) {
    ::testing::internal::CaptureStderr();
    showMessage("first line\r\nsecond line\r\n", MessageIcon::None, "title");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "first line\nsecond line\n");
}

TEST(MessageBox, OffscreenPlatformWritesToStandardErrorAndReturns) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps referring to argc and argv, so they are declared before it and outlive
    // it.
    int argc = 1;
    char name[] = "message_box_tests";
    char* argv[] = {name, nullptr};
    const QApplication application(argc, argv);
    EXPECT_FALSE(messageBoxesVisible());
    ::testing::internal::CaptureStderr();
    showMessage("Lumora Vexil already running", MessageIcon::Warning, "Lumora");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Lumora Vexil already running\n");
}

}  // namespace
}  // namespace lumora
