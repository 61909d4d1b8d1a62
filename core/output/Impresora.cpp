#include "core/output/Impresora.h"

#include "platform/ErrorVB.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

namespace kstr {

Impresora::Impresora() = default;

Impresora::~Impresora() { EndDoc(); }

ObjSalida& Impresora::Salida() {
    if (!obj_) {
        if (ArchivoPDF.isEmpty()) throw ErrorVB(err::NombreArchivoIncorrecto, "Bad file name", "kstr");
        qp_ = std::make_unique<QPdfWriter>(ArchivoPDF);
        qp_->setResolution(Resolucion);
        qp_->setPageOrientation(Orientacion);
        obj_ = std::make_unique<ObjSalida>(qp_.get());
        if (!obj_->Pintor()->isActive()) {
            obj_.reset();
            qp_.reset();
            throw ErrorVB(err::AccesoDenegado, "Path/File access error: " + ArchivoPDF, "kstr");
        }
        paginas_ = 1;
    }
    return *obj_;
}

void Impresora::NewPage() {
    if (!obj_) return;
    obj_->NuevaPagina();
    ++paginas_;
}

void Impresora::EndDoc() {
    if (obj_) obj_->Termina();
    obj_.reset();
    qp_.reset();
}

}  // namespace kstr
