// A started window with data files in its application folder's DATA
// folder, and file dialogs answered from the fake platform's queue.
#pragma once

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <string_view>

#include "binding/engine_binding.h"
#include "shell/click_label.h"
#include "shell/grid_view.h"
#include "support/network_fixtures.h"
#include "weights/weight_writer.h"
#include "shell_fixture.h"

namespace lumora::testing {

// Every control of a container lies inside it, none covers another, and
// every caption fits its control.
inline void expectLaidOut(QWidget* container) {
    std::vector<QWidget*> controls;
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden() || child->objectName().isEmpty() || child->objectName().startsWith("qt_")) continue;
        // The thin cutoff bars lie over one another by design.
        if (!child->objectName().startsWith("Shape")) controls.push_back(child);
        const QString name = child->objectName();
        EXPECT_TRUE(container->rect().contains(child->geometry())) << name.toStdString();
        // A file name too long for its label is shown cut, with an ellipsis.
        if (auto* label = qobject_cast<QLabel*>(child)) {
            const auto* click = dynamic_cast<ClickLabel*>(label);
            const QString shown = click ? click->shownText() : label->text();
            EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width())
                << name.toStdString() << " \"" << shown.toStdString() << '"';
        }
        if (auto* button = qobject_cast<QPushButton*>(child)) {
            // The caption with the room its frame takes on either side.
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, button->width())
                << name.toStdString();
        }
        if (auto* frame = qobject_cast<QGroupBox*>(child)) {
            EXPECT_LE(frame->fontMetrics().horizontalAdvance(frame->title()) + 20, frame->width())
                << name.toStdString();
        }
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << controls[i]->objectName().toStdString() << " and " << controls[j]->objectName().toStdString();
        }
    }
}

class PanelTest : public ShellTest {
protected:
    void SetUp() override { start(acceptedFormat()); }

    // "1.000,1" starts the window under the "," decimal symbol.
    void start(const NumberFormatProbeResult& format) {
        storeBothFlags();
        window = startMainProgram(format, services());
        ASSERT_NE(window, nullptr);
        platform.messages.clear();
        std::filesystem::create_directories(app.path() / "DATA");
    }

    // The engine beside the program, as in the application folder.
    void placeEngine() const {
        std::filesystem::copy_file(std::filesystem::path(LUMORA_APP_DIR) / engineLibraryFileName(),
                                   app.path() / engineLibraryFileName());
    }

    std::filesystem::path dataFile(const std::string& name, std::string_view text) const {
        return app.write("DATA/" + name, text);
    }
    QString dataPattern(const char* pattern) const { return qpath(app.path()) + "/DATA/" + pattern; }

    void answerDialog(const std::filesystem::path& file) {
        platform.dialogAnswers.push_back({FileDialogOutcome::Accepted, qpath(file)});
    }
    void answerDialog(FileDialogOutcome outcome) { platform.dialogAnswers.push_back({outcome, QString()}); }

    void openTraining(const std::filesystem::path& file) {
        answerDialog(file);
        windowControl<QPushButton>(*window, "CommandOpenData")->click();
    }

    // A test set loaded as a user loads one: a network of its dimension
    // opened first (one hyperplane, one cell), then the test file.
    void openTestSet(const std::filesystem::path& file, int dimension) {
        std::vector<float> plane(static_cast<std::size_t>(dimension) + 1, 1.0f);
        const NetworkWeights network = lumora::testing::networkOf(
            lumora::testing::layerOf(1, dimension + 1, plane), lumora::testing::layerOf(1, 2, {-0.5f, 1}),
            lumora::testing::layerOf(1, 2, {-0.5f, 1}));
        answerDialog(dataFile("for_test_" + std::to_string(dimension) + ".hvs",
                              hvsFileText(network, DecimalSymbol::Point)));
        windowControl<QPushButton>(*window, "CommandOpenWeights")->click();
        answerDialog(file);
        windowControl<QPushButton>(*window, "CommandOpenTest")->click();
        ASSERT_TRUE(window->workbench().testSetLoaded());
    }

    GridModel& dataGrid() const { return windowControl<GridView>(*window, "GridInputVectors")->grid(); }
    GridModel& testGrid() const { return windowControl<GridView>(*window, "GridTestVectors")->grid(); }

    // The grid row of the 1-vec or 0-vec with this ordinal (from 1).
    static int oneVecRow(const VectorSet& set, int ordinal) { return set.exRows[ordinal - 1] + 1; }
    static int zeroVecRow(const VectorSet& set, int ordinal) { return set.xxRows[ordinal - 1] + 1; }

    QStringList messageTexts() const {
        QStringList texts;
        for (const auto& message : platform.messages) texts << message.text;
        return texts;
    }

    std::unique_ptr<Form1> window;
};

}  // namespace lumora::testing
