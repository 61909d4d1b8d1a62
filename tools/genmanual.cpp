// Lays out the user manual from its Markdown source on A4 pages and writes it as a PDF.
// usage: genmanual <source.md> <output.pdf>
// The first level-1 heading is the document's title; the layout keeps its own 2 cm margins and
// numbers the pages at the foot.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: genmanual <source.md> <output.pdf>\n");
        return 2;
    }
    QFile fuente(QString::fromLocal8Bit(argv[1]));
    if (!fuente.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "genmanual: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString texto = QString::fromUtf8(fuente.readAll());
    const auto titulo = QRegularExpression("^# (.+)$", QRegularExpression::MultilineOption).match(texto);
    if (!titulo.hasMatch()) {
        std::fprintf(stderr, "genmanual: %s has no level-1 heading for the title\n", argv[1]);
        return 1;
    }

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setTitle(titulo.captured(1).trimmed());
    pdf.setCreator("kstr2012");
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                  QPageLayout::Millimeter));

    QTextDocument doc;
    QFont f("DejaVu Sans");
    f.setPointSizeF(10.5);
    doc.setDefaultFont(f);
    doc.setDefaultStyleSheet("h1 { color: #1f3b63; } h2 { color: #1f3b63; } h3 { color: #2d5286; }");
    doc.setMarkdown(texto);
    doc.print(&pdf);
    return 0;
}
