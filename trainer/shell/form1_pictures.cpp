// Form1: the picture windows.  "Picture" beside Save in the build panel (a
// network of input dimension 2) and "Outputs picture" beside Save eva file
// (after an SNN run) each open one window that follows the workbench after
// every step.
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "common/path_text.h"
#include "pictures/network_picture.h"
#include "pictures/outputs_picture.h"
#include "shell/build_panel.h"
#include "shell/data_panel.h"
#include "shell/evaluation_panel.h"
#include "shell/form1.h"
#include "shell/picture_window.h"

namespace lumora {
namespace {

// The pictures' sizes when their windows first open.
constexpr QSize kNetworkWindowPicture{760, 560};
constexpr QSize kOutputsWindowPicture{900, 440};

constexpr char kNoNetworkNote[] =
    "There is no network of input dimension 2 in the build panel. Build one or open one to see its picture.";
constexpr char kOutOfDateNote[] =
    "The network in the build panel is out of date: the training vectors or the strips changed since it was "
    "built. "
    "Build again to see its picture.";
constexpr char kNoVectorsNote[] =
    "The network has input dimension 2, but no vectors of dimension 2 are loaded. Open a training or test set "
    "of dimension 2 to see the network over them.";
constexpr char kNoSnnRunNote[] =
    "There is no SNN evaluation to show. Evaluate an SNN on a test set to see its outputs.";

// The network's or test file's name with the picture's extension, where it is.
QString pictureNameBeside(const std::string& file, const char* suffix) {
    std::filesystem::path name(file);
    if (name.empty()) return {};
    name.replace_extension();
    name += suffix;
    return qtPath(name);
}

QRect onScreen(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

// What a picture window leaves in view: the panels it illustrates, and the
// other picture window where it is open.
std::vector<QRect> keptInView(std::initializer_list<const QWidget*> panels, const PictureWindow* other) {
    std::vector<QRect> keep;
    for (const QWidget* panel : panels) keep.push_back(onScreen(*panel));
    if (other && other->isVisible()) keep.push_back(other->frameGeometry());
    return keep;
}

void raiseWindow(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

void Form1::CommandPicture_Click() {
    if (!networkPicture_) {
        networkPicture_ = new PictureWindow(*this, platform_, QStringLiteral("NetworkPictureWindow"),
                                            QStringLiteral("Network picture"), kNetworkWindowPicture);
        // The network is drawn over the selected vectors and its layers:
        // the data and build panels stay in view.
        networkPicture_->setKeepClear(
            [this] { return keptInView({dataPanel_, buildPanel_}, outputsPicture_); });
    }
    showNetworkPicture();
    raiseWindow(*networkPicture_);
}

void Form1::CommandOutputsPicture_Click() {
    if (!outputsPicture_) {
        outputsPicture_ = new PictureWindow(*this, platform_, QStringLiteral("OutputsPictureWindow"),
                                            QStringLiteral("Outputs picture"), kOutputsWindowPicture);
        // The counters and the cutoff bars the histogram follows stay in
        // view.
        outputsPicture_->setKeepClear([this] { return keptInView({evaluationPanel_}, networkPicture_); });
    }
    showOutputsPicture();
    raiseWindow(*outputsPicture_);
}

void Form1::renderPictures() {
    // An open window follows every step; a closed one catches up when shown.
    if (networkPicture_ && networkPicture_->isVisible()) showNetworkPicture();
    if (outputsPicture_ && outputsPicture_->isVisible()) showOutputsPicture();
}

void Form1::showNetworkPicture() {
    const std::optional<NetworkPictureSubject> subject = workbench_.networkPictureSubject();
    if (!subject) {
        networkPicture_->showNote(
            QString::fromLatin1(workbench_.builtNetworkOutOfDate() ? kOutOfDateNote : kNoNetworkNote));
        return;
    }
    if (!subject->vectors) {
        networkPicture_->showNote(QString::fromLatin1(kNoVectorsNote));
        return;
    }
    // The workbench keeps the network and the vectors where they are until
    // its next step, after which this runs again.
    const NetworkPictureInput input{*subject->network, *subject->vectors, subject->build, decimalSymbol,
                                    "Network " + subject->networkName + " over " + subject->vectorsName};
    networkPicture_->showPicture([input](QPainter& painter, QSize size) { paintNetworkPicture(painter, size, input); },
                                 qtext(input.title), pictureNameBeside(workbench_.networkFile(), ".png"));
}

void Form1::showOutputsPicture() {
    const auto& run = workbench_.evaluation();
    if (!workbench_.view().test.outputsPicture || !run) {
        outputsPicture_->showNote(QString::fromLatin1(kNoSnnRunNote));
        return;
    }
    OutputsPictureInput input = outputsOfRun(*run, workbench_.testSet(), decimalSymbol);
    const std::filesystem::path network(workbench_.networkFile());
    const std::filesystem::path test(workbench_.testFile());
    input.title = "SNN outputs of " + pathText(network.filename()) + " on " + pathText(test.filename());
    const QString title = qtext(input.title);
    outputsPicture_->showPicture([input = std::move(input)](QPainter& painter,
                                                            QSize size) { paintOutputsPicture(painter, size, input); },
                                 title, pictureNameBeside(workbench_.testFile(), "_outputs.png"));
}

}  // namespace lumora
