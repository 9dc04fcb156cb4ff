// Build-time tool: turns one Markdown help source into a PDF with Qt's own
// PDF writer.  Usage: make_pdf SOURCE.md OUTPUT.pdf "Title"
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <iostream>

namespace {

// Keep this text within Latin-1, since writePdf decodes it with fromLatin1.
constexpr char kStyle[] =
    "body { font-family: 'DejaVu Sans'; font-size: 10.5pt; color: #1a1a1a; }"
    "h1 { font-size: 20pt; color: #162d5c; }"
    "h2 { font-size: 14pt; color: #162d5c; }"
    "h3 { font-size: 12pt; color: #162d5c; }"
    "code { font-family: 'DejaVu Sans Mono'; }"
    "pre { font-family: 'DejaVu Sans Mono'; font-size: 9pt; background-color: #f2f4f8; }"
    "table { border-collapse: collapse; }"
    "th, td { border: 1px solid #b0b8c8; padding: 3px; }";

// Prints a message only for an unreadable source; a failed write just returns false.
bool writePdf(const QString& source, const QString& output, const QString& title) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        std::cerr << "make_pdf: cannot read " << source.toStdString() << "\n";
        return false;
    }
    QTextDocument document;
    document.setDefaultStyleSheet(QString::fromLatin1(kStyle));
    document.setMarkdown(QString::fromUtf8(in.readAll()));
    document.setMetaInformation(QTextDocument::DocumentTitle, title);

    QPdfWriter writer(output);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Lumora"));
    // A4 is 210 x 297 mm, so margins of 20 mm leave a paintable area of 170 x 257 mm.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                     QPageLayout::Millimeter));
    writer.setResolution(300);
    // Page setup must precede print(), which paints every page in one call.
    document.print(&writer);
    // print() returns nothing, so success is judged by the output: a missing or zero-byte file
    // counts as failure.
    return QFile::exists(output) && QFile(output).size() > 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    // The program name is the first of the four, so a title with spaces must be quoted to arrive
    // as one argument.
    if (arguments.size() != 4) {
        std::cerr << "usage: make_pdf SOURCE.md OUTPUT.pdf TITLE\n";
        return 2;
    }
    return writePdf(arguments[1], arguments[2], arguments[3]) ? 0 : 1;
}
