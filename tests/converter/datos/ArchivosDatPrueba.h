#pragma once
// Old binary catalog files written byte by byte from their layouts: fixed-length records of
// blanks, the header's count in its first six bytes, each field placed at its offset.
#include "converter/legacy/CatalogoDat.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace kstr::prueba {

using CamposDat = std::vector<std::pair<int, QByteArray>>;   // offset, UTF-8 text stored in Windows-1252

class ArchivoDatPrueba {
public:
    explicit ArchivoDatPrueba(const QString& tabla);
    // A data record: its status byte and its fields (texts padded to nothing: put the blanks
    // in where a field must be wider than its text).
    ArchivoDatPrueba& Registro(const CamposDat& campos, char estado = 'A');
    // Writes KT<tabla>.DAT into `carpeta`. The header counts the records written plus one
    // unless `cabecera` gives its six bytes; `sobran` blank records follow the counted ones.
    void Graba(const QString& carpeta, const QByteArray& cabecera = {}, int sobran = 0) const;
    // The bytes of the file as Graba writes them.
    QByteArray Bytes(const QByteArray& cabecera = {}, int sobran = 0) const;
    int Registros() const { return int(registros_.size()); }

private:
    const TablaDat& tabla_;
    std::vector<QByteArray> registros_;
};

// A number field right-aligned in `ancho` bytes.
QByteArray Num(double v, int ancho);

// Field helpers of the layouts.
CamposDat Usuario(const QByteArray& clave, const QByteArray& nombre, const QByteArray& contra,
                  const QByteArray& graficas /*25 flags*/, const QByteArray& derechos /*10 flags*/);
CamposDat Caracteristica(const QByteArray& producto, const QByteArray& carac, char analisis, char critica,
                         double lsupe, double linfe, char captura, const QByteArray& formula = {});

// A small plant of the record-file versions in `carpeta`: two users, one station, two machines,
// three products, one format, three characteristics (keys "N", "DIAM.E" and "PESO"), their
// links, five product characteristics, one instrument and one text block.
void EscribeCatalogoEjemplo(const QString& carpeta);
// A synthetic set with `nCxp` KTCXP.DAT records over `nCxp` / 20 products and 20 characteristics.
void EscribeCatalogoSintetico(const QString& carpeta, int nCxp);

// An old configuration database of the 2001-2008 versions kept as a file of the embedded
// engine, with `clave` as its password: the 2012 tables but USU, INS and CXP, which lack
// 2012 columns; users JUAN (password "clave1", twenty chart rights, rights "000101"), NULO
// (null rights) and two without a key; instruments OLD and NEW; product P1 "Ñandú" and one
// with a blank key; three CXP rows (one without machine); one ESP and one AXC row.
void EscribeBaseVieja(const QString& ruta, const QString& clave);

}  // namespace kstr::prueba
