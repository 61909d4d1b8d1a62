#include "converter/legacy/CatalogoDat.h"

#include "platform/Texto.h"

#include <QFileInfo>
#include <cmath>

namespace kstr {

const std::vector<TablaDat>& TablasDat() {
    static const std::vector<TablaDat> t = {
        {"CAR", 94, 6},   {"CXF", 18, 12}, {"CXP", 233, 16}, {"EST", 65, 2},  {"EXU", 11, 8},
        {"FRM", 69, 6},   {"FXP", 19, 16}, {"INS", 75, 5},   {"MAQ", 105, 8}, {"MXE", 13, 10},
        {"PRO", 93, 10},  {"PXM", 21, 18}, {"TEX", 1295, 12}, {"USU", 112, 6}};
    return t;
}

const TablaDat* TablaDatDe(const QString& codigo) {
    for (const auto& t : TablasDat())
        if (t.codigo == codigo) return &t;
    return nullptr;
}

QString RegistroDat::Clave(int ancho) const { return Desde1252(bytes.mid(1, ancho)); }

QString RegistroDat::TextoEntero(int desde, int ancho) const { return Desde1252(bytes.mid(desde, ancho)); }

QString RegistroDat::Texto(int desde, int ancho) const { return TextoEntero(desde, ancho).trimmed(); }

double RegistroDat::Numero(int desde, int ancho) const { return ValCampo(bytes.mid(desde, ancho)); }

QString RegistroDat::Caracter(int desde) const { return TextoEntero(desde, 1); }

LectorDat::LectorDat(const QString& ruta, const TablaDat& tabla, const EntornoDat& entorno)
    : archivo_(OpenDat(ruta, entorno)), tabla_(tabla) {
    n_ = std::llround(ValCampo(archivo_.Lee(1, 6)));
}

qint64 LectorDat::RegistrosEnArchivo() const {
    return std::max<qint64>(0, QFileInfo(archivo_.Ruta()).size() / tabla_.largo - 1);
}

std::optional<RegistroDat> LectorDat::Siguiente() {
    while (!corto_ && i_ + 1 <= n_ - 1) {
        ++i_;
        RegistroDat r;
        r.indice = i_;
        r.restantes = n_ - i_;
        r.bytes = archivo_.Lee(i_ * tabla_.largo + 1, tabla_.largo);
        if (r.bytes.size() < tabla_.largo) {
            corto_ = true;
            return std::nullopt;
        }
        if (r.bytes.at(0) == 'A') return r;
    }
    return std::nullopt;
}

}  // namespace kstr
