#pragma once
// The printer of a program: one PDF document into which charts are printed cell after cell.
// The document is begun by the first drawing and stays open, across windows, until EndDoc.
#include "core/output/ObjSalida.h"

#include <QPageLayout>
#include <QString>
#include <memory>

class QPdfWriter;

namespace kstr {

class Impresora {
public:
    Impresora();
    ~Impresora();

    QString ArchivoPDF;                                      // file of the next document
    QPageLayout::Orientation Orientacion = QPageLayout::Portrait;
    int Resolucion = 600;                                    // device pixels per inch

    // The open document's surface, begun when none is open; ErrorVB 75 when the file
    // cannot be written.
    ObjSalida& Salida();
    bool Abierta() const { return obj_ != nullptr; }
    int Paginas() const { return paginas_; }
    void NewPage();
    // Ends the document and writes the file; the next drawing begins a new one.
    void EndDoc();
    QString DeviceName() const { return QStringLiteral("PDF"); }

private:
    std::unique_ptr<QPdfWriter> qp_;
    std::unique_ptr<ObjSalida> obj_;
    int paginas_ = 0;
};

}  // namespace kstr
