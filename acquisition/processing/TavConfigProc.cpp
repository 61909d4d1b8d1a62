#include "acquisition/processing/TavConfigProc.h"

#include "core/base/Rutinas.h"
#include "core/db/Esquema.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"

#include <QFileInfo>

namespace kstr {

namespace {

const ColumnaModelo* Columna(const TablaModelo& t, const QString& nombre) {
    for (const auto& c : t.columnas)
        if (c.nombre.compare(nombre, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const ado::InfoColumna* Columna(const std::vector<ado::InfoColumna>& cols, const QString& nombre) {
    for (const auto& c : cols)
        if (c.nombre.compare(nombre, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Rebuilds `tabla` with text column `columna` declared `ancho` characters wide, rows kept.
void EnsanchaTexto(ado::Connection& cnx, const QString& tabla, const QString& columna, int ancho) {
    QStringList defs, nombres, clave;
    for (const auto& c : cnx.Columnas(tabla)) {
        QString d = "[" + c.nombre + "] " +
                    (c.nombre.compare(columna, Qt::CaseInsensitive) == 0 ? "TEXT(" + QString::number(ancho) + ")"
                                                                          : c.declarado);
        if (c.requerido) d += " NOT NULL";
        if (!c.predeterminado.isNull()) d += " DEFAULT " + c.predeterminado.toString();
        if (c.clave) clave << "[" + c.nombre + "]";
        defs << d;
        nombres << "[" + c.nombre + "]";
    }
    if (!clave.isEmpty()) defs << "PRIMARY KEY (" + clave.join(", ") + ")";
    const QString copia = tabla + "_Ancho";
    cnx.Execute("CREATE TABLE [" + copia + "] (" + defs.join(", ") + ")");
    cnx.Execute("INSERT INTO [" + copia + "] (" + nombres.join(", ") + ") SELECT " + nombres.join(", ") + " FROM [" +
                tabla + "]");
    cnx.Execute("DROP TABLE [" + tabla + "]");
    cnx.Execute("ALTER TABLE [" + copia + "] RENAME TO [" + tabla + "]");
}

}  // namespace

QStringList LeeTavDirec(const QString& ruta, int maximo) {
    LectorSecuencial l(BuscaArchivo(ruta));
    QStringList r;
    for (int i = 0; (maximo <= 0 || i < maximo) && !l.Fin(); ++i) {
        const QString s = l.Texto().trimmed();
        if (!s.isEmpty()) r << s;
    }
    return r;
}

QString RutaElegida(const QString& texto, const QString& dirPrograma) {
    if (texto.right(4).toUpper() == ".MDB") return texto;
    return Slash(dirPrograma) + kTavConfPredeterminada;
}

QStringList LineasTavDirec(const QString& ruta, const QStringList& lista, bool todas) {
    QStringList r{ruta};
    for (int i = 0; i < (todas ? int(lista.size()) : kLineasTavDirec - 1); ++i) {
        const QString s = i < lista.size() ? lista[i] : QString();
        if (s.compare(ruta, Qt::CaseInsensitive) != 0) r << s;
    }
    return r;
}

void GrabaTavDirec(const QString& archivo, const QStringList& lineas) {
    QString t;
    for (const QString& s : lineas) t += (s.contains(',') ? EscritorSecuencial::Cita(s) : s) + "\r\n";
    GrabaArchivo(archivo, A1252(t));
}

QStringList ActualizaTavConf(ado::Connection& cnx) {
    // Columns of later versions, added when missing: table, column, statement.
    struct Agregada {
        const char *tabla, *columna, *sentencia;
    };
    static const Agregada kAgregadas[] = {
        {"COMPUERTOS", "Descr", "ALTER TABLE COMPuertos ADD Descr Text(40)"},
        {"COMCONFI", "EAdic3", "ALTER TABLE COMConfi ADD EAdic3 Text(8)"},
        {"COMCONFI", "EAVal3", "ALTER TABLE COMConfi ADD EAVal3 Text(14)"},
    };
    const auto esAgregada = [](const QString& tabla, const QString& col) {
        for (const auto& a : kAgregadas)
            if (tabla == a.tabla && col.compare(a.columna, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    QStringList hechas;
    std::vector<const char*> sentencias;
    bool ensancha = false;
    for (const TablaModelo& t : EsquemaAdquisicion()) {
        const auto cols = cnx.Columnas(t.nombre);
        if (cols.empty())
            ado::Lanza(ado::err::ObjetoNoExiste, "The table " + t.nombre + " does not exist.", ado::kFuenteAdo);
        for (const ColumnaModelo& m : t.columnas) {
            if (Columna(cols, m.nombre) || esAgregada(t.nombre, m.nombre)) continue;
            ado::Lanza(ado::err::ObjetoNoExiste, "The column " + t.nombre + "." + m.nombre + " does not exist.",
                       ado::kFuenteAdo);
        }
        for (const auto& a : kAgregadas)
            if (t.nombre == a.tabla && !Columna(cols, a.columna)) {
                sentencias.push_back(a.sentencia);
                hechas << t.nombre + "." + a.columna;
            }
        if (t.nombre == "COMPUERTOS") {
            const ado::InfoColumna* conex = Columna(cols, "Conex");
            const int ancho = Columna(t, "Conex")->ancho;
            if (conex->tamano > 0 && conex->tamano < ancho) {
                ensancha = true;
                hechas << t.nombre + ".Conex";
            }
        }
    }
    if (hechas.isEmpty()) return hechas;
    cnx.BeginTrans();
    try {
        for (const char* s : sentencias) cnx.Execute(s);
        if (ensancha) EnsanchaTexto(cnx, "COMPUERTOS", "Conex", Columna(*TablaDelModelo("COMPUERTOS"), "Conex")->ancho);
        cnx.CommitTrans();
    } catch (...) {
        cnx.RollbackTrans();
        throw;
    }
    return hechas;
}

QString DetallesTavConf(const TavContexto& ctx) {
    const ConexionRec& c = ctx.Cnx;
    QString t = "Tipo: " + c.TipoCnx + "\n" + "App: " + ctx.Dir.DirPrograma + "\n" + "ZUL: " + ctx.Dir.DirParam + "\n";
    if (c.TipoCnx == kJet4) t += "Cnf: " + c.DirConf + "\n" + "Dat: " + c.DirDatos + "\n";
    else t += "DSN: " + c.ServidorDSN + "\n" + "IC: " + c.Catalogo + "\n";
    t += "ConCnf: " + MascaraClave(c.StrCnxConf) + "\n";
    t += "ConDat: " + MascaraClave(ctx.ConDat) + "\n";
    t += "ConJet: " + MascaraClave(ctx.ConnConf) + "\n";
    return t;
}

bool AseguraTavConf(TavContexto& ctx) {
    QString ruta;
    try {
        ruta = RutaTavConf(ctx);
    } catch (const ErrorVB&) {
        return false;   // no TavDirec.ZUL: the station window says so when it loads
    }
    if (ruta.isEmpty() || QFileInfo::exists(BuscaArchivo(ruta))) return false;
    Interaccion& ui = *ctx.ui;
    try {
        CreaBaseAdquisicion(ruta, ctx.Cnx.ClaveBD);
    } catch (const ErrorVB& e) {
        ui.Mensaje(TextoError("TAV.BAS. CreaTavConf.", e, ruta), mb::Exclamation);
        return false;
    }
    ui.Mensaje(ctx.TextoO(90, 43, "The acquisition configuration database did not exist; it was created empty:") +
                   "\n" + ruta,
               mb::Information);
    return true;
}

}  // namespace kstr
