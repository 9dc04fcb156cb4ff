// Form1: the Show and Explain entries, the text box and the text editor.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>

#include "shell/form1.h"
#include "shell/platform.h"

namespace lumora {

QString Form1::documentPath(const QString& fileName) const { return documentsFolder_ + u'/' + fileName; }

QString Form1::topicFilePath(const QString& topic) const { return workFolder_ + u'/' + topic + QStringLiteral(".txt"); }

void Form1::LabelSHOW_Click(int index) { openHelpEntry(HelpFrame::Show, index); }

void Form1::LabelEXPLAIN_Click(int index) { openHelpEntry(HelpFrame::Explain, index); }

void Form1::openHelpEntry(HelpFrame frame, int index) {
    // An entry without a document makes the click do nothing.
    const auto document = helpDocument(frame, index);
    if (!document) return;
    if (document->isPdf) {
        openPdfDocument(*document);
    } else {
        showTextDocument(*document);
    }
}

void Form1::showTextDocument(const HelpDocument& document) {
    // LabelNotepad_Click later builds its file name from this, so it must change together with the
    // text shown.
    TopicName = QString::fromStdString(document.topic);
    const QString text = readTextDocument(documentPath(QString::fromStdString(document.fileName)));
    // Recorded only while the box is closed. When a second document replaces the first, the focus
    // may be in the box itself, and the original opener must be kept.
    if (!Text1->isVisible()) textOpener_ = QApplication::focusWidget();
    placeInTwips(*Text1, kTextBoxPlace);
    Text1->setPlainText(text);
    Text1->show();
    Text1->raise();
    // Raised after the text box, so that both labels lie above it.
    for (QLabel* label : {LabelClose, LabelNotepad}) {
        label->show();
        label->raise();
    }
    coverWorkArea(true);
    Text1->setFocus(Qt::OtherFocusReason);
}

void Form1::openPdfDocument(const HelpDocument& document) {
    const QString path = documentPath(QString::fromStdString(document.fileName));
    if (!platform_.openDocument(path)) {
        // The message is also told whether the file exists, since a failed open alone does not
        // show that.
        platform_.showMessage(pdfNotFoundMessage(document.fileName, QFileInfo::exists(path)), MessageIcon::None);
    }
}

void Form1::LabelClose_Click() {
    // The work panels take keys again before the focus may go back to one of them.
    coverWorkArea(false);
    LabelClose->hide();
    Text1->hide();
    LabelNotepad->hide();
    // The pointer is null if the opener was deleted meanwhile; a hidden or disabled opener does
    // not get the focus back.
    if (textOpener_ && textOpener_->isVisible() && textOpener_->isEnabled()) textOpener_->setFocus(Qt::OtherFocusReason);
}

void Form1::LabelNotepad_Click() {
    const QString path = topicFilePath(TopicName);
    // The user's data folder exists only once something was written to it.
    QDir().mkpath(workFolder_);
    // Only Failed stops here; any other result goes on to the editor. A topic "abc" is written as
    // abc.txt in the work folder.
    if (writeTopicFileOnce(path, Text1->toPlainText()) == TopicFileWrite::Failed) {
        // The text stays on screen: nothing of it is lost.
        platform_.showMessage(QStringLiteral("Could not write ") + path, MessageIcon::None);
        return;
    }
    if (!platform_.openInTextEditor(path)) {
        platform_.showMessage(QStringLiteral("Could not start the text editor for ") + path, MessageIcon::None);
    }
    // Reached even when the editor did not start, as the topic file is in place by then.
    LabelClose_Click();
}

void Form1::openFileInTextEditor(const std::string& file) {
    // With no file name there is nothing to open, and no message is shown.
    if (file.empty()) return;
    const QString path = qtext(file);
    if (!platform_.openInTextEditor(path)) {
        platform_.showMessage(QStringLiteral("Could not start the text editor for ") + path, MessageIcon::None);
    }
}

}  // namespace lumora
