// A private application folder, settings file and lock for window and
// start-up tests, with the fake platform.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <ostream>

#include <memory>
#include <string_view>

#include "common/number_format.h"
#include "shell/form1.h"
#include "shell/instance_lock.h"
#include "shell/settings_store.h"
#include "shell/startup.h"
#include "shell/window_layout.h"
#include "support/fake_platform.h"
#include "support/qt_test_application.h"
#include "support/temp_folder.h"

namespace lumora::testing {

// A control of the window by the name the window gives it; the test fails
// where there is none.
template <typename Control>
Control* windowControl(const QWidget& window, const QString& name) {
    auto* found = window.findChild<Control*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// "LabelSHOW(3)": the name of one control of an array of them.
template <typename Index>
QString indexed(std::string_view array, Index index) {
    return QString::fromStdString(indexedName(array, static_cast<int>(index)));
}

}  // namespace lumora::testing

namespace lumora {
using testing::indexed;
using testing::windowControl;
}  // namespace lumora

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{';
    for (const auto& text : texts) *out << " \"" << text.toStdString() << '"';
    *out << " }";
}

namespace lumora::testing {

inline QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

class ShellTest : public ::testing::Test {
protected:
    ShellTest() { std::filesystem::create_directories(app.path()); }

    NumberFormatProbeResult acceptedFormat() const { return classifyProbeText("1,000.1"); }

    StartupServices services() { return {platform, settings, lock, singleFolder(app.path())}; }

    void storeBothFlags() {
        settings.write(kControlsRegisteredKey, QStringLiteral("True"));
        settings.write(kDataFilesGeneratedKey, QStringLiteral("True"));
    }

    // A window after a quiet start: both flags stored, no generator.
    std::unique_ptr<Form1> startQuietly() {
        storeBothFlags();
        auto window = startMainProgram(acceptedFormat(), services());
        platform.messages.clear();
        return window;
    }

    std::optional<QString> stored(const char* key) const { return SettingsStore(settingsFile).read(key); }

    TempFolder scratch;
    TempFolder app;
    const QString settingsFile = qpath(scratch.path() / "LumoraZorv21.ini");
    const QString lockFile = qpath(scratch.path() / "Lumora2.lock");
    FakePlatform platform;
    SettingsStore settings{settingsFile};
    SingleInstanceLock lock{lockFile};
};

}  // namespace lumora::testing
