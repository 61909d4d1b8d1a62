#pragma once
// The printer of a program: one PDF document into which charts are printed cell after cell.
// The document is begun by the first drawing and stays open, across windows, until EndDoc.
// Each document is a file of its own: the one the print dialog named for it, else a new
// dated file in the folder of printed charts; an existing file is never written over by a
// dated one.
#include "core/output/ObjSalida.h"

#include <QDateTime>
#include <QPageLayout>
#include <QString>
#include <memory>

class QPdfWriter;

namespace kstr {

class Impresora {
public:
    Impresora();
    ~Impresora();

    // File the print dialog named for the next document; taken by that document, so the
    // one after it goes to a dated file again.
    QString ArchivoPDF;
    // Folder of the dated files (with its trailing "/").
    QString Carpeta;
    QPageLayout::Orientation Orientacion = QPageLayout::Portrait;
    int Resolucion = 600;                                    // device pixels per inch

    // The open document's surface, begun when none is open; ErrorVB 52 without a file or a
    // folder, 75 when the file cannot be written.
    ObjSalida& Salida();
    bool Abierta() const { return obj_ != nullptr; }
    int Paginas() const { return paginas_; }
    // The file of the open document; empty when none is open.
    QString Archivo() const { return Abierta() ? archivo_ : QString(); }
    void NewPage();
    // Ends the document and writes the file; the next drawing begins a new one. Answers the
    // file written, empty when no document was open.
    QString EndDoc();
    // "PDF" and the open document's file.
    QString DeviceName() const;

    // "Graficas_yymmdd_hhnnss.pdf" in `carpeta`, with "_2", "_3" ... before ".pdf" while a
    // file of that name exists.
    static QString ArchivoFechado(const QString& carpeta, const QDateTime& momento);

private:
    std::unique_ptr<QPdfWriter> qp_;
    std::unique_ptr<ObjSalida> obj_;
    QString archivo_;
    int paginas_ = 0;
};

}  // namespace kstr
