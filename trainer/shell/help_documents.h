// The help documents beside the program: which entry opens what, and the
// file work of the text viewer.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

enum class HelpFrame { Show, Explain };

// A text document shown in the text box, or a PDF handed to its viewer.
struct HelpDocument {
    std::string fileName;
    bool isPdf = false;
    // The name the shown text is saved under for the text editor; only for
    // text documents.
    std::string topic;
};

// The document of an entry label; none for an index without an entry
// (LabelSHOW(2), or an index out of range).
std::optional<HelpDocument> helpDocument(HelpFrame frame, int index);

// "SHOW_0" + index + ".txt" below 10, "SHOW_" + index + ".txt" from 10 on;
// the same with "EXPL_".
std::string textDocumentName(HelpFrame frame, int index);

// The message when a PDF cannot be opened.  When the file is there, the
// reason is that no program opens it, and the message says only that.
QString pdfNotFoundMessage(const std::string& fileName, bool fileThere = false);

// The whole file as text; empty when it is missing or cannot be read.
QString readTextDocument(const QString& path);

enum class TopicFileWrite { AlreadyThere, Written, Failed };

// Creates `path` with `text` and one line break, lines ended by CR LF, when
// no file is there yet; an existing file is left as it is.
TopicFileWrite writeTopicFileOnce(const QString& path, const QString& text);

}  // namespace lumora
