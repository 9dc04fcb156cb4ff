// The platform layer of the main program: every message box, file dialog,
// hourglass pointer, process start, document open and text-editor start goes
// through one Platform object, so that the window's behaviour can be tested
// with a fake that answers dialogs from a queue and records what was asked.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "common/message_box.h"

namespace lumora {

enum class FileDialogMode { Open, Save };

enum class FileDialogOutcome { Accepted, Cancelled, Failed };

struct FileDialogRequest {
    // The initial file name, or a folder followed by a wildcard pattern
    // ("<app>/DATA/*.vpo") to open the dialog in that folder.
    QString fileName;
    // Description and pattern pairs separated by "|":
    // "Vector Precedes Output .vpo vector datafiles|*.vpo".
    QString filter;
    FileDialogMode mode = FileDialogMode::Open;
    QString title;
};

struct FileDialogResult {
    FileDialogOutcome outcome = FileDialogOutcome::Cancelled;
    // The chosen file when accepted, otherwise the request's file name.
    QString fileName;
};

// How a waited-for process ended: Ended with exit status 0, Failed with
// another status or by a signal.
enum class WaitedProcess { NotStarted, Ended, Failed };

// A question with Yes and No that does not wait for its answer.  Until the
// user answers, its asker may change its text; dropping the handle closes it
// unanswered.
class OpenQuestion {
public:
    virtual ~OpenQuestion() = default;
    virtual void setText(const QString& text) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // A modal box with an OK button (standard error where no screen is).
    virtual void showMessage(const QString& text, MessageIcon icon) = 0;

    // A question with Yes and No buttons over the window; `answered` runs
    // with true for Yes once the user answers, while the window's events go
    // on meanwhile.
    virtual std::unique_ptr<OpenQuestion> askAside(const QString& text, std::function<void(bool yes)> answered) = 0;

    virtual FileDialogResult showFileDialog(const FileDialogRequest& request) = 0;

    // The hourglass pointer over the whole program, or the normal pointer.
    virtual void setBusyPointer(bool busy) = 0;

    // One pass of the pending window events, so a wait state gets painted
    // before a long blocking call.
    virtual void processPendingEvents() = 0;

    // Starts `program` with `arguments` (each passed as one argument, no
    // shell) and blocks without time limit until it has ended.
    virtual WaitedProcess runAndWait(const QString& program, const QStringList& arguments) = 0;

    // Hands a document to the application associated with its type; false
    // when the document does not exist or no application could be started.
    virtual bool openDocument(const QString& path) = 0;

    // Opens a file in the platform's plain-text editor; false when the
    // editor could not be started.
    virtual bool openInTextEditor(const QString& path) = 0;
};

// "desc|*.x|desc2|*.y" as a Qt file-dialog filter: "desc (*.x);;desc2 (*.y)".
QString qtFileFilter(const QString& pairs);

// Splits an initial dialog name into the folder to start in and the file
// name to offer, without trailing blanks; a wildcard name offers nothing.
struct DialogStart {
    QString folder;
    QString offeredName;
};
DialogStart dialogStart(const QString& initialName);

}  // namespace lumora
