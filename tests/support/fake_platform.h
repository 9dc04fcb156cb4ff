// A platform layer for tests: file dialogs answered from a queue, and every
// message, pointer change, process start and document open recorded.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

#include "shell/platform.h"

namespace lumora::testing {

struct RecordedMessage {
    QString text;
    MessageIcon icon = MessageIcon::None;
};

struct RecordedProcess {
    QString program;
    QStringList arguments;
    bool waited = false;
};

class FakePlatform final : public Platform {
public:
    // ---- What the tests set ----
    std::deque<FileDialogResult> dialogAnswers;
    WaitedProcess waitedResult = WaitedProcess::Ended;
    // When set, runs a waited-for process instead of answering waitedResult.
    std::function<WaitedProcess(const QString&, const QStringList&)> waitWith;
    bool documentsOpen = true;
    bool editorStarts = true;
    // Runs while a waited-for process "runs", to look at the window then.
    std::function<void()> duringWait;

    // ---- What the tests read ----
    std::vector<RecordedMessage> messages;
    std::vector<FileDialogRequest> dialogRequests;
    std::vector<bool> pointerChanges;
    int pendingEventPasses = 0;
    std::vector<RecordedProcess> processes;
    QStringList documents;
    QStringList editedFiles;
    // Messages and process starts in the order they happened.
    QStringList sequence;

    void showMessage(const QString& text, MessageIcon icon) override {
        messages.push_back({text, icon});
        sequence << QStringLiteral("message: ") + text;
    }

    FileDialogResult showFileDialog(const FileDialogRequest& request) override {
        dialogRequests.push_back(request);
        if (dialogAnswers.empty()) {
            ADD_FAILURE() << "unexpected file dialog: " << request.title.toStdString();
            return {FileDialogOutcome::Cancelled, request.fileName};
        }
        FileDialogResult answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        if (answer.outcome != FileDialogOutcome::Accepted) answer.fileName = request.fileName;
        return answer;
    }

    void setBusyPointer(bool busy) override { pointerChanges.push_back(busy); }

    void processPendingEvents() override { ++pendingEventPasses; }

    WaitedProcess runAndWait(const QString& program, const QStringList& arguments) override {
        processes.push_back({program, arguments, true});
        sequence << QStringLiteral("wait: ") + program;
        if (duringWait) duringWait();
        return waitWith ? waitWith(program, arguments) : waitedResult;
    }

    bool openDocument(const QString& path) override {
        documents << path;
        return documentsOpen;
    }

    bool openInTextEditor(const QString& path) override {
        editedFiles << path;
        return editorStarts;
    }
};

}  // namespace lumora::testing
