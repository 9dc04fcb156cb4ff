// The window's plain rules: layout tables, hover borders, help entries,
// file-dialog arguments and the text viewer's file work.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <set>
#include <span>
#include <string>

#include "shell/help_documents.h"
#include "shell/hover_rules.h"
#include "shell/platform.h"
#include "shell/tool_tips.h"
#include "shell/window_layout.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

// The outer rectangle's own left and top are not used: the inner place is taken as measured from
// the outer's top left corner. Touching the far edge still counts as inside.
bool inside(const TwipRect& inner, const TwipRect& outer) {
    return inner.left >= 0 && inner.top >= 0 && inner.left + inner.width <= outer.width &&
           inner.top + inner.height <= outer.height;
}

// Both places must be measured from the same corner. The comparisons are strict, so neighbours
// that only share an edge do not overlap: with a at left 0 and width 100 and b at left 100, 100 <
// 100 is false.
bool overlap(const TwipRect& a, const TwipRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

TEST(WindowLayout, WorkFramesTextBoxAndTopBandFitTheClientArea) {
    for (const auto& frame : kWorkFrames) EXPECT_TRUE(inside(frame.place, kWindowPlace)) << frame.name;
    for (const auto& control : kTopBand) EXPECT_TRUE(inside(control.place, kWindowPlace)) << control.name;
    EXPECT_TRUE(inside(kTextBoxPlace, kWindowPlace));
    EXPECT_EQ(twipsToPixels(kWindowPlace.width), 785);
    EXPECT_EQ(twipsToPixels(kWindowPlace.height), 585);
    // At 15 twips to the pixel 1450 twips are 96.67 pixels, so cutting would give 96.
    EXPECT_EQ(twipsToPixels(1450), 97);  // rounded, not cut
}

// Checks one table of entries against a frame that starts at 0, 0, since the labels' places count
// from their frame's corner. The checks do not stop at the first failure, so one run names each
// bad entry by its caption.
void expectEntriesFitWithoutOverlapping(std::span<const EntryLabel> entries) {
    const TwipRect frame{0, 0, 3495, 1335};
    std::set<int> indices;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_TRUE(inside(entries[i].place, frame)) << entries[i].caption;
        // The insert reports false for an index already in the set, so two entries with the same
        // index fail here even if their places differ.
        EXPECT_TRUE(indices.insert(entries[i].index).second) << entries[i].caption;
        // Starting at i + 1 compares each pair once and keeps an entry from being compared with
        // itself.
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            EXPECT_FALSE(overlap(entries[i].place, entries[j].place))
                << entries[i].caption << " / " << entries[j].caption;
        }
    }
}

TEST(WindowLayout, EntryLabelsAndFileNamesFitWithoutOverlapping) {
    expectEntriesFitWithoutOverlapping(kShowEntries);
    expectEntriesFitWithoutOverlapping(kExplainEntries);
    const TwipRect workFrame{0, 0, 3855, 7335};
    EXPECT_TRUE(inside(kInnerFramePlace, workFrame));
    EXPECT_FALSE(overlap(kInnerFramePlace, kFileNotepadPlace));
    EXPECT_FALSE(overlap(kFileNamePlace, kFileNotepadPlace));
}

TEST(HoverRules, ListHoldsTheEntryLabelsThenCloseNotepadAndTheFileNotepadLabels) {
    const auto names = hoverLabelNames();
    // Stops the test on a wrong count, because the lines below read up to names[22]. The 23 are 8
    // show labels, 10 explain labels, 2 single labels and 3 file labels.
    ASSERT_EQ(names.size(), 23u);
    EXPECT_EQ(names[0], "LabelSHOW(0)");
    EXPECT_EQ(names[7], "LabelSHOW(7)");
    EXPECT_EQ(names[8], "LabelEXPLAIN(0)");
    EXPECT_EQ(names[17], "LabelEXPLAIN(9)");
    EXPECT_EQ(names[18], "LabelClose");
    EXPECT_EQ(names[19], "LabelNotepad");
    EXPECT_EQ(names[20], "LabelInputFilename(1)");
    EXPECT_EQ(names[21], "LabelNetworkFilename(1)");
    EXPECT_EQ(names[22], "LabelTestFilename(1)");
}

// One pointer position and the outcome expected for it. An empty bordered means that no label
// gains a border, which is separate from clearAll: the old borders may go or stay.
struct HoverCase {
    const char* name;
    HoverTarget target;
    bool clearAll;
    std::optional<std::size_t> bordered;
};

TEST(HoverRules, BorderFollowsThePointerAcrossLabelsFramesAndOtherControls) {
    // The frame case carries the number 12 and still expects no border, and the two cases with 21
    // differ only in kind. So the kind decides whether the number is used as the label to border.
    const HoverCase cases[] = {
        // Straight onto a label: every other border goes, this one comes.
        {"label", {HoverKind::ClickableLabel, 3}, true, 3},
        // Buttons and grids leave the borders where they are.
        {"other control", {HoverKind::Other, 0}, false, std::nullopt},
        {"frame", {HoverKind::Background, 12}, true, std::nullopt},
        // A file name clears every border and borders nothing; its Notepad label is bordered.
        {"file name", {HoverKind::FileName, 21}, true, std::nullopt},
        {"file notepad", {HoverKind::FileNotepad, 21}, true, 21},
    };
    for (const auto& c : cases) {
        const HoverOutcome outcome = hoverOutcome(c.target);
        EXPECT_EQ(outcome.clearAll, c.clearAll) << c.name;
        EXPECT_EQ(outcome.bordered, c.bordered) << c.name;
    }
}

// Every entry of both frames, one line each: frame, index, kind, file name
// and, for a text, its topic.
std::string helpEntryList() {
    std::string list;
    for (const auto frame : {HelpFrame::Show, HelpFrame::Explain}) {
        // The indices have gaps, so each one is tried and those without a document are skipped. An
        // entry numbered 20 or more would not reach the list unless this bound is raised.
        for (int index = 0; index < 20; ++index) {
            const auto document = helpDocument(frame, index);
            if (!document) continue;
            list += frame == HelpFrame::Show ? "Show " : "Explain ";
            // A text at index 3 of the show frame gives "Show 3 text SHOW_03.txt", then a space
            // and its topic.
            list += std::to_string(index) + (document->isPdf ? " pdf " : " text ") + document->fileName;
            if (!document->topic.empty()) list += " " + document->topic;
            list += "\n";
        }
    }
    return list;
}

TEST(HelpDocuments, EntriesMatchTheShippedList) {
    // Opened without text translation and compared as a whole, so order, spaces and the line break
    // after the last entry all count. A changed help entry needs the same change in this list.
    QFile golden(QStringLiteral(LUMORA_SOURCE_DIR "/tests/trainer/shell/data/help_entries.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(helpEntryList(), golden.readAll().toStdString());
}

TEST(HelpDocuments, TextEntriesAreNamedByIndexAndPdfsHaveNoTopic) {
    for (const auto frame : {HelpFrame::Show, HelpFrame::Explain}) {
        for (int index = 0; index < 20; ++index) {
            const auto document = helpDocument(frame, index);
            if (!document) continue;
            if (document->isPdf) {
                EXPECT_TRUE(document->fileName.ends_with(".pdf")) << document->fileName;
                EXPECT_EQ(document->topic, "") << document->fileName;
            } else {
                EXPECT_EQ(document->fileName, textDocumentName(frame, index));
                EXPECT_NE(document->topic, "") << document->fileName;
            }
        }
    }
    // An index in a gap and a negative one both give no document, which is what lets the loops
    // here probe by number.
    EXPECT_FALSE(helpDocument(HelpFrame::Show, 2));
    EXPECT_FALSE(helpDocument(HelpFrame::Explain, -1));
    // The number is padded to two digits: 3 becomes 03, while 12 stays as it is.
    EXPECT_EQ(textDocumentName(HelpFrame::Show, 3), "SHOW_03.txt");
    EXPECT_EQ(textDocumentName(HelpFrame::Show, 12), "SHOW_12.txt");
    EXPECT_EQ(textDocumentName(HelpFrame::Explain, 10), "EXPL_10.txt");
    EXPECT_EQ(pdfNotFoundMessage("Glossary.pdf"), QStringLiteral("Glossary.pdf not found or Adobe Acrobat not available"));
    EXPECT_EQ(pdfNotFoundMessage("Glossary.pdf", true),
              QStringLiteral("No program to open PDF files is installed, so Glossary.pdf cannot be shown."));
}

TEST(HelpDocuments, EveryDocumentShipsInTheApplicationFolder) {
    const QString folder = QStringLiteral(LUMORA_APP_DIR);
    for (const auto frame : {HelpFrame::Show, HelpFrame::Explain}) {
        for (int index = 0; index < 10; ++index) {
            const auto document = helpDocument(frame, index);
            if (!document) continue;
            QFile file(folder + u'/' + QString::fromStdString(document->fileName));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << document->fileName;
            QByteArray content = file.readAll();
            if (document->isPdf) {
                EXPECT_TRUE(content.startsWith("%PDF-")) << document->fileName;
                // The size check catches a file that has the right header but hardly any content.
                EXPECT_GT(content.size(), 5000) << document->fileName;
            } else {
                EXPECT_TRUE(content.contains("\r\n")) << document->fileName;
                // The replace changes content itself, so the check for CRLF has to come first.
                // With the pairs gone, a line feed that is left had no carriage return: "a\r\nb\n"
                // becomes "ab\n" and fails.
                EXPECT_FALSE(content.replace("\r\n", "").contains('\n')) << document->fileName << ": bare LF";
            }
        }
    }
}

TEST(TextViewerFiles, TopicFileIsWrittenOnceWithCrLfAndAFinalLineBreak) {
    const lumora::testing::TempFolder folder;
    const QString path = QString::fromStdString((folder.path() / "STRIPS.txt").string());
    // Each LF becomes CRLF, the empty line included, and one more CRLF is added after the last
    // line, which had none.
    EXPECT_EQ(writeTopicFileOnce(path, QStringLiteral("STRIPS\n\nwidths")), TopicFileWrite::Written);
    EXPECT_EQ(lumora::testing::readFile(folder.path() / "STRIPS.txt"), "STRIPS\r\n\r\nwidths\r\n");

    // The user's edits survive the next click.
    folder.write("STRIPS.txt", "edited");
    EXPECT_EQ(writeTopicFileOnce(path, QStringLiteral("STRIPS")), TopicFileWrite::AlreadyThere);
    EXPECT_EQ(lumora::testing::readFile(folder.path() / "STRIPS.txt"), "edited");

    // The parent folder does not exist and is not created for the file; the call reports this by
    // its result.
    const QString nowhere = QString::fromStdString((folder.path() / "missing" / "LICENSE.txt").string());
    EXPECT_EQ(writeTopicFileOnce(nowhere, QStringLiteral("x")), TopicFileWrite::Failed);
}

TEST(TextViewerFiles, MissingDocumentReadsEmpty) {
    EXPECT_TRUE(readTextDocument(QStringLiteral("/nonexistent/SHOW_01.txt")).isEmpty());
}

TEST(FileDialogArguments, FilterPairsAndInitialNames) {
    // Descriptions and patterns alternate between the bars. Each pair becomes "description
    // (pattern)", and pairs are joined by two semicolons; a pattern inside a description, as in
    // the second case, stays untouched.
    EXPECT_EQ(qtFileFilter(QStringLiteral("Vector Precedes Output .vpo vector datafiles|*.vpo")),
              QStringLiteral("Vector Precedes Output .vpo vector datafiles (*.vpo)"));
    EXPECT_EQ(qtFileFilter(QStringLiteral("All files|*.*|EVAluation *.eva datafiles|*.eva")),
              QStringLiteral("All files (*.*);;EVAluation *.eva datafiles (*.eva)"));

    // A last part with a wildcard only selects the folder, so no name is offered. A plain name is
    // offered, without the trailing space it has below.
    const DialogStart pattern = dialogStart(QStringLiteral("/app/DATA/*.vpo"));
    EXPECT_EQ(pattern.folder, QStringLiteral("/app/DATA"));
    EXPECT_TRUE(pattern.offeredName.isEmpty());
    const DialogStart file = dialogStart(QStringLiteral("/app/DATA/sonar_train.hvs "));
    EXPECT_EQ(file.folder, QStringLiteral("/app/DATA"));
    EXPECT_EQ(file.offeredName, QStringLiteral("sonar_train.hvs"));
}

TEST(ControlToolTips, NamesAreUniqueAndTextsKeepTheirExactSpacing) {
    std::set<std::string_view> names;
    for (const auto& tip : controlToolTips()) {
        EXPECT_TRUE(names.insert(tip.control).second) << tip.control;
        // A control without a tip reads as empty text, so an empty text in the table could not be
        // told from a missing entry.
        EXPECT_FALSE(tip.text.empty()) << tip.control;
    }
    // The two spaces before "succeed" belong to the expected text.
    EXPECT_EQ(controlToolTip("LabelSigmCut1"), "1-vecs with value in interval  succeed");
    EXPECT_EQ(controlToolTip("LabelNotSigmCut0"), "0-vecs with value in interval fail");
    EXPECT_EQ(controlToolTip("GridNN(2)"), "Layer 2 Grid. Contains weight matrix");
    EXPECT_EQ(controlToolTip("NoSuchControl"), "");
}

}  // namespace
}  // namespace lumora
