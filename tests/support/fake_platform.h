// A platform layer for tests: file dialogs answered from a queue, and every
// message, pointer change, process start and document open recorded.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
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
    struct Asked {
        std::function<void(bool)> answered;
        bool open = false;
        QStringList* updates = nullptr;
    };
    // The asker's handle: changes the text, or closes the question unanswered.
    class Handle final : public OpenQuestion {
    public:
        explicit Handle(std::shared_ptr<Asked> asked) : asked_(std::move(asked)) {}
        ~Handle() override { asked_->open = false; }
        void setText(const QString& text) override {
            if (asked_->open) *asked_->updates << text;
        }

    private:
        std::shared_ptr<Asked> asked_;
    };
    std::shared_ptr<Asked> openQuestion_;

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
    // Answers the question that is open, as the user would.
    void answerQuestion(bool yes) {
        ASSERT_TRUE(questionOpen());
        auto answered = std::move(openQuestion_->answered);
        openQuestion_->open = false;
        openQuestion_.reset();
        answered(yes);
    }

    // ---- What the tests read ----
    std::vector<RecordedMessage> messages;
    QStringList questions;
    // The texts an open question was changed to.
    QStringList questionUpdates;
    bool questionOpen() const { return openQuestion_ && openQuestion_->open; }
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

    std::unique_ptr<OpenQuestion> askAside(const QString& text, std::function<void(bool yes)> answered) override {
        questions << text;
        sequence << QStringLiteral("question: ") + text;
        openQuestion_ = std::make_shared<Asked>(Asked{std::move(answered), true, &questionUpdates});
        return std::make_unique<Handle>(openQuestion_);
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
