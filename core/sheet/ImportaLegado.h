#pragma once
// Creation of a new embedded sheet from the model file, filled from the sheet's legacy
// record files (a data file ".d..." and its log-note file ".b...") when they are present.
#include "core/db/Dialecto.h"
#include "core/sheet/EstadoHoja.h"
#include "core/sheet/OpenDat.h"

#include <optional>
#include <vector>

namespace kstr {

namespace ado {
class Connection;
}

// The record layouts of legacy data files, chosen by the version tag of their header.
enum class DisenoLegado { Ninguno, A, B, C };
DisenoLegado DisenoDe(const QString& etiqueta);

// Makes the sheet database `destino` (which should not exist: an existing one is only
// checked, never replaced) as a copy of the model DirPrograma + "MDBBASICA.MDB" (made when
// missing), sets its columns with VerifyStructOK, and imports the records of `archivoDatos`
// and `archivoBitacora` when the data file exists and the user agrees. The import is one
// transaction: a failure removes the new file and is reported, and the legacy files are
// renamed (".11D"/".11B" or ".15D"/".15B") only after a complete import. Values and rows that
// cannot be read are skipped, counted, and reported once at the end. True when the sheet
// exists afterwards with the format's columns. Expects e.Cnx->StrCnxDatos and h (tables and
// column records) set for `destino`; uses e.ui, e.Lang, e.Dat, e.DirPrograma, e.BaseConf.
bool Version2012OK(const QString& destino, const QString& archivoDatos, const QString& archivoBitacora, EstadoHoja& h,
                   ado::Connection& cnxDatos, const EntornoHoja& e);

// Record length of an open legacy data file of layout B, from its header.
int LonRegD(const ArchivoDat& f);

// A legacy data file open for shared reading, with its header record read: the last record
// number R (the header is record 1), the slot count S and the version tag (taken as "KDR"
// when the path, in upper case, names the KALDORINA edition). Both programs' imports read
// their records through it.
class DatosLegado {
public:
    struct Ranura {
        int byte = 0;       // where the slot's value stands in a record (from 1)
        QString clave;      // its key, cleaned and upper-cased, blank-filled to 6 characters
        int ancho = 7;      // characters of its value: 14 for a double slot
    };
    // Throws what OpenDat throws when the file cannot be opened.
    DatosLegado(const QString& ruta, const EntornoDat& dat);

    long Registros() const { return registros_; }
    // True when the header's first six characters hold a number (blanks around allowed).
    bool CabeceraNumerica() const { return cabeceraNumerica_; }
    const QString& Etiqueta() const { return etiqueta_; }
    DisenoLegado Diseno() const { return diseno_; }

    // Reads the record length and the slot map of the layout (keys cleaned by `regla`). A
    // length past 32767 throws the overflow error.
    void Prepara(ReglaLimpia regla);
    int Largo() const { return largo_; }
    int LargoBitacora() const;
    const std::vector<Ranura>& Ranuras() const { return ranuras_; }
    // True when some slot's value runs past the text of a record (into its CR LF or beyond).
    bool Desborda() const;
    // The first slot whose key is the column's name blank-filled to 6 characters, case aside;
    // with `seisPrimeros` a longer name is matched on its first six characters, otherwise it
    // has no slot.
    const Ranura* RanuraDe(const QString& columna, bool seisPrimeros) const;

    QByteArray Registro(long r) const { return f_.Registro(r, largo_); }
    // The sample's date and time (seconds 0); invalid when the fields do not make one.
    QDateTime Fecha(const QByteArray& r) const;
    int Turno(const QByteArray& r) const;          // 015/KDR: "D" 1, "N" 2, else the digit's value
    QString Operador(const QByteArray& r) const;   // the 6 characters as they stand
    long Nota(const QByteArray& r) const;          // the logbook record number it refers to
    QString Valor(const QByteArray& r, const Ranura& s) const;   // trimmed
    // The logbook text of record `n` of `bitacora` as the layout keeps it; nullopt when the
    // layout stores nothing for it (015 and KDR store no empty text).
    std::optional<QString> TextoNota(const ArchivoDat& bitacora, long n) const;

private:
    ArchivoDat f_;
    long registros_ = 0;
    int campos_ = 0;
    bool cabeceraNumerica_ = false;
    QString etiqueta_;
    DisenoLegado diseno_ = DisenoLegado::Ninguno;
    int largo_ = 0;
    std::vector<Ranura> ranuras_;
};

// The legacy file's name once imported: the first ".D" (".B") of its file name, in any case,
// becomes `nuevo` (".11D", ".15B" ...); the path unchanged when there is none.
QString NombreImportado(const QString& ruta, const QString& viejo, const QString& nuevo);

}  // namespace kstr
