#include "core/output/Impresora.h"

#include "platform/ErrorVB.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

namespace kstr {

Impresora::Impresora() = default;

Impresora::~Impresora() { EndDoc(); }

QString Impresora::ArchivoFechado(const QString& carpeta, const QDateTime& momento) {
    const QString base = carpeta + "Graficas_" + momento.toString("yyMMdd_HHmmss");
    QString r = base + ".pdf";
    for (int i = 2; QFileInfo::exists(r); ++i) r = base + "_" + QString::number(i) + ".pdf";
    return r;
}

ObjSalida& Impresora::Salida() {
    if (!obj_) {
        QString archivo = ArchivoPDF;
        if (archivo.isEmpty() && !Carpeta.isEmpty()) {
            QDir().mkpath(Carpeta);
            archivo = ArchivoFechado(Carpeta, QDateTime::currentDateTime());
        }
        if (archivo.isEmpty()) throw ErrorVB(err::NombreArchivoIncorrecto, "Bad file name", "kstr");
        qp_ = std::make_unique<QPdfWriter>(archivo);
        qp_->setResolution(Resolucion);
        qp_->setPageOrientation(Orientacion);
        obj_ = std::make_unique<ObjSalida>(qp_.get());
        if (!obj_->Pintor()->isActive()) {
            obj_.reset();
            qp_.reset();
            throw ErrorVB(err::AccesoDenegado, "Path/File access error: " + archivo, "kstr");
        }
        ArchivoPDF.clear();
        archivo_ = QFileInfo(archivo).absoluteFilePath();
        paginas_ = 1;
    }
    return *obj_;
}

void Impresora::NewPage() {
    if (!obj_) return;
    obj_->NuevaPagina();
    ++paginas_;
}

QString Impresora::EndDoc() {
    if (!obj_) return QString();
    obj_->Termina();
    obj_.reset();
    qp_.reset();
    return archivo_;
}

QString Impresora::DeviceName() const {
    return Abierta() ? QStringLiteral("PDF ") + archivo_ : QStringLiteral("PDF");
}

}  // namespace kstr
