#pragma once
// The acquisition station's global records: its settings, filled once at start and only read
// afterwards (the database password alone may be replaced by OpenDBOK), the language table,
// and the connection strings its windows share.
#include "acquisition/station/TablasEstacion.h"
#include "core/base/Reloj.h"
#include "core/db/Conexion.h"
#include "core/settings/Idioma.h"
#include "core/settings/Registros.h"
#include "core/settings/Turnos.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <array>
#include <memory>

namespace kstr {

class Reproductor;

// Exit statuses of the station.
namespace salidaTav {
constexpr int Normal = 0;   // ended by the user or by another instance running
constexpr int Error = 1;    // ended after an error message
}  // namespace salidaTav

struct CarpetasTav {
    QString DirPrograma;   // program folder, ending in "/"
    QString DirParam;      // DirPrograma + "ZUL/"
    QString ArchivoAyuda;  // DirPrograma + "KSTR.HLP"
    QString BaseConf = "KSTR2012";
};

struct TavContexto {
    explicit TavContexto(Interaccion& i) : ui(&i) {}

    Interaccion* ui;
    CarpetasTav Dir;
    QString NombreEmpresa;
    // Kind, folders, server, catalog, user id, database password and the main connection
    // string (StrCnxConf) of the configuration database.
    ConexionRec Cnx;
    TurnosRec Turnos;
    InstalacionRec Inst;
    TablaIdioma Lang;
    Reloj* RelojPropio = nullptr;   // the station's clock; nullptr: the system clock
    Reloj& Hora() const { return RelojPropio ? *RelojPropio : RelojDelSistema(); }
    // The player of the spoken values; nullptr: the system's (tests give one that records).
    Reproductor* ReproductorPropio = nullptr;

    // Connection string of the acquisition configuration database in use, and of the last
    // data-sheet write.
    QString ConnConf, ConDat;
    // Text i of table t, or `porDefecto` when the language file lacks it.
    QString TextoO(int item, int tabla, const QString& porDefecto) const {
        const QString t = Lang.T(item, tabla);
        return t.isEmpty() ? porDefecto : t;
    }

    // True until the station window has loaded: a provider failure then ends the station.
    bool EnArranque = true;
    // How OpenDBOK tells a failure of its own: in a message that closes by itself after this
    // many seconds (0: one that waits for the user), and what the provider's unspecified
    // failure (a database path that does not exist) does: the path hint, then the end of the
    // program during start-up only (the station), always, or nothing shown at all.
    double SegundosAviso = 0;
    enum class FalloRuta { AvisaTerminaEnArranque, AvisaTermina, Calla };
    FalloRuta AlFallarRuta = FalloRuta::AvisaTerminaEnArranque;

    // The port table, channel and sequence state, and the reading settings of each port.
    TablasEstacion Tablas;
    // Key widths: operator, station, machine, product, format, characteristic, connection.
    std::array<int, 7> AnchoClave{8, 4, 8, 16, 8, 8, 8};
    // The acquisition configuration database in use and its three record sets, open for the
    // whole run (replaced when it is chosen again).
    std::unique_ptr<ado::Connection> CnConf;
    ado::Recordset RsPuertos, RsCanales, RsConfi;
};

// Thrown (after its message) by a routine that ends the station during start-up; the start
// form catches it and ends the program with `estado`.
struct FinEstacion {
    int estado = salidaTav::Error;
};

// The path of the acquisition configuration database in use: the first item of TavDirec.ZUL
// in the settings folder. Throws ErrorVB when the file is missing (53), and 13 naming the file
// when it is damaged (empty, not text, cut short, or its first item no full path).
QString RutaTavConf(const TavContexto& ctx);

}  // namespace kstr
