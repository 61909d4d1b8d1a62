/*
 * Carries out the repair tool's work: reads the installation's files at start-up, opens databases,
 * and runs the configuration database's actions and those of the data sheets. Carga fills the
 * shared context with folders, texts, password and connection kind, so it must come before the
 * rest. OpenDB stands ahead of the copying and rewriting steps: it returns an open connection, or
 * tells the user what failed and throws AccionDetenida, which the two click handlers swallow
 * without a second message. Two members carry state between steps: sentencia_ holds the statement
 * text that an error message quotes, and corte_ the folder of the cut run in progress.
 */
#include "repair/RepairProc.h"

#include "core/base/Rutinas.h"
#include "core/db/ArchivoClave.h"
#include "core/db/BaseDatos.h"
#include "core/db/Dialecto.h"
#include "core/db/Esquema.h"
#include "core/settings/InitIdioma.h"
#include "core/settings/Instalacion.h"
#include "core/sheet/HojaDatos.h"
#include "platform/Disco.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/Reconstruccion.h"
#include "platform/ado/Recordset.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QDir>
#include <QLocale>
#include <fcntl.h>
#include <unistd.h>

namespace kstr {

namespace {

constexpr long kReconstruir = 3015;   // the handler rebuilds the database on this number
const QString kVersion = "Maybe the file has not been updated to this version.";

// Raised after a message that ends the start-up.
struct FinArranque {};

// Par("EXU", "EXUUSUAR", "USU", "USUCLAVE") gives {"EXU", "EXU.EXUUSUAR", "USU", "USU.USUCLAVE"}.
// The qualified form serves as progress text in Cascada, which takes the bare column back out with
// Columna.
ParHuerfano Par(const char* hijo, const char* columna, const char* maestro, const char* clave) {
    return {hijo, QString(hijo) + "." + columna, maestro, QString(maestro) + "." + clave};
}

// The column part of "TABLA.COLUMNA".
QString Columna(const QString& calificada) { return calificada.section('.', 1); }

// Copies `de` to the new file `a` (which must not exist) and makes it durable; a failure
// leaves no file at `a`.
void CopiaDurable(const QString& de, const QString& a) {
    // The result is an errno value, 0 on success. Turning it into an ErrorVB lets the click
    // handler report a failed backup in the same way as a database error.
    const int e = disco::CopiaDurable(de, a);
    if (e == 0) return;
    if (e == ENOENT) throw ErrorVB(err::ArchivoNoEncontrado, "File not found: " + de, "Remendo2012");
    if (e == EEXIST || e == EACCES || e == EPERM)
        throw ErrorVB(err::AccesoDenegado, "Path/File access error: " + a, "Remendo2012");
    if (e == ENOSPC || e == EDQUOT || e == EFBIG) throw ErrorVB(err::DiscoLleno, "Disk full: " + a, "Remendo2012");
    throw ErrorVB(err::ErrorES, "Device I/O error: " + a, "Remendo2012");
}

}  // namespace

// A child table appears once for each master it refers to, so a CXP row must pass three tests to
// stay. No child here is the master of another pair, so deleting rows for one pair cannot create
// orphans for another and the order of the pairs is free. Adding a child that is also a master
// would make the order matter.
const std::array<ParHuerfano, 16>& ParesHuerfanos() {
    static const std::array<ParHuerfano, 16> p{
        Par("EXU", "EXUUSUAR", "USU", "USUCLAVE"), Par("EXU", "EXUESTAC", "EST", "ESTCLAVE"),
        Par("MXE", "MXEMAQUI", "MAQ", "MAQCLAVE"), Par("MXE", "MXEESTAC", "EST", "ESTCLAVE"),
        Par("PXM", "PXMPRODU", "PRO", "PROCLAVE"), Par("PXM", "PXMMAQUI", "MAQ", "MAQCLAVE"),
        Par("FXP", "FXPFORMA", "FRM", "FRMCLAVE"), Par("FXP", "FXPPRODU", "PRO", "PROCLAVE"),
        Par("CXF", "CXFCARAC", "CAR", "CARCLAVE"), Par("CXF", "CXFFORMA", "FRM", "FRMCLAVE"),
        Par("CXP", "CXPMAQUI", "MAQ", "MAQCLAVE"), Par("CXP", "CXPPRODU", "PRO", "PROCLAVE"),
        Par("CXP", "CXPCARAC", "CAR", "CARCLAVE"), Par("ESP", "ESPMAQUI", "MAQ", "MAQCLAVE"),
        Par("ESP", "ESPPRODU", "PRO", "PROCLAVE"), Par("ESP", "ESPCARAC", "CAR", "CARCLAVE"),
    };
    return p;
}

// Reconstruye hands this list to the copy into the new file, so a table missing from it is not
// asked for. The children and masters of ParesHuerfanos are all here, with AXC, INS and TEX
// besides.
const QStringList& TablasReconstruccion() {
    static const QStringList t{"AXC", "CAR", "CXF", "CXP", "ESP", "EST", "EXU", "FRM",
                               "FXP", "INS", "MAQ", "MXE", "PRO", "PXM", "TEX", "USU"};
    return t;
}

// ---- start-up -----------------------------------------------------------------------------

RepairProc::Arranque RepairProc::Carga(const QString& dirPrograma) {
    // The order of the reads matters: the edition from KTInstal.ZUL is needed to load the language
    // table, and the password must be known before ConnJet builds a connection string. Termina
    // means the user has already had a message; Rechaza is returned without one, and Rechazo gives
    // it later.
    Interaccion& ui = *ctx_.ui;
    QString leyendo;   // the file each step reads, named by a message about a file error
    try {
        PunteroOcupado ocupado(ui);
        // Names are appended straight to the folders, so the three that come from outside
        // (program, configuration and data) pass through Slash first.
        ctx_.DirPrograma = Slash(dirPrograma);
        ctx_.DirParam = ctx_.DirPrograma + "ZUL/";
        ctx_.ArchivoAyuda = ctx_.DirPrograma + "KSTR.HLP";

        const QString compania = ctx_.DirParam + "KTCompa.ZUL";
        leyendo = compania;
        {
            ArchivoUnicode f;
            const bool hay = QFileInfo::exists(BuscaArchivo(compania));
            if (!hay || OpenUnicode(BuscaArchivo(compania), f) != "OK") {
                ui.Mensaje(compania + " should be a Unicode file", mb::Critical);
                return Arranque::Termina;
            }
            ctx_.NombreEmpresa = LineInputUnicode(f);
            f.Cierra();
        }

        // Set before each read, so that the handler at the end can name the file that was being
        // read when an exception came.
        leyendo = ctx_.DirParam + "KTInstal.ZUL";
        LeeInstalacion(BuscaArchivo(leyendo), ctx_.Inst);
        leyendo = ctx_.DirParam + "KTLang.ZUL";
        if (!InitIdioma(ctx_.DirParam, ctx_.Inst.Edicion, ctx_.Lang, ui)) {
            // Shown by the loader; a file without its byte-order mark leaves the texts empty
            // and the start goes on, any other fault of it ends the program.
            QFile l(BuscaArchivo(leyendo));
            // FF FE is the UTF-16 little-endian byte-order mark. If it is there, the loader failed
            // for some other reason and the start ends; a file that is missing or cannot be opened
            // goes on with the empty table, like one without the mark.
            if (QFileInfo::exists(l.fileName()) && l.open(QIODevice::ReadOnly) && l.read(2) == QByteArray("\xFF\xFE", 2))
                return Arranque::Termina;
            ctx_.Lang = TablaIdioma();
        }

        leyendo = ctx_.DirParam + "KSTRPASS.ZUL";
        ctx_.Cnx.ClaveBD = LeeArchivoClave(leyendo, ui);

        // Items 1 and 2 are read past unchecked; only the kind decides.
        leyendo = ctx_.DirParam + "KTDirec.ZUL";
        LectorSecuencial l(BuscaArchivo(leyendo));
        l.Texto();
        l.Texto();
        ctx_.Cnx.TipoCnx = l.Texto().trimmed();
        // The folders follow the kind in the file and are read for this kind alone. For another
        // kind DirConf, DirDatos and StrCnxConf are not set here, so the caller must not go on to
        // an action after Rechaza.
        if (ctx_.Cnx.TipoCnx == kJet4) {
            ctx_.Cnx.DirConf = Slash(l.Texto());
            ctx_.Cnx.DirDatos = Slash(l.Texto());
            ctx_.Cnx.StrCnxConf = ConnJet(ctx_.Cnx.DirConf + "KSTR2012.MDB");
        }
        return ctx_.Cnx.TipoCnx == kJet4 ? Arranque::Sigue : Arranque::Rechaza;
    } catch (const std::exception& e) {
        QString t = TextoError("Repair. Form_Load.", e);
        if (!leyendo.isEmpty()) t += "\n" + BuscaArchivo(leyendo);
        ui.Mensaje(t, mb::Critical);
        return Arranque::Termina;
    }
}

// Needs the context that Carga fills. Slot 0 of cmdRepar stays empty because those buttons are
// numbered from 1, while cmdMttoHD is numbered from 0.
RotulosRepair RepairProc::Rotulos(const QString& version) const {
    RotulosRepair r;
    r.Titulo = "Kestrion v." + version;
    r.Frame1 = ctx_.RutaConf();
    r.Frame2 = Texto69(4, "Hojas de datos en") + " " + ctx_.Cnx.DirDatos;
    r.cmdRepar[1] = Texto69(1, "Reparar Base de Datos");
    r.cmdRepar[2] = Texto69(2, "Limpiar Base de Datos");
    r.cmdRepar[3] = Texto69(3, "Actualizar Base de Datos");
    r.bFormato = ctx_.TextoO(4, 36, "Formatos");
    r.bMaquina = ctx_.TextoO(5, 36, "Máquinas");
    r.bProceso = ctx_.TextoO(6, 36, "Procesos");
    r.cmdMttoHD[0] = Texto69(5, "Reparar Hoja de Datos");
    r.cmdMttoHD[1] = Texto69(15, "Respaldo y Corte de Período");
    return r;
}

void RepairProc::Rechazo() const {
    ctx_.ui->Mensaje(Texto69(24, "Tipo de base de datos no admitido por este programa:") + " " + ctx_.Cnx.TipoCnx,
                     mb::Critical);
}

// The defaults are literals with accented letters, hence the explicit UTF-8 conversion.
QString RepairProc::Texto69(int item, const char* porDefecto) const {
    return ctx_.TextoO(item, 69, QString::fromUtf8(porDefecto));
}

// Built from the connection data as it stands at the call, password included. A string kept from
// earlier goes stale when the password changes, which is why OpenDB rebuilds StrCnxConf.
QString RepairProc::ConnJet(const QString& arch) const { return ConnStr(ctx_.Cnx, kJet4, arch); }

// ---- opening ------------------------------------------------------------------------------

std::unique_ptr<ado::Connection> RepairProc::OpenDB(const QString& arch) {
    // The loop has two ways out: an open connection, or AccionDetenida after a message. A wrong
    // password may be asked for any number of times until one fits or the user gives up, but a
    // repair is tried once per call, so a file that still reads as damaged afterwards cannot keep
    // the loop going.
    Interaccion& ui = *ctx_.ui;
    bool reparado = false;
    for (;;) {
        auto cn = std::make_unique<ado::Connection>();
        try {
            // Damage noticed in an earlier read is raised under the number a failed open would
            // give, so one handler serves both. After a repair in this call the earlier finding is
            // no longer consulted.
            if (!reparado && ado::DanoVisto(arch))
                throw ErrorVB(ado::err::ArchivoDanado, "The database '" + arch + "' was found damaged while it was read.",
                              ado::kFuenteSqlite);
            cn->Open(ConnJet(arch));
            return cn;
        } catch (const ErrorVB& e) {
            QString t = "Repair. OpenDB.\n\n" + arch + "\n" + QString::number(e.Numero()) + ".- " + e.Descripcion();
            // A file the engine does not take as a database of its kind.
            if (e.Numero() == ado::err::FormatoNoReconocido) t += "\n\n" + kVersion;
            ui.Mensaje(t, mb::Exclamation);
            if (e.Numero() == ado::err::ClaveIncorrecta) {
                SolicitudEntrada s;
                s.prompt = arch + "\n" +
                           Texto69(25, "La contraseña actual no concuerda con la de la base de datos. Revise el "
                                       "archivo KSTRPASS.ZUL o ingrese la nueva contraseña.");
                s.passwordChar = "*";
                const ResultadoEntrada r = ui.Entrada(s);
                // Cancelling and accepting an empty box both stop the action.
                if (!r.aceptado || r.texto.isEmpty()) throw AccionDetenida{};
                // The new password replaces the shared one, so it also applies to the files opened
                // after this one, whether the prompt was for a data sheet or for the configuration
                // database. It lasts in memory; KSTRPASS.ZUL is not written here.
                ctx_.Cnx.ClaveBD = r.texto;
                ctx_.Cnx.StrCnxConf = ConnJet(ctx_.RutaConf());
                continue;
            }
            if (e.Numero() == ado::err::ArchivoDanado && !reparado) {
                reparado = true;
                try {
                    PunteroOcupado p(ui);
                    // The salvage uses the password now in the context. If it fails, that message
                    // is the last one: the action stops instead of trying the open again.
                    const ado::Reparacion rep = ado::ReparaArchivo(arch, ctx_.Cnx.ClaveBD);
                    ui.Mensaje(Texto69(26, "El archivo dañado se reparó con lo que pudo leerse de él. El original se "
                                           "guarda sin cambios como:") +
                                   "\n" + rep.guardado + "\n\n" + rep.Resumen(),
                               mb::Exclamation);
                } catch (const ErrorVB& f) {
                    ui.Mensaje(TextoError("Repair. OpenDB.", f, arch), mb::Exclamation);
                    throw AccionDetenida{};
                }
                continue;
            }
            throw AccionDetenida{};
        }
    }
}

bool RepairProc::OpenDBOK(const QString& strCnx, ado::Connection& cn) {
    // The qualifier is needed: without it the name would find this member, not the free function.
    return kstr::OpenDBOK(strCnx, cn, ctx_.Cnx, *ctx_.ui, ctx_.Lang);
}

// ---- the scope of the data sheets ------------------------------------------------------------

QString RepairProc::FaltaAmbito() const {
    // Gives the message for the first empty list, in the order formats, machines, products; an
    // empty result means the scope is complete. The maintenance handler tests this before it
    // touches a file.
    if (ctx_.ListaFormatos.isEmpty()) return ctx_.TextoO(1, 26, "Elija los formatos.");
    if (ctx_.ListaMaquinas.isEmpty()) return ctx_.TextoO(3, 26, "Elija las máquinas.");
    if (ctx_.ListaProductos.isEmpty()) return ctx_.TextoO(5, 26, "Elija los productos.");
    return {};
}

QString RepairProc::RotuloAmbito(const QString& texto, const QStringList& lista) {
    // With three formats chosen, "Formatos" becomes "Formatos (3)"; with none the caption stays
    // bare.
    return lista.isEmpty() ? texto : texto + " (" + QString::number(lista.size()) + ")";
}

namespace {

QSet<QString> Normales(const QStringList& lista) {
    QSet<QString> r;
    // Trims and raises case just as Claves does for the catalog's values. The two must stay alike,
    // or a chosen product or machine would fail the contains test in HojasDelAmbito.
    for (const QString& k : lista) r.insert(k.trimmed().toUpper());
    return r;
}

// The values of the one column `sql` selects, trimmed and in upper case, in query order.
QStringList Claves(ado::Connection& c, const QString& sql, const QVariantList& p) {
    ado::Recordset rs;
    QStringList r;
    for (rs.Open(sql, c, p); !rs.Eof(); rs.MoveNext()) r << rs.Value(0).toString().trimmed().toUpper();
    return r;
}

}  // namespace

std::vector<HojaAmbito> RepairProc::HojasDelAmbito(ado::Connection& conf) const {
    // A sheet belongs to the scope when FXP links its format to a chosen product and PXM links
    // that product to a chosen machine. If format F has products P1 and P3, P1 has machines M1 and
    // M2, and the user chose P1 and M1, the result is the single sheet F/M1/P1.MDB. Formats keep
    // the order of the selection; a format listed twice gives its sheets twice.
    const QSet<QString> maquinas = Normales(ctx_.ListaMaquinas), productos = Normales(ctx_.ListaProductos);
    std::vector<HojaAmbito> r;
    for (const QString& entrada : ctx_.ListaFormatos) {
        ado::Recordset frm;
        frm.Open("SELECT FRMCLAVE FROM FRM WHERE FRMCLAVE = ? COLLATE NOCASE", conf, {entrada.trimmed()});
        if (frm.Eof()) continue;   // no longer in the catalog
        // The folder takes the format's spelling from the catalog, not from the selection, which
        // may differ in case or spaces. Product and machine come out of Claves in upper case.
        const QString f = frm.Value(0).toString().trimmed();
        for (const QString& p : Claves(conf,
                                       "SELECT FXPPRODU FROM FXP WHERE FXPFORMA = ? COLLATE NOCASE AND FXPPRODU <> '***' "
                                       "ORDER BY FXPPRODU",
                                       {f})) {
            if (!productos.contains(p)) continue;
            for (const QString& m : Claves(conf,
                                           "SELECT PXMMAQUI FROM PXM WHERE PXMPRODU = ? COLLATE NOCASE AND PXMMAQUI <> '***' "
                                           "ORDER BY PXMMAQUI",
                                           {p})) {
                if (!maquinas.contains(m)) continue;
                HojaAmbito h{f, m, p, f + "/" + m + "/" + p + ".MDB", {}, false};
                h.Ruta = BuscaArchivo(ctx_.Cnx.DirDatos + h.Relativa);
                // A sheet without a file stays in the result. The handler shows its name as
                // progress but neither works on it nor counts it.
                h.Existe = QFileInfo(h.Ruta).isFile();
                r.push_back(h);
            }
        }
    }
    return r;
}

std::optional<QDate> RepairProc::PideFechaCorte() const {
    Interaccion& ui = *ctx_.ui;
    SolicitudEntrada s;
    s.prompt = Texto69(17, "Fecha de corte: se borran las filas anteriores a ella.");
    s.titulo = Texto69(16, "Corte de Período");
    s.predeterminado = "2000-1-1";
    const ResultadoEntrada r = ui.Entrada(s);
    // A cancelled box goes on as empty text, so it meets the same date test as a mistyped entry.
    const QString texto = r.aceptado ? r.texto : QString();
    const QDate fecha = FechaDeTexto(texto).date();
    if (!fecha.isValid()) {
        ui.Mensaje(texto + " " + Texto69(18, "no es una fecha."), mb::Exclamation);
        return std::nullopt;
    }
    // The month is written as a name so that day and month cannot be mistaken for each other:
    // 2000-1-1 is shown as 2000-Jan-1 under an English locale. An answer other than Yes leaves the
    // sheets uncut.
    const QString mostrada = QString::number(fecha.year()) + "-" + QLocale().monthName(fecha.month(), QLocale::ShortFormat) +
                             "-" + QString::number(fecha.day());
    if (ui.Mensaje(Texto69(19, "¿Cortar las hojas de datos en la fecha") + " " + mostrada + "?", mb::YesNo | mb::Question) !=
        Respuesta::Yes) {
        ui.Mensaje(Texto69(20, "No se cortó ninguna hoja de datos."), mb::Information);
        return std::nullopt;
    }
    return fecha;
}

bool RepairProc::CreaDir(const QString& ruta0) const {
    QString ruta = ruta0;
    // The separator is taken off before the test and the mkdir. One level is made per call, so the
    // parent folder must exist already; a path that exists counts as success.
    if (ruta.endsWith('/')) ruta.chop(1);
    if (QFileInfo::exists(ruta)) return true;
    if (QDir().mkdir(ruta)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }
    const ErrorVB e(err::RutaNoEncontrada, "Path not found", "Remendo2012");
    ctx_.ui->Mensaje(TextoError("Repair. CreaDir.", e, ruta0) + "\n", mb::Exclamation);
    return false;
}

long long RepairProc::CortaHoja(const QString& ruta, const QString& copia, const QDate& corte, const Aviso& aviso) {
    // The order is what protects the rows: the whole sheet is copied, the copy's row counts are
    // checked, and then the old rows go and the rest is renumbered in one transaction. Returns how
    // many rows fell before the cut.
    static const QStringList tablas{"Datos", "Log", "Audit"};
    // Opened first, so that a wrong password is asked for and a damaged file repaired.
    auto hoja = OpenDB(ruta);
    hoja->Close();
    ado::CopiaRetenida(BuscaArchivo(ruta), ctx_.Cnx.ClaveBD, copia);
    hoja = OpenDB(ruta);
    {
        auto cortada = OpenDB(copia);
        for (const QString& t : tablas) {
            // A sheet may lack some of the three tables, so each is looked for before it is
            // counted.
            if (!hoja->ExisteTabla(t)) continue;
            const QString sql = "SELECT count(*) FROM " + TablaSQL(kJet4, t);
            ado::Recordset a, b;
            a.Open(sql, *hoja);
            b.Open(sql, *cortada);
            // A difference, say 120 rows in the sheet against 119 in the copy, stops here with the
            // sheet still uncut. ErrorES is among the numbers that make the click handler end the
            // whole run.
            if (a.Value(0).toLongLong() != b.Value(0).toLongLong())
                throw ErrorVB(err::ErrorES, "The cut copy " + copia + " does not hold every row of " + t + ".",
                              "Remendo2012");
        }
    }
    long long borradas = 0;
    std::optional<FalloRenumera> fallo;
    Reintenta("Repair. cmdMttoHD_Click.", [&] {
        // Each attempt starts from zero. Otherwise 40 rows counted in an attempt that met a lock
        // and was rolled back would be counted again by the next and reported as 80.
        borradas = 0;
        fallo.reset();
        // Covers the deletions and the renumbering together, so a failure in either leaves the
        // sheet with its old rows and its old numbers.
        hoja->BeginTransEscritura();
        try {
            // The samples' old rows stay out of the renumbered table, which replaces the old one.
            const QDateTime desde(corte, QTime(0, 0));
            // The limit is midnight at the start of the cut date: with 2000-1-1, a row of
            // 1999-12-31 23:59 is old and one of 2000-1-1 00:00 stays. A null Fecha makes the
            // comparison null, so in Log and Audit such a row is kept.
            const QString antes = " WHERE " + CampoSQL(kJet4, "Fecha") + " < ?";
            for (const QString& t : tablas) {
                if (!hoja->ExisteTabla(t)) continue;
                if (t != "Datos") {
                    borradas += hoja->Execute("DELETE FROM " + TablaSQL(kJet4, t) + antes, {desde});
                    continue;
                }
                ado::Recordset rs;
                // The rows of Datos are counted here and not deleted; the limit goes on to
                // RenumeraHoja as its last argument.
                rs.Open("SELECT count(*) FROM " + TablaSQL(kJet4, t) + antes, *hoja, {desde});
                borradas += rs.Value(0).toLongLong();
            }
            // The stored failure is thrown as an ErrorVB, so that Reintenta can tell a lock by its
            // number. The commit is reached only when the renumbering succeeded.
            if (!RenumeraHoja(ruta, *hoja, aviso, fallo, desde)) throw fallo->error;
            hoja->CommitTrans();
        } catch (...) {
            // The engine may have ended the transaction by itself, so it is asked first. An error
            // from the rollback is dropped so as not to hide the one that led here.
            if (hoja->EnTransaccion()) {
                try {
                    hoja->RollbackTrans();
                } catch (const ErrorVB&) {
                    // The engine has already undone the transaction.
                }
            }
            // A lock is offered again by the retry; any other failure of the renumbering is
            // told under its own place.
            if (fallo && fallo->error.Numero() != ado::err::Bloqueado) {
                DiceFallo(*fallo);
                throw AccionDetenida{};
            }
            throw;
        }
    });
    return borradas;
}

// ---- the data sheets of the scope ---------------------------------------------------------

namespace {

const QString kEspere = "O por favor espere 2 segundos y continue.";

// Fine to the second, so two runs within one second get the same stamp; callers pass the name
// through Libre for that reason.
QString Sello(const QDateTime& t) { return t.toString("yyMMdd_HHmmss"); }

// A copy refused because another program holds the file.
bool EnUso(const ErrorVB& e) { return e.Numero() == err::PermisoDenegado || e.Numero() == ado::err::ArchivoEnUso; }

// The first free name of `base` + `ext`, `base` + "_2" + `ext` ...
QString Libre(const QString& base, const QString& ext) {
    for (int n = 1;; ++n) {
        const QString r = base + (n == 1 ? QString() : "_" + QString::number(n)) + ext;
        if (!QFileInfo::exists(r)) return r;
    }
}

// A hidden work name beside `ruta` that no other file has.
QString Trabajo(const QString& ruta) {
    // The work file sits in the sheet's own folder, since a rename replaces a file in one step
    // only within a file system. For P1.MDB the name is ".P1.MDB.rehecha-" followed by random
    // hexadecimal digits.
    const QFileInfo fi(ruta);
    QString t;
    do {
        t = fi.absolutePath() + "/." + fi.fileName() + ".rehecha-" + QString::number(QRandomGenerator::global()->generate(), 16);
    } while (QFileInfo::exists(t));
    return t;
}

// Makes the bytes of the file `ruta` durable.
void Sincroniza(const QString& ruta) {
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDWR | O_CLOEXEC);
    // errno is kept right after each call because the close that follows may change it. The file
    // is opened anew just for the flush: fsync works on the file, so it also covers what the
    // closed database connection wrote.
    int e = fd < 0 ? errno : 0;
    if (fd >= 0 && ::fsync(fd) != 0) e = errno;
    if (fd >= 0) ::close(fd);
    if (e == ENOSPC || e == EDQUOT || e == EFBIG) throw ErrorVB(err::DiscoLleno, "Disk full: " + ruta, "Remendo2012");
    if (e != 0) throw ErrorVB(err::ErrorES, "Device I/O error: " + ruta, "Remendo2012");
}

}  // namespace

QString RepairProc::NombreRespaldoHoja(const QString& ruta, const QDateTime& t) {
    // Drops the last four characters, so the path must end in an extension such as ".MDB":
    // F/M/P.MDB becomes F/M/P_BackUp_ plus the stamp and ".MDB".
    return ruta.left(ruta.size() - 4) + "_BackUp_" + Sello(t) + ".MDB";
}

QString RepairProc::PlantillaVacia() const {
    const QString r = ctx_.DirPrograma + "MDBVACIA.MDB";
    // A template made here is left in the program's folder and found by later calls.
    if (QFileInfo::exists(BuscaArchivo(r))) return BuscaArchivo(r);
    ado::CreaBaseArchivo(r, QString());
    return r;
}

void RepairProc::Reintenta(const QString& lugar, const std::function<void()>& paso) {
    // The step runs at most kReintentos times, and again only after a lock and the user's OK; the
    // last lock is thrown without asking. As the step starts over from its beginning, it must undo
    // or reset whatever a failed attempt left behind.
    for (int vez = 1;; ++vez) {
        try {
            paso();
            return;
        } catch (const ErrorVB& e) {
            if (e.Numero() != ado::err::Bloqueado || vez >= kReintentos) throw;
            if (ctx_.ui->Mensaje(TextoError(lugar, e) + "\n" + kEspere, mb::OKCancel | mb::Information) != Respuesta::OK)
                throw;
        }
    }
}

bool RepairProc::RenumeraHoja(const QString& ruta, const Aviso& aviso) {
    std::optional<FalloRenumera> fallo;
    ado::Connection cnx;
    try {
        // Opened directly and not through OpenDB, so there is no password prompt or repair here: a
        // failed open is told as a failure of the renumbering.
        cnx.Open(ConnJet(BuscaArchivo(ruta)));
    } catch (const ErrorVB& x) {
        fallo = FalloRenumera{LugarRenumera(ruta), x, QString()};
    }
    const bool ok = !fallo && RenumeraHoja(ruta, cnx, aviso, fallo);
    // Closed before the message, so the file is not held while the box waits for an answer.
    if (cnx.IsOpen()) cnx.Close();
    if (fallo) DiceFallo(*fallo);
    return ok;
}

QString RepairProc::LugarRenumera(const QString& ruta) const {
    // Level 2 only indexes and the others renumber as well; this test must agree with the one in
    // RenumeraHoja, or a message would name the wrong operation.
    return QString(ctx_.Inst.NivelSeguridad == 2 ? "Repair. Indexa(" : "Repair. RenumeraIndexa(") + BuscaArchivo(ruta) + ")";
}

bool RepairProc::RenumeraHoja(const QString& ruta, ado::Connection& cnx, const Aviso& aviso,
                              std::optional<FalloRenumera>& fallo, const QDateTime& desde) {
    const bool indexa = ctx_.Inst.NivelSeguridad == 2;
    // The callback may be empty here, unlike the wrapped one of the click handlers, hence the test
    // before each use.
    if (aviso) aviso(Texto69(indexa ? 12 : 13, indexa ? "Indexando" : "Renumerando") + " " + BuscaArchivo(ruta));
    EntornoHoja e;
    e.ui = ctx_.ui;
    e.Lang = &ctx_.Lang;
    e.Cnx = &ctx_.Cnx;
    e.DirPrograma = ctx_.DirPrograma;
    // kReintentos counts attempts with the first included, so one less is passed as the number of
    // repeats.
    e.ReintentosBloqueo = kReintentos - 1;
    OpcionesRenumera o;
    o.renumera = !indexa;
    o.copia = "DatosRenum";
    o.indices = indexa ? OpcionesRenumera::Indices::NFechaN : OpcionesRenumera::Indices::PKeyFecha;
    o.desde = desde;
    o.lugar = LugarRenumera(ruta);
    o.informe = [&](const QString& lugar, const ErrorVB& x, const QString& sentencia) {
        // The failure is stored, not shown, because the caller still has to roll back, close or
        // discard its file and may offer a retry. When just indexing, the statement is left out.
        fallo = FalloRenumera{lugar, x, indexa ? QString() : sentencia};
    };
    const bool ok = kstr::RenumeraIndexa(cnx, "Datos", e, o);
    if (ok && aviso) aviso(QString());
    return ok;
}

void RepairProc::DiceFallo(const FalloRenumera& f) const {
    QString t = TextoError(f.lugar, f.error, f.sentencia);
    if (ctx_.Inst.NivelSeguridad != 2 && f.error.Numero() == ado::err::FalloNoEspecificado) t += "\n\n" + kVersion;
    ctx_.ui->Mensaje(t, mb::Exclamation);
}

void RepairProc::ReparaHoja(const HojaAmbito& h, const Aviso& aviso) {
    Interaccion& ui = *ctx_.ui;
    const QString s = h.Ruta;
    PunteroOcupado ocupado(ui);
    aviso(Texto69(10, "Respaldando") + " " + s);
    // Opened first, so that a wrong password is asked for and a damaged file repaired.
    QStringList tablas;
    {
        auto cn = OpenDB(s);
        // Lists the tables this sheet really has, for the copy below. The connection closes with
        // the block, before the backup and the replacement take the file.
        for (const char* t : {"Datos", "Log", "Audit"})
            if (cn->ExisteTabla(t)) tablas << t;
    }
    const QString sello = Sello(ctx_.Hora().Ahora());
    const QString base = s.left(s.size() - 4) + "_BackUp_" + sello;
    try {
        // The backup is made before the rebuild. If another program holds the sheet, there is no
        // backup and therefore no rebuild; the run goes on with the next sheet.
        ado::CopiaRetenida(s, ctx_.Cnx.ClaveBD, Libre(base, ".MDB"));
    } catch (const ErrorVB& e) {
        if (!EnUso(e)) throw;
        ui.Mensaje(TextoError("Repair. cmdMttoHD_Click.", e), mb::Exclamation);
        return;   // left as it was, not renumbered
    }
    // The sheet is compacted into the work file T by the rebuild itself: a fresh file that
    // receives every row. T is renumbered and compacted again before it takes the sheet's
    // name, all while the sheet is held, so the sheet changes once, by one rename, or not at
    // all. T is nobody's file until then: it is written without a journal and made durable
    // once, before the rename.
    aviso(Texto69(7, "Compactando") + " " + s);
    const QString plantilla = PlantillaVacia();
    const QString t = Trabajo(s);
    std::optional<FalloRenumera> fallo;
    try {
        Reintenta("Repair. cmdMttoHD_Click.", [&] {
            // Forgets the lock of an earlier attempt, so that the handler below does not take it
            // for this attempt's failure.
            fallo.reset();
            ado::ReemplazaPorCopia(
                s, ctx_.Cnx.ClaveBD, plantilla, t, tablas,
                [&](const QString& tabla) {
                    // Text for an error message, not a statement run here: it names the table
                    // being copied if the copy fails.
                    sentencia_ = "Select * into " + tabla + " in '" + t + "' from " + tabla;
                    aviso(Texto69(11, "Copiando la tabla") + " " + tabla);
                },
                [&] {
                    sentencia_.clear();
                    {
                        ado::Connection w;
                        w.Open(ConnJet(t));
                        // Without a journal a failed step cannot be rolled back. That is
                        // acceptable for the work file alone, which the handler below deletes.
                        w.Execute("PRAGMA journal_mode=OFF");
                        w.Execute("PRAGMA synchronous=OFF");
                        // The connection is the work file's but the path is the sheet's, so
                        // progress and error messages name the file the user knows.
                        if (!RenumeraHoja(s, w, aviso, fallo)) throw fallo->error;
                        aviso(Texto69(7, "Compactando") + "  " + s);
                        // Gives back the pages left free by the renumbering. SQLite refuses VACUUM
                        // inside a transaction, so RenumeraHoja must have ended its own by now.
                        w.Execute("VACUUM");
                        w.Close();
                    }
                    // Comes after the connection has closed and before the rename. With
                    // synchronous off nothing has forced the pages to disk, and a power cut after
                    // the rename could otherwise leave the sheet's name on an incomplete file.
                    Sincroniza(t);
                    aviso(Texto69(8, "Retirando el archivo anterior") + " " + s);
                    aviso(Texto69(9, "Poniendo en su lugar el archivo nuevo") + " " + s);
                },
                true);
        });
    } catch (...) {
        // Removes the work file with the side files SQLite may have put beside it; the ones that
        // do not exist just make remove return false.
        for (const char* x : {"", "-wal", "-shm", "-journal"}) QFile::remove(t + x);
        // A failed renumbering is told under its own place and the run continues. A lock that was
        // refused or lasted through the retries goes up to the click handler instead.
        if (fallo && fallo->error.Numero() != ado::err::Bloqueado) {
            DiceFallo(*fallo);   // the sheet as it was
            return;
        }
        throw;
    }
    sentencia_.clear();
    aviso(QString());
}

void RepairProc::CortaEnCarpeta(const HojaAmbito& h, const QDate& corte, const Aviso& aviso) {
    Interaccion& ui = *ctx_.ui;
    PunteroOcupado ocupado(ui);
    aviso(Texto69(10, "Respaldando") + " " + h.Ruta);
    // Format first, then machine, because CreaDir makes one level at a time. The cut folder thus
    // repeats the data folder's layout, which h.Relativa relies on.
    CreaDir(corte_ + h.Formato);
    CreaDir(corte_ + h.Formato + "/" + h.Maquina);
    try {
        aviso(Texto69(23, "Borrando las filas anteriores al corte en") + " " + h.Ruta);
        CortaHoja(h.Ruta, corte_ + h.Relativa, corte, aviso);
    } catch (const ErrorVB& e) {
        if (!EnUso(e)) throw;
        ui.Mensaje(TextoError("Repair. cmdMttoHD_Click.", e), mb::Exclamation);
    }
}

// Index 0 repairs the sheets and 1 cuts them; another value would reach *corte with no date in it.
// Returns the number of sheets taken up, or -1 when the run stopped early.
int RepairProc::cmdMttoHD_Click(int indice, const Aviso& aviso0) {
    Interaccion& ui = *ctx_.ui;
    const Aviso aviso = [&](const QString& t) {
        if (aviso0) aviso0(t);
        // Repaints the window between steps but leaves clicks and keys out, so a second action
        // cannot start in the middle of this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const QString lugar = "Repair. cmdMttoHD_Click.";
    if (const QString falta = FaltaAmbito(); !falta.isEmpty()) {
        ui.Mensaje(falta, mb::Exclamation);
        return -1;
    }
    sentencia_.clear();
    std::optional<QDate> corte;
    try {
        if (indice == 1) {
            corte = PideFechaCorte();
            if (!corte) return -1;
            // The slash is added after Libre has tested the plain folder name. Later steps append
            // names directly to corte_.
            corte_ = Libre(ctx_.Cnx.DirDatos + "Cut_" + Sello(ctx_.Hora().Ahora()), QString()) + "/";
            if (!CreaDir(corte_)) return -1;
            const QString d = ctx_.RutaConf();
            aviso(Texto69(10, "Respaldando") + " " + d);
            try {
                // The configuration database goes in with the sheets' copies. If another program
                // holds it, the user is told and the cut continues without that copy.
                ado::CopiaRetenida(d, ctx_.Cnx.ClaveBD, corte_ + "KSTR2012.MDB");
            } catch (const ErrorVB& e) {
                if (!EnUso(e)) throw;
                ui.Mensaje(TextoError(lugar, e), mb::Exclamation);
            }
        }
        auto conf = OpenDB(ctx_.RutaConf());
        const std::vector<HojaAmbito> hojas = HojasDelAmbito(*conf);
        int cuenta = 0;
        for (const HojaAmbito& h : hojas) {
            aviso(ctx_.TextoO(23, 0, "Procesando") + ".. " + h.Relativa);
            if (h.Existe) {
                ++cuenta;
                try {
                    if (indice == 0) ReparaHoja(h, aviso);
                    else CortaEnCarpeta(h, *corte, aviso);
                } catch (const AccionDetenida&) {
                    // Told by the opening; the sheet is as it was.
                } catch (const ErrorVB& e) {
                    // A copy that cannot be made (disk full, a folder missing) would fail for
                    // every further sheet: the run ends. Anything else stays with this sheet.
                    QString t = TextoError(lugar, e, sentencia_);
                    if (e.Numero() == ado::err::FalloNoEspecificado || e.Numero() == ado::err::FormatoNoReconocido)
                        t += "\n\n" + kVersion;
                    ui.Mensaje(t, mb::Exclamation);
                    // A full disk has two numbers, one from the platform's file code and one from
                    // the database layer, and both end the run.
                    if (e.Numero() == err::DiscoLleno || e.Numero() == ado::err::DiscoLleno ||
                        e.Numero() == err::AccesoDenegado || e.Numero() == err::ErrorES ||
                        e.Numero() == err::RutaNoEncontrada)
                        return -1;
                }
                // Otherwise an error in the next sheet could quote this one's statement.
                sentencia_.clear();
            }
            aviso(QString());
        }
        conf->Close();
        Fin(aviso);
        if (indice == 0)
            ui.Mensaje(QString::number(cuenta) + " " + Texto69(6, "hojas de datos reparadas."), mb::Information);
        else
            ui.Mensaje(QString::number(cuenta) + " " + Texto69(21, "hojas de datos cortadas.") + "\n\n" +
                           Texto69(22, "Las copias anteriores al corte están en") + " " + corte_,
                       mb::Information);
        return cuenta;
    } catch (const AccionDetenida&) {
        return -1;
    } catch (const std::exception& e) {
        ui.Mensaje(TextoError(lugar, e, sentencia_), mb::Exclamation);
        return -1;
    }
}

// ---- the actions --------------------------------------------------------------------------

QString RepairProc::Respaldo() {
    const QString d = BuscaArchivo(ctx_.RutaConf());
    const QString base = ctx_.Cnx.DirConf + "KSTR2012_BackUp_" + ctx_.Hora().Ahora().toString("yyMMdd_HHmmss");
    // Written under a hidden name, then linked to the first free dated name: the dated name
    // always names a whole copy, and a taken name is never written over.
    QString temporal;
    // The temporary copy is in the folder of the final name because a hard link cannot cross file
    // systems.
    do {
        temporal = ctx_.Cnx.DirConf + ".KSTR2012_BackUp." + QString::number(QRandomGenerator::global()->generate(), 16);
    } while (QFileInfo::exists(temporal));
    CopiaDurable(d, temporal);
    for (int n = 1;; ++n) {
        const QString destino = base + (n == 1 ? QString() : "_" + QString::number(n)) + ".MDB";
        // link fails with EEXIST when the name is taken, so the test and the naming are one step
        // and two programs cannot claim the same name. If the plain dated name exists, the next
        // try ends in _2.MDB.
        if (::link(QFile::encodeName(temporal).constData(), QFile::encodeName(destino).constData()) == 0) {
            ::unlink(QFile::encodeName(temporal).constData());
            return destino;
        }
        if (errno != EEXIST) {
            // Kept before the calls below, which may change errno; it decides later between a full
            // disk and denied access.
            const int e = errno;
            // A file system without hard links: a rename that refuses a taken name.
            if (!QFileInfo::exists(destino) && QFile::rename(temporal, destino)) return destino;
            // Someone took the name in the meantime: the next number is tried with the same
            // temporary copy.
            if (QFileInfo::exists(destino)) continue;
            ::unlink(QFile::encodeName(temporal).constData());
            throw ErrorVB(e == ENOSPC ? err::DiscoLleno : err::AccesoDenegado, "Path/File access error: " + destino,
                          "Remendo2012");
        }
    }
}

void RepairProc::Compacta(const Aviso& aviso) {
    const QString d = ctx_.RutaConf();
    aviso(Texto69(10, "Respaldando") + " " + d);
    // Taken before OpenDB, which may repair the file, so the backup holds the content as it was
    // found.
    Respaldo();
    aviso(Texto69(7, "Compactando") + " " + d);
    // Opened first, so that a wrong password is asked for and a damaged file repaired.
    OpenDB(d)->Close();
    try {
        ado::CompactaArchivo(d, ctx_.Cnx.ClaveBD, ctx_.Cnx.ClaveBD);
    } catch (const ErrorVB& e) {
        // Damage the integrity check found: repaired by the opening, then compacted.
        if (e.Numero() != ado::err::ArchivoDanado) throw;
        OpenDB(d)->Close();
        ado::CompactaArchivo(d, ctx_.Cnx.ClaveBD, ctx_.Cnx.ClaveBD);
    }
    // The layer rewrites the file in place: the old content goes and the new one stands
    // under its name at once.
    aviso(Texto69(8, "Retirando el archivo anterior") + " " + d);
    aviso(Texto69(9, "Poniendo en su lugar el archivo nuevo") + " " + d);
}

void RepairProc::Cascada(const ParHuerfano& p, const Aviso& aviso) {
    // Each pair has its own connection and a single DELETE, so a failure in a later pair leaves
    // the earlier ones cleaned. For MXE and MAQ, a row goes when no MAQCLAVE equals its MXEMAQUI.
    aviso(p.ClaveAxB);
    auto cn = OpenDB(ctx_.RutaConf());
    const QString hijo = TablaSQL(kJet4, p.TablaAxB), maestro = TablaSQL(kJet4, p.Tabla);
    const QString ch = hijo + "." + CampoSQL(kJet4, Columna(p.ClaveAxB));
    const QString cm = maestro + "." + CampoSQL(kJet4, Columna(p.Clave));
    // Keys compare as the desktop engine compares text (case aside). A null key matches no
    // master row and goes.
    QString sql = "DELETE FROM " + hijo + " WHERE NOT EXISTS (SELECT 1 FROM " + maestro + " WHERE " + cm + " = " + ch +
                  " COLLATE NOCASE)";
    // Rows with '***' have no master of that key and would be deleted without this condition. The
    // null test is needed beside it: NULL <> '***' is null in SQL, so rows with a null key would
    // otherwise stay.
    if (p.Tabla == "MAQ" || p.Tabla == "PRO") sql += " AND (" + ch + " IS NULL OR " + ch + " <> '***')";
    cn->Execute(sql);
    cn->Close();
}

void RepairProc::Reconstruye(const Aviso& aviso) {
    const QString d = ctx_.RutaConf();
    aviso(Texto69(10, "Respaldando") + " " + d);
    Respaldo();
    // Opened first, so that a wrong password is asked for and a damaged file repaired.
    OpenDB(d)->Close();
    const QString plantilla = ctx_.DirPrograma + "KSTRVACIA2012.MDB";
    // The new file takes its structure from this template, and the rows of the listed tables are
    // copied into it. A template made here stays for later rebuilds.
    if (!QFileInfo::exists(BuscaArchivo(plantilla))) CreaBaseConfiguracion(plantilla, QString());
    ado::ReemplazaPorCopia(
        d, ctx_.Cnx.ClaveBD, plantilla, ctx_.Cnx.DirConf + "KSTRNVA.MDB", TablasReconstruccion(),
        [&](const QString& t) {
            // Kept for an error message, like its counterpart in ReparaHoja; the layer does the
            // copying.
            sentencia_ = "Insert into " + t + " Select * from " + t + " in '" + d + "'";
            aviso(Texto69(11, "Copiando la tabla") + " " + t);
        },
        [&] {
            aviso(Texto69(8, "Retirando el archivo anterior") + " " + d);
            aviso(Texto69(9, "Poniendo en su lugar el archivo nuevo") + " " + d);
        });
    aviso(QString());
}

void RepairProc::Fin(const Aviso& aviso) {
    aviso(ctx_.Hora().Ahora().time().toString("HH:mm:ss") + "  " + Texto69(14, "Proceso terminado."));
}

// Index 1 compacts, 2 compacts and then deletes orphan rows, 3 rebuilds. Errors end here as
// messages and are not passed to the caller.
void RepairProc::cmdRepar_Click(int indice, const Aviso& aviso0) {
    Interaccion& ui = *ctx_.ui;
    // Each text is seen at once: the window repaints between the steps.
    const Aviso aviso = [&](const QString& t) {
        if (aviso0) aviso0(t);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    sentencia_.clear();
    auto informa = [&](const std::exception& e) {
        // sentencia_ is read when the message is made, so it shows the statement current at the
        // failure, if there was one.
        ui.Mensaje(TextoError("Repair. cmdRepar_Click.", e, sentencia_), mb::Exclamation);
    };
    try {
        PunteroOcupado ocupado(ui);
        if (indice == 3) {
            Reconstruye(aviso);
        } else {
            Compacta(aviso);
            // The orphans go after Compacta, so its backup still holds the rows deleted here.
            if (indice == 2)
                for (const ParHuerfano& p : ParesHuerfanos()) Cascada(p, aviso);
        }
        Fin(aviso);
    } catch (const AccionDetenida&) {
    } catch (const ErrorVB& e) {
        if (e.Numero() != kReconstruir) {
            informa(e);
            return;
        }
        // The database cannot be compacted as it is: rebuilt instead, which ends the click.
        try {
            PunteroOcupado ocupado(ui);
            sentencia_.clear();
            // Makes a further backup of its own, and Libre-style numbering in Respaldo keeps it
            // apart from one made in the same second. After this rebuild button 2 does not go on
            // to the orphan rows, and the closing text of Fin is not shown.
            Reconstruye(aviso);
        } catch (const AccionDetenida&) {
        } catch (const std::exception& f) {
            informa(f);
        }
    } catch (const std::exception& e) {
        informa(e);
    }
}

}  // namespace kstr
