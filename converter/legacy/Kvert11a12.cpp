#include "converter/legacy/Kvert11a12.h"

#include "converter/legacy/CatalogoDat.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/base/Rutinas.h"
#include "core/db/ClaveUsuario.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace kstr {

namespace {

const QString kCrLf = "\r\n";

// The failures after which the run goes on with its next step: a refused value or row (a key
// already stored), a locked or busy table, the provider's unspecified failure.
bool Recuperable(long n) {
    return n == ado::err::ValorDuplicado || n == ado::err::OperacionNoPermitida ||
           n == ado::err::FalloNoEspecificado || n == ado::err::Bloqueado;
}

struct Fila {
    QStringList columnas;
    QVariantList valores;
    void Pon(const QString& c, const QVariant& v) {
        columnas << c;
        valores << v;
    }
};

QString Bandera(const RegistroDat& r, int desde, const QString& si, const QString& uno, const QString& otro) {
    return r.Caracter(desde) == si ? uno : otro;
}

// One live record of table `t` as the columns of its new 2012 row.
Fila FilaDe(const QString& t, const RegistroDat& r) {
    Fila f;
    auto tx = [&](const char* c, int d, int a) { f.Pon(c, r.Texto(d, a)); };
    auto num = [&](const char* c, int d, int a) { f.Pon(c, r.Numero(d, a)); };
    if (t == "USU") {
        tx("USUCLAVE", 1, 6);
        tx("USUDESCR", 7, 30);
        f.Pon("USUCONTR", HashClaveInicial(r.Texto(37, 6)));
        QString graf(40, '0');
        for (int k = 1; k <= 25; ++k)
            if (r.Caracter(42 + k) == "S") graf[k - 1] = '1';
        f.Pon("USUGRAFI", graf);
        QString poder;
        for (int k = 1; k <= 10; ++k) poder += r.Caracter(67 + k) == "S" ? '1' : '0';
        f.Pon("USUPODER", poder + "1111000000");
        f.Pon("USURCOLI", 0);
        f.Pon("USURCOLF", 9999);
    } else if (t == "EST") {
        tx("ESTCLAVE", 1, 2);
        tx("ESTDESC1", 3, 30);
        tx("ESTDESC2", 33, 30);
    } else if (t == "MAQ") {
        tx("MAQCLAVE", 1, 8);
        tx("MAQDESC1", 9, 30);
        tx("MAQPRODU", 39, 10);
        tx("MAQFORMA", 49, 6);
        tx("MAQOPER1", 55, 6);
        tx("MAQOPER2", 61, 6);
        tx("MAQOPER3", 67, 6);
        tx("MAQDESC2", 73, 30);
    } else if (t == "PRO") {
        tx("PROCLAVE", 1, 10);
        tx("PRODESC1", 11, 40);
        tx("PRODESC2", 51, 40);
    } else if (t == "CAR") {
        tx("CARCLAVE", 1, 6);
        tx("CARDESC1", 7, 40);
        tx("CARUNIDM", 47, 5);
        tx("CARDESC2", 52, 40);
    } else if (t == "FRM") {
        tx("FRMCLAVE", 1, 6);
        tx("FRMDESC1", 7, 30);
        tx("FRMDESC2", 37, 30);
    } else if (t == "INS") {
        tx("INSCLAVE", 1, 5);
        tx("INSDESCR", 9, 40);
        tx("INSBAUDI", 49, 5);
        tx("INSPARID", 54, 1);
        tx("INSBDATO", 55, 1);
        tx("INSBPARO", 56, 1);
        num("INSTERMI", 57, 3);
        num("INSBUFFE", 60, 5);
        num("INSRCVTH", 65, 3);
        num("INSINICI", 68, 3);
        f.Pon("INSTABLA", r.Caracter(71).toUpper() == "S" ? "1" : "0");
    } else if (t == "TEX") {
        tx("TEXCLAVE", 1, 12);
        auto linea = [&](int j) { return r.TextoEntero(13 + 64 * (j - 1), 64) + kCrLf; };
        for (int k = 1; k <= 6; ++k)
            f.Pon(QString("TEXLIN%1").arg(k, 2, 10, QChar('0')), linea(3 * k - 2) + linea(3 * k - 1) + linea(3 * k));
        f.Pon("TEXLIN07", linea(19) + linea(20));
    } else if (t == "EXU") {
        tx("EXUUSUAR", 1, 6);
        tx("EXUESTAC", 7, 2);
    } else if (t == "MXE") {
        tx("MXEESTAC", 1, 2);
        tx("MXEMAQUI", 3, 8);
    } else if (t == "PXM") {
        tx("PXMMAQUI", 1, 8);
        tx("PXMPRODU", 9, 10);
    } else if (t == "FXP") {
        tx("FXPPRODU", 1, 10);
        tx("FXPFORMA", 11, 6);
    } else if (t == "CXF") {
        tx("CXFFORMA", 1, 6);
        tx("CXFCARAC", 7, 6);
        num("CXFPOSIC", 13, 3);
        f.Pon("CXFANCHO", 1);
    } else if (t == "CXP") {
        f.Pon("CXPMAQUI", QString("***"));
        tx("CXPPRODU", 1, 10);
        tx("CXPCARAC", 11, 6);
        const QString captura = r.Caracter(97);
        f.Pon("CXPANALI", captura == "L" ? QString("L") : r.Caracter(17));
        f.Pon("CXPCAPTU", captura == "L" ? QString("M") : captura);
        f.Pon("CXPCRITI", Bandera(r, 18, "S", "3", "1"));
        num("CXPLSUPN", 19, 9);
        num("CXPMEDIA", 28, 9);
        num("CXPLINFN", 37, 9);
        num("CXPLSUPE", 46, 9);
        num("CXPLINFE", 55, 9);
        num("CXPLSUPC", 64, 9);
        num("CXPLINFC", 73, 9);
        num("CXPTSUBG", 82, 6);
        num("CXPNMUES", 88, 3);
        num("CXPCOSTO", 91, 5);
        num("CXPDECIM", 96, 1);
        tx("CXPFORMU", 98, 40);
        tx("CXPPUERT", 138, 1);
        tx("CXPEQUIP", 139, 5);
        tx("CXPCANAL", 145, 2);
        f.Pon("CXPEQOP2", Bandera(r, 148, "B", "1", "0"));
        f.Pon("CXPEQOP3", r.Caracter(149));
        f.Pon("CXPEQOP4", Bandera(r, 150, "B", "1", "0"));
        tx("CXPAVI01", 151, 12);
        tx("CXPAVI02", 163, 12);
        tx("CXPAVI03", 175, 12);
        tx("CXPINFOP", 187, 12);
    }
    return f;
}

QString Insercion(const QString& tabla, const QStringList& columnas) {
    QStringList marcas;
    for (qsizetype i = 0; i < columnas.size(); ++i) marcas << "?";
    return "INSERT INTO [" + tabla + "] ([" + columnas.join("], [") + "]) VALUES (" + marcas.join(", ") + ")";
}

// Thrown to leave the run once the handler has abandoned it.
struct Abandono {};

class Corrida {
public:
    explicit Corrida(const EntradaKvert11a12& e) : e_(e) {}

    FinKvert Ejecuta() {
        const QString antigua = Slash(e_.txtVerAnt);
        destino_ = e_.txtVerAct.trimmed();
        try {
            PunteroOcupado ocupado(*e_.ui);
            Prepara();
            cnx_.Open(ConnStrJET(trabajo_, e_.claveLegado));
            for (const TablaDat& t : TablasDat()) Importa(antigua, t);
            PasoDerechos();
            cnx_.Close();
            Paso([&] { RellenaNuevos(trabajo_, e_.claveLegado, e_.progreso); });
            Paso([&] {
                const QStringList choques = CorrigeInvalidos(trabajo_, e_.claveLegado, e_.progreso);
                if (!choques.isEmpty())
                    Registra(ErrorVB(err::SinNumero, "No se renombró ninguna clave de característica: " + choques.join(" "),
                                     "CorrigeInvalidos"),
                             kAccionResumeNext);
            });
            Reemplaza();
        } catch (const Abandono&) {
            cnx_.Close();
            for (const char* s : {"", "-wal", "-shm", "-journal"})
                if (!trabajo_.isEmpty()) QFile::remove(trabajo_ + s);
            return FinKvert::Abandonada;
        }
        Avisa(HoraProgreso() + "  FIN");
        e_.reporte->Progreso("Kvert11a12 Finished");
        return FinKvert::Completa;
    }

private:
    void Avisa(const QString& t) const {
        if (e_.progreso) e_.progreso(t);
    }

    // The work copy beside the target, under a hidden name of this run.
    void Prepara() {
        const QFileInfo fi(destino_);
        if (destino_.isEmpty() || !fi.isFile())
            Falla(ErrorVB(err::ArchivoNoEncontrado, "No se encontró " + destino_, "Kvert11a12"));
        // Opened and closed once first: the target then stands whole in its one file (the
        // engine's journal folded in) and its password is known good before it is copied.
        try {
            ado::Connection c;
            c.Open(ConnStrJET(destino_, e_.claveLegado));
            c.Close();
        } catch (const ErrorVB& e) {
            Falla(e);
        }
        trabajo_ = fi.absolutePath() + "/." + fi.fileName() + ".kvert-" +
                   QString::number(QCoreApplication::applicationPid());
        QFile::remove(trabajo_);
        if (!QFile::copy(destino_, trabajo_))
            Falla(ErrorVB(err::AccesoDenegado, "No se pudo copiar " + destino_, "Kvert11a12"));
    }

    void Reemplaza() {
        if (std::rename(QFile::encodeName(trabajo_).constData(), QFile::encodeName(destino_).constData()) != 0)
            Falla(ErrorVB(err::AccesoDenegado, "No se pudo reemplazar " + destino_, "Kvert11a12"));
    }

    // Runs one step; a recoverable failure skips the rest of it, any other abandons the run.
    template <class F>
    void Paso(F&& f) {
        try {
            f();
        } catch (const ErrorVB& e) {
            Maneja(e);
        }
    }

    void Registra(const ErrorVB& e, const QString& accion) {
        const QString texto = "Conver. Kvert11a12." + kCrLf + e.Fuente() + kCrLf + QString::number(e.Numero()) +
                              ".- " + e.Descripcion();
        e_.reporte->Escribe(ReporteKvert::LineaFecha() + kCrLf + texto + kCrLf + ultima_);
        e_.reporte->Escribe(accion + kCrLf);
    }

    void Maneja(const ErrorVB& e) {
        if (Recuperable(e.Numero())) {
            Registra(e, kAccionResumeNext);
            return;
        }
        Falla(e);
    }

    [[noreturn]] void Falla(const ErrorVB& e) {
        Registra(e, kAccionExitSub);
        e_.ui->Ocupado(false);
        e_.ui->Mensaje("Conver. Kvert11a12.\n\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " +
                           e.Descripcion(),
                       mb::Exclamation);
        e_.ui->Ocupado(true);
        throw Abandono{};
    }

    void Importa(const QString& antigua, const TablaDat& t) {
        Avisa(HoraProgreso() + " Actualizando " + t.codigo);
        const QString ruta = BuscaArchivo(antigua + "KT" + t.codigo + ".DAT");
        if (!QFileInfo(ruta).isFile()) {
            e_.ui->Mensaje("No se encontró " + antigua + "KT" + t.codigo + ".DAT", mb::Exclamation);
            return;
        }
        Paso([&] {
            cnx_.BeginTrans();
            try {
                ImportaTabla(ruta, t);
                cnx_.CommitTrans();
            } catch (...) {
                if (cnx_.IsOpen() && cnx_.EnTransaccion()) cnx_.RollbackTrans();
                throw;
            }
        });
    }

    void ImportaTabla(const QString& ruta, const TablaDat& t) {
        if (t.codigo != "INS") {
            ultima_ = "Delete * from " + t.codigo;
            Paso([&] { cnx_.Execute("DELETE FROM [" + t.codigo + "]"); });
        }
        EntornoDat entorno;
        entorno.ui = e_.ui;
        LectorDat lector(ruta, t, entorno);
        QString sql;
        while (auto r = lector.Siguiente()) {
            if (e_.progreso) Avisa(t.codigo + " " + r->Clave(t.anchoClave) + " (" + QString::number(r->restantes) + ")");
            const Fila f = FilaDe(t.codigo, *r);
            if (sql.isEmpty()) sql = Insercion(t.codigo, f.columnas);
            Paso([&] { cnx_.Execute(sql, f.valores); });
        }
        if (lector.Corto())
            Registra(ErrorVB(err::FinDeArchivo,
                             "KT" + t.codigo + ".DAT: la cabecera anuncia " + QString::number(lector.Cabecera() - 1) +
                                 " registros y el archivo termina tras " +
                                 QString::number(lector.RegistrosEnArchivo()) + ".",
                             "Kvert11a12"),
                     kAccionResumeNext);
    }

    void PasoDerechos() {
        QStringList claves;
        QStringList graficas;
        Paso([&] {
            ado::Recordset rs;
            rs.Open("SELECT USUCLAVE, USUGRAFI FROM USU", cnx_);
            for (; !rs.Eof(); rs.MoveNext()) {
                claves << rs.Value(0).toString();
                graficas << rs.Value(1).toString();
            }
        });
        const QDateTime inicio(QDate(2011, 8, 8), QTime(0, 0));
        for (qsizetype i = 0; i < claves.size(); ++i)
            Paso([&] {
                cnx_.Execute("UPDATE USU SET USUGRAFI = ?, USUREPOR = ?, USUSSTAT = '0', USUBEGIN = ?, USUPROFI = '',"
                             " USUTWMOD = 0 WHERE USUCLAVE = ?",
                             {GraficasNuevas(graficas[i]), ReportesNuevos(graficas[i]), inicio, claves[i]});
            });
    }

    const EntradaKvert11a12& e_;
    QString destino_, trabajo_;
    QString ultima_;
    ado::Connection cnx_;
};

QChar Posicion(const QString& t, int k) { return k >= 1 && k <= t.size() ? t[k - 1] : QChar('0'); }

}  // namespace

QString GraficasNuevas(const QString& g) {
    // new position <- old chart flag
    static const int mapa[][2] = {{1, 1},   {5, 2},   {10, 12}, {11, 13}, {12, 14}, {13, 15}, {14, 4},
                                  {15, 6},  {19, 16}, {20, 5},  {21, 3},  {22, 9},  {23, 10}, {25, 7},
                                  {26, 8},  {27, 11}};
    QString r(40, '0');
    for (const auto& m : mapa) r[m[0] - 1] = Posicion(g, m[1]);
    return r;
}

QString ReportesNuevos(const QString& g) {
    QString r(20, '0');
    for (int k = 1; k <= 7; ++k) r[k - 1] = Posicion(g, 16 + k);
    return r;
}

FinKvert Kvert11a12(const EntradaKvert11a12& e) { return Corrida(e).Ejecuta(); }

}  // namespace kstr
