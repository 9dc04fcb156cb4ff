/*
 * Turns a help entry, given as frame and index, into the document it opens, and does the file work
 * for text documents. The lookup goes through constant tables and touches no file, so a returned
 * document may still be missing on disk. Reading and writing report failure through their return
 * values.
 */
#include "shell/help_documents.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace lumora {
namespace {

struct TextTopic {
    int index;
    std::string_view topic;
};

// Index 2 is in neither this table nor kShowPdfs, so the indices are written out instead of taken
// from the position.
constexpr std::array<TextTopic, 4> kShowTopics{{
    {1, "LIMITATIONS"},
    {3, "PURPOSE"},
    {4, "ACRONYMS"},
    {5, "LICENSE"},
}};

struct PdfEntry {
    int index;
    std::string_view fileName;
};

constexpr std::array<PdfEntry, 3> kShowPdfs{{
    {0, "Minitutorial.pdf"},
    {6, "Glossary.pdf"},
    {7, "PNN Primer.pdf"},
}};

// The position is the entry's index and also goes into its file name: inserting a topic renumbers
// all those after it.
constexpr std::array<std::string_view, 10> kExplainTopics{
    "vpo FILES", "hvs FILES", "sgm FILES", "eva FILES", "COUNTERS",
    "CUTOFF",    "ADJUSTING", "STRIPS",    "EVALUATION", "BUILD",
};

std::optional<HelpDocument> showDocument(int index) {
    for (const auto& pdf : kShowPdfs) {
        if (pdf.index == index) return HelpDocument{std::string(pdf.fileName), true, {}};
    }
    for (const auto& text : kShowTopics) {
        if (text.index == index) {
            return HelpDocument{textDocumentName(HelpFrame::Show, index), false, std::string(text.topic)};
        }
    }
    return std::nullopt;
}

std::optional<HelpDocument> explainDocument(int index) {
    // Must come before the cast below, which would turn -1 into a huge position.
    if (index < 0 || index >= static_cast<int>(kExplainTopics.size())) return std::nullopt;
    return HelpDocument{textDocumentName(HelpFrame::Explain, index), false,
                        std::string(kExplainTopics[static_cast<std::size_t>(index)])};
}

// Existing CR LF pairs are reduced to LF first, or they would end up as CR CR LF: "a\r\nb" becomes
// "a\nb", then "a\r\nb\r\n".
QByteArray withCrLf(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\n', QStringLiteral("\r\n"));
    lines += QStringLiteral("\r\n");
    return lines.toLocal8Bit();
}

}  // namespace

std::optional<HelpDocument> helpDocument(HelpFrame frame, int index) {
    return frame == HelpFrame::Show ? showDocument(index) : explainDocument(index);
}

std::string textDocumentName(HelpFrame frame, int index) {
    const std::string prefix = frame == HelpFrame::Show ? "SHOW_" : "EXPL_";
    return prefix + (index < 10 ? "0" : "") + std::to_string(index) + ".txt";
}

QString pdfNotFoundMessage(const std::string& fileName, bool fileThere) {
    const QString name = QString::fromStdString(fileName);
    if (!fileThere) return name + QStringLiteral(" not found or Adobe Acrobat not available");
    // The file is there: only the viewer can be missing.
    return QStringLiteral("No program to open PDF files is installed, so %1 cannot be shown.").arg(name);
}

QString readTextDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even after an error; partial text is dropped here.
    if (file.error() != QFile::NoError) return {};
    return QString::fromLocal8Bit(bytes);
}

TopicFileWrite writeTopicFileOnce(const QString& path, const QString& text) {
    if (QFileInfo::exists(path)) return TopicFileWrite::AlreadyThere;
    QFile file(path);
    // NewOnly makes the open fail if the file appeared since the check above, so it is not
    // overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return TopicFileWrite::Failed;
    const QByteArray bytes = withCrLf(text);
    // Writes are buffered, so a full disk may show only at the flush.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written) {
        // A partial topic file would be taken for the user's edited copy
        // at the next click.
        QFile::remove(path);
        return TopicFileWrite::Failed;
    }
    return TopicFileWrite::Written;
}

}  // namespace lumora
