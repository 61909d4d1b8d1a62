#pragma once
// The binary catalog files KT<table>.DAT of the record-file versions: fixed-length records,
// record 0 a header whose first six bytes count the records (the header included), byte 0
// of each data record its status ("A" live), the key right after it. The files are only read.
#include "core/sheet/OpenDat.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace kstr {

// The layout parameters of one table's file.
struct TablaDat {
    QString codigo;      // "CAR", "CXP" ...: the file KT<codigo>.DAT and the 2012 table
    int largo;           // record length
    int anchoClave;      // key width, from byte 1
};
// The fourteen tables in the order the upgrade reads them: CAR, CXF, CXP, EST, EXU, FRM,
// FXP, INS, MAQ, MXE, PRO, PXM, TEX, USU.
const std::vector<TablaDat>& TablasDat();
const TablaDat* TablaDatDe(const QString& codigo);

// One live data record and the fields the layouts name; offsets count from byte 0 (status).
struct RegistroDat {
    qint64 indice = 0;        // i, from 1
    qint64 restantes = 0;     // N - i: the records not read yet, as the progress line shows
    QByteArray bytes;         // the whole record

    QString Clave(int ancho) const;                 // the key bytes as stored, blanks kept
    QString Texto(int desde, int ancho) const;      // trimmed of blanks on both sides
    QString TextoEntero(int desde, int ancho) const;   // kept with its blanks
    double Numero(int desde, int ancho) const;      // "." decimal point; blanks read 0
    QString Caracter(int desde) const;              // one character as stored
};

// Reads one file record by record (shared reading, retried while another program locks it).
class LectorDat {
public:
    // Opens `ruta` and reads its header; an unopenable file is reported as OpenDat does and
    // ErrorInformado thrown.
    LectorDat(const QString& ruta, const TablaDat& tabla, const EntornoDat& entorno);

    // The header's count N, to the nearest whole number.
    qint64 Cabecera() const { return n_; }
    // The next live record up to record N - 1; nullopt at the end, or where the file ends
    // before the header says (then Corto() is true and nothing of the cut record is read).
    std::optional<RegistroDat> Siguiente();
    bool Corto() const { return corto_; }
    // Data records the file holds in whole.
    qint64 RegistrosEnArchivo() const;

private:
    ArchivoDat archivo_;
    TablaDat tabla_;
    qint64 n_ = 0;
    qint64 i_ = 0;
    bool corto_ = false;
};

}  // namespace kstr
