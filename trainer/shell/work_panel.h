// What the three work panels have in common: a frame of the work area with
// its caption, the borderless inner frame that the panel shows once there
// is something to show, and the file's name with "Open with Notepad"
// beside it.
#pragma once

#include <QGroupBox>

#include <array>
#include <string>
#include <string_view>

#include "shell/panel_layout.h"

class QFrame;

namespace lumora {

class ClickLabel;

class WorkPanel : public QGroupBox {
    Q_OBJECT
public:
    // The frame `work` describes, in `window`; `fileLabels` names the
    // file-name pair ("LabelInputFilename"), `fileKind` the file for a
    // screen reader ("training file").
    WorkPanel(QWidget* window, const WorkFrame& work, std::string_view fileLabels, std::string_view fileKind,
              const HoverRegistration& hover);

    // The file's name, which shows a cut path whole as tool tip.
    ClickLabel& fileNameLabel() const { return *fileName_; }

signals:
    // "Open with Notepad" beside the file's name.
    void notepadClicked();

protected:
    QFrame* inner() const { return inner_; }
    void showFileName(const std::string& caption, bool name, bool notepad);

private:
    QFrame* inner_ = nullptr;
    ClickLabel* fileName_ = nullptr;
    ClickLabel* notepad_ = nullptr;
};

}  // namespace lumora
