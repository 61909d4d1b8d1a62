#pragma once
// The repair tool without its window: the start-up that fills the run state from the suite's
// settings files, the opening of embedded databases, and the three actions on the
// configuration database (backup and compaction, removal of orphan link rows, rebuild into a
// fresh database of the current structure). Progress goes to a text sink (the window's
// label), messages through the context's dialogs.
#include "core/base/Reloj.h"
#include "core/db/Conexion.h"
#include "core/settings/Idioma.h"
#include "core/settings/Registros.h"
#include "platform/ErrorVB.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kstr {

// Exit statuses of the repair tool.
namespace salidaRepair {
constexpr int Normal = 0;
constexpr int Error = 1;   // ended after an error message
}  // namespace salidaRepair

// The run state, filled at start-up. Only the database password changes afterwards (when the
// user types the right one).
struct ReparaContexto {
    explicit ReparaContexto(Interaccion& i) : ui(&i) {}

    Interaccion* ui;
    QString DirPrograma;   // ends in "/"
    QString DirParam;      // DirPrograma + "ZUL/"
    QString ArchivoAyuda;
    QString NombreEmpresa;
    TablaIdioma Lang;
    InstalacionRec Inst;   // NivelSeguridad among them
    // TipoCnx, DirConf, DirDatos, ClaveBD and StrCnxConf of the configuration database.
    ConexionRec Cnx;
    // The scope of the data-sheet actions; empty at start.
    QStringList ListaFormatos, ListaMaquinas, ListaProductos;
    Reloj* RelojPropio = nullptr;   // nullptr: the system clock
    Reloj& Hora() const { return RelojPropio ? *RelojPropio : RelojDelSistema(); }

    // Text i of table t, or `porDefecto` when the language file lacks it.
    QString TextoO(int item, int tabla, const QString& porDefecto) const {
        const QString t = Lang.T(item, tabla);
        return t.isEmpty() ? porDefecto : t;
    }
    // D: the configuration database file.
    QString RutaConf() const { return Cnx.DirConf + "KSTR2012.MDB"; }
};

// Thrown after its message when an action cannot go on; the window stays.
struct AccionDetenida {};

// One link column whose rows are removed when its key names no row of the master table.
struct ParHuerfano {
    QString TablaAxB, ClaveAxB, Tabla, Clave;   // columns qualified by their table
};
// The sixteen pairs in the order the clean-up takes them.
const std::array<ParHuerfano, 16>& ParesHuerfanos();
// The sixteen configuration tables in the order the rebuild copies them.
const QStringList& TablasReconstruccion();

// One candidate data sheet of the scope: format, machine and product keys, its path below the
// data folder (R) and in full (S, as found on disk whatever the case of its name).
struct HojaAmbito {
    QString Formato, Maquina, Producto;
    QString Relativa, Ruta;
    bool Existe = false;
};

// The captions the window takes at start-up.
struct RotulosRepair {
    QString Titulo, Frame1, Frame2, bFormato, bMaquina, bProceso;
    std::array<QString, 4> cmdRepar;    // 1..3
    std::array<QString, 2> cmdMttoHD;   // 0..1
};

class RepairProc {
public:
    enum class Arranque { Sigue, Rechaza, Termina };
    using Aviso = std::function<void(const QString&)>;

    explicit RepairProc(ReparaContexto& ctx) : ctx_(ctx) {}

    // The start-up: settings folder, company file, language table, password file, connection
    // settings. Termina after a message that ends the program; Rechaza when the settings name
    // a database kind this tool does not work on (the window is shown, then Rechazo()).
    Arranque Carga(const QString& dirPrograma);
    RotulosRepair Rotulos(const QString& version) const;
    // Shows the refusal of a database kind other than [JET4].
    void Rechazo() const;

    // A new open connection to the embedded file `arch` with the run's password. A wrong
    // password is told and asked again (masked); the right answer serves the rest of the run.
    // A damaged file is repaired once by the database layer (the original kept under a dated
    // name). Any other failure, or an empty answer, is told and throws AccionDetenida.
    std::unique_ptr<ado::Connection> OpenDB(const QString& arch);
    // Opens `cn` from a complete connection string; false after telling the user.
    bool OpenDBOK(const QString& strCnx, ado::Connection& cn);

    // The action of button `indice` (1 backup and compaction, 2 the same and the clean-up,
    // 3 backup and rebuild). Never throws: a failure is reported and ends the action; `aviso`
    // receives each progress text.
    void cmdRepar_Click(int indice, const Aviso& aviso);
    // Removes the rows of the pair's child table whose key has no master row; the generic key
    // "***" of machines and products counts as present.
    void Cascada(const ParHuerfano& p, const Aviso& aviso);
    // The message that keeps a sheet action from running while a scope list is empty (formats,
    // machines, products, in that order); empty when all three hold keys.
    QString FaltaAmbito() const;
    // The caption of a scope button: its text, then the count of keys chosen in parentheses
    // once a choice was made.
    static QString RotuloAmbito(const QString& texto, const QStringList& lista);
    // The candidate sheets of the scope in walk order: each format of the list that `FRM`
    // holds; its products of `FXP` that the product list names; their machines of `PXM` that
    // the machine list names (keys compared trimmed, case aside). The generic key "***" never
    // makes a sheet. Database errors reach the caller.
    std::vector<HojaAmbito> HojasDelAmbito(ado::Connection& conf) const;

    // Asks for the cut date of a period cut (default "2000-1-1") and for its confirmation.
    // The date without its time of day; nothing after a text that is no date (told) or a No
    // (told).
    std::optional<QDate> PideFechaCorte() const;
    // Creates the one folder `ruta` (a trailing "/" aside) when nothing of that name exists;
    // a failure is told and false answered.
    bool CreaDir(const QString& ruta) const;

    // The period cut of one sheet: copies the sheet `ruta` to `copia` (which must not exist)
    // while no other program has it open, checks that the copy opens and holds as many rows in
    // `Datos`, `Log` and `Audit` as the sheet, and only then deletes from the sheet's tables
    // (those it has) the rows dated before `corte` at 00:00 and renumbers `Datos` as
    // RenumeraHoja does, in one transaction. Answers the rows deleted. Throws after its
    // message (AccionDetenida) or with the error; the sheet is then as it was.
    long long CortaHoja(const QString& ruta, const QString& copia, const QDate& corte, const Aviso& aviso = {});

    // The data-sheet action of button `indice` over the scope: 0 backs up each sheet, rebuilds
    // it into a fresh work file, renumbers (or re-indexes at the strict security level) and
    // compacts that file, which then takes the sheet's name in one rename;
    // 1 asks for a cut date, copies the configuration database and each sheet into a new cut
    // folder and cuts each sheet at that date. A sheet another program holds, or one that
    // fails after its copy, is reported and left as it was; the run goes on. Never throws;
    // `aviso` receives each progress text. Answers the sheets found, or -1 when the run did
    // not reach its end.
    int cmdMttoHD_Click(int indice, const Aviso& aviso);
    // The cut folder of the last period cut (ends in "/"), empty before one.
    const QString& CarpetaCorte() const { return corte_; }
    // The backup name of sheet `ruta` at the moment `t`: beside it, "_BackUp_yymmdd_hhmmss".
    static QString NombreRespaldoHoja(const QString& ruta, const QDateTime& t);
    // Makes `DirPrograma` + "MDBVACIA.MDB" (an empty database, no password) when missing;
    // answers its path.
    QString PlantillaVacia() const;
    // Renumbers N of the sheet's `Datos` in date order with key `PKey_N` and index `Fecha_N`,
    // or at the strict security level only rebuilds its indexes (`N` primary, `FechaN`).
    // False after its message.
    bool RenumeraHoja(const QString& ruta, const Aviso& aviso);
    // Runs `paso`; a lock another program holds (0x80040E21) is told under `lugar` and the
    // step run again while the user answers OK, kReintentos times at most; then, or after
    // Cancel, the error reaches the caller.
    static constexpr int kReintentos = 5;
    void Reintenta(const QString& lugar, const std::function<void()>& paso);

    // Copies D beside itself as KSTR2012_BackUp_yymmdd_hhmmss.MDB (a further suffix when that
    // name is taken: no backup is overwritten); the copy appears whole or not at all. Answers
    // its path.
    QString Respaldo();

private:
    // A renumbering that failed: where, the error, the statement under way.
    struct FalloRenumera {
        QString lugar;
        ErrorVB error;
        QString sentencia;
    };
    QString LugarRenumera(const QString& ruta) const;
    // RenumeraHoja on the open `cnx` of the sheet, inside its transaction when one is open,
    // keeping only the rows dated from `desde` on when it is valid; a failure is left in
    // `fallo`, untold.
    bool RenumeraHoja(const QString& ruta, ado::Connection& cnx, const Aviso& aviso, std::optional<FalloRenumera>& fallo,
                      const QDateTime& desde = {});
    void DiceFallo(const FalloRenumera& f) const;
    QString Texto69(int item, const char* porDefecto) const;
    QString ConnJet(const QString& arch) const;
    void Compacta(const Aviso& aviso);
    void Reconstruye(const Aviso& aviso);
    void Fin(const Aviso& aviso);
    void ReparaHoja(const HojaAmbito& h, const Aviso& aviso);
    void CortaEnCarpeta(const HojaAmbito& h, const QDate& corte, const Aviso& aviso);

    ReparaContexto& ctx_;
    QString sentencia_;   // the last table copy of the click, without any password
    QString corte_;
};

}  // namespace kstr
