#include "shell/work_panel.h"

#include <QFrame>

#include "shell/click_label.h"

namespace lumora {

WorkPanel::WorkPanel(QWidget* window, const WorkFrame& work, std::string_view fileLabels,
                     std::string_view fileKind, const HoverRegistration& hover)
    : QGroupBox(qtext(work.caption), window) {
    setObjectName(qtext(work.name));
    placeInTwips(*this, work.place);
    hover(this, HoverKind::Background);

    inner_ = place(new QFrame(this), work.innerName, kInnerFramePlace);
    inner_->setFrameShape(QFrame::NoFrame);
    inner_->hide();
    hover(inner_, HoverKind::Background);

    // The name itself does nothing on a click; "Open with Notepad" opens it.
    fileName_ = makeClickLabel(this, indexedName(fileLabels, 0), QString(), kFileNamePlace);
    fileName_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fileName_->setElidedAtLeft(true);
    fileName_->setFocusPolicy(Qt::NoFocus);
    notepad_ = makeClickLabel(this, indexedName(fileLabels, 1), qtext(kOpenWithNotepad), kFileNotepadPlace);
    connect(notepad_, &ClickLabel::clicked, this, &WorkPanel::notepadClicked);
    // Three panels and the text box each have an "Open with Notepad".
    notepad_->setAccessibleName(QStringLiteral("Open the %1 with Notepad").arg(qtext(fileKind)));
    fileName_->hide();
    notepad_->hide();
    hover(fileName_, HoverKind::FileName);
    hover(notepad_, HoverKind::FileNotepad);
}

void WorkPanel::showFileName(const std::string& caption, bool name, bool notepad) {
    // A path too long for its label shows an ellipsis where it is cut.
    fileName_->setText(qtext(caption));
    fileName_->setVisible(name);
    notepad_->setVisible(notepad);
}

}  // namespace lumora
