/*
 * Rebuilds the catalog tables of a configuration database from fixed-position record files. For
 * each table LectorDat yields records, FilaDe turns each into columns and values, and Insercion's
 * statement stores them. Corrida does this and the rights pass inside one transaction on the work
 * copy, then closes it for the two final passes, which go by path. The rights pass must follow the
 * import, since it reads back the chart flags FilaDe stored. Paso wraps the steps, so a
 * recoverable failure costs one row, one table or one pass, not the run.
 */
#include "converter/legacy/Kvert11a12.h"

#include "converter/legacy/CatalogoDat.h"
#include "converter/legacy/CorridaKvert.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/base/Rutinas.h"
#include "core/db/ClaveUsuario.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <map>

namespace kstr {

namespace {

const QString kCrLf = "\r\n";

// The failures after which the run goes on with its next step: a refused value or row (a key
// already stored), a locked or busy table, the provider's unspecified failure.
bool Recuperable(long n) {
    // A number outside these four sends Maneja to Falla, which abandons the whole run.
    return n == ado::err::ValorDuplicado || n == ado::err::OperacionNoPermitida ||
           n == ado::err::FalloNoEspecificado || n == ado::err::Bloqueado;
}

// Two parallel lists: value i belongs to column i and to the i-th "?" of Insercion. Adding through
// Pon keeps them in step.
struct Fila {
    QStringList columnas;
    QVariantList valores;
    void Pon(const QString& c, const QVariant& v) {
        columnas << c;
        valores << v;
    }
};

// Any character other than `si`, a blank included, gives `otro`: with "S", "3", "1" an "S" becomes
// "3" and everything else "1".
QString Bandera(const RegistroDat& r, int desde, const QString& si, const QString& uno, const QString& otro) {
    return r.Caracter(desde) == si ? uno : otro;
}

// The fields that go to their column as they are read: trimmed text or number.
struct CampoDirecto {
    const char* columna;
    // Positions count from 1: in USU the key takes 1 to 6 and the description 7 to 36.
    int desde, ancho;
    bool numero = false;
};
const std::vector<CampoDirecto>& CamposDirectos(const QString& t) {
    // Built once, keyed by table code. Positions missing here may be read by FilaDe: in CXP it
    // converts 17, 18, 97 and 148 to 150 itself.
    static const std::map<QString, std::vector<CampoDirecto>> m = {
        {"USU", {{"USUCLAVE", 1, 6}, {"USUDESCR", 7, 30}}},
        {"EST", {{"ESTCLAVE", 1, 2}, {"ESTDESC1", 3, 30}, {"ESTDESC2", 33, 30}}},
        {"MAQ",
         {{"MAQCLAVE", 1, 8}, {"MAQDESC1", 9, 30}, {"MAQPRODU", 39, 10}, {"MAQFORMA", 49, 6}, {"MAQOPER1", 55, 6},
          {"MAQOPER2", 61, 6}, {"MAQOPER3", 67, 6}, {"MAQDESC2", 73, 30}}},
        {"PRO", {{"PROCLAVE", 1, 10}, {"PRODESC1", 11, 40}, {"PRODESC2", 51, 40}}},
        {"CAR", {{"CARCLAVE", 1, 6}, {"CARDESC1", 7, 40}, {"CARUNIDM", 47, 5}, {"CARDESC2", 52, 40}}},
        {"FRM", {{"FRMCLAVE", 1, 6}, {"FRMDESC1", 7, 30}, {"FRMDESC2", 37, 30}}},
        {"INS",
         {{"INSCLAVE", 1, 5}, {"INSDESCR", 9, 40}, {"INSBAUDI", 49, 5}, {"INSPARID", 54, 1}, {"INSBDATO", 55, 1},
          {"INSBPARO", 56, 1}, {"INSTERMI", 57, 3, true}, {"INSBUFFE", 60, 5, true}, {"INSRCVTH", 65, 3, true},
          {"INSINICI", 68, 3, true}}},
        {"TEX", {{"TEXCLAVE", 1, 12}}},
        {"EXU", {{"EXUUSUAR", 1, 6}, {"EXUESTAC", 7, 2}}},
        {"MXE", {{"MXEESTAC", 1, 2}, {"MXEMAQUI", 3, 8}}},
        {"PXM", {{"PXMMAQUI", 1, 8}, {"PXMPRODU", 9, 10}}},
        {"FXP", {{"FXPPRODU", 1, 10}, {"FXPFORMA", 11, 6}}},
        {"CXF", {{"CXFFORMA", 1, 6}, {"CXFCARAC", 7, 6}, {"CXFPOSIC", 13, 3, true}}},
        {"CXP",
         {{"CXPPRODU", 1, 10}, {"CXPCARAC", 11, 6}, {"CXPLSUPN", 19, 9, true}, {"CXPMEDIA", 28, 9, true},
          {"CXPLINFN", 37, 9, true}, {"CXPLSUPE", 46, 9, true}, {"CXPLINFE", 55, 9, true}, {"CXPLSUPC", 64, 9, true},
          {"CXPLINFC", 73, 9, true}, {"CXPTSUBG", 82, 6, true}, {"CXPNMUES", 88, 3, true}, {"CXPCOSTO", 91, 5, true},
          {"CXPDECIM", 96, 1, true}, {"CXPFORMU", 98, 40}, {"CXPPUERT", 138, 1}, {"CXPEQUIP", 139, 5},
          {"CXPCANAL", 145, 2}, {"CXPAVI01", 151, 12}, {"CXPAVI02", 163, 12}, {"CXPAVI03", 175, 12},
          {"CXPINFOP", 187, 12}}}};
    // Static, because the function returns a reference that must outlive the call.
    static const std::vector<CampoDirecto> ninguno;
    const auto it = m.find(t);
    return it == m.end() ? ninguno : it->second;
}

// One live record of table `t` as the columns of its new 2012 row.
Fila FilaDe(const QString& t, const RegistroDat& r) {
    // The columns added, and their order, depend only on `t` and never on the record's contents.
    // ImportaTabla relies on this when it reuses the first record's INSERT for the whole file.
    Fila f;
    for (const CampoDirecto& c : CamposDirectos(t))
        f.Pon(c.columna, c.numero ? QVariant(r.Numero(c.desde, c.ancho)) : QVariant(r.Texto(c.desde, c.ancho)));
    if (t == "USU") {
        f.Pon("USUCONTR", HashClaveInicial(r.Texto(37, 6)));
        QString graf(40, '0');
        // Twenty-five flags at positions 43 to 67 become places 1 to 25, the rest staying "0".
        // This is still the old numbering; PasoDerechos rearranges it.
        for (int k = 1; k <= 25; ++k)
            if (r.Caracter(42 + k) == "S") graf[k - 1] = '1';
        f.Pon("USUGRAFI", graf);
        QString poder;
        // Ten flags at positions 68 to 77, completed by a fixed tail to the twenty places of
        // USUPODER.
        for (int k = 1; k <= 10; ++k) poder += r.Caracter(67 + k) == "S" ? '1' : '0';
        f.Pon("USUPODER", poder + "1111000000");
        f.Pon("USURCOLI", 0);
        f.Pon("USURCOLF", 9999);
    } else if (t == "INS") {
        f.Pon("INSTABLA", r.Caracter(71).toUpper() == "S" ? "1" : "0");
    } else if (t == "TEX") {
        auto linea = [&](int j) { return r.TextoEntero(13 + 64 * (j - 1), 64) + kCrLf; };
        for (int k = 1; k <= 6; ++k)
            f.Pon(QString("TEXLIN%1").arg(k, 2, 10, QChar('0')), linea(3 * k - 2) + linea(3 * k - 1) + linea(3 * k));
        f.Pon("TEXLIN07", linea(19) + linea(20));
    } else if (t == "CXF") {
        f.Pon("CXFANCHO", 1);
    } else if (t == "CXP") {
        f.Pon("CXPMAQUI", QString("***"));
        // An "L" at position 97 moves to CXPANALI and leaves "M" in CXPCAPTU, overriding position
        // 17. With "X" at 17, an "L" at 97 gives "L" and "M", while an "A" gives "X" and "A".
        const QString captura = r.Caracter(97);
        f.Pon("CXPANALI", captura == "L" ? QString("L") : r.Caracter(17));
        f.Pon("CXPCAPTU", captura == "L" ? QString("M") : captura);
        f.Pon("CXPCRITI", Bandera(r, 18, "S", "3", "1"));
        f.Pon("CXPEQOP2", Bandera(r, 148, "B", "1", "0"));
        f.Pon("CXPEQOP3", r.Caracter(149));
        f.Pon("CXPEQOP4", Bandera(r, 150, "B", "1", "0"));
    }
    return f;
}

// For MXE this yields INSERT INTO [MXE] ([MXEESTAC], [MXEMAQUI]) VALUES (?, ?). Values are bound,
// so quotes in the old texts need no escaping.
QString Insercion(const QString& tabla, const QStringList& columnas) {
    QStringList marcas;
    for (qsizetype i = 0; i < columnas.size(); ++i) marcas << "?";
    return "INSERT INTO [" + tabla + "] ([" + columnas.join("], [") + "]) VALUES (" + marcas.join(", ") + ")";
}

class Corrida : public CorridaKvert {
public:
    explicit Corrida(const EntradaKvert11a12& e) : CorridaKvert(e, "Kvert11a12", Recuperable) {}

    FinKvert Ejecuta() {
        return Corre([this] {
            const QString antigua = Slash(e_.txtVerAnt);
            // The tables and the rights pass in one transaction: the work copy is written once.
            Abre();
            for (const TablaDat& t : TablasDat()) Importa(antigua, t);
            PasoDerechos();
            Cierra();
            // This pass and the next receive the path and not `cnx_`, so they come after Cierra
            // has committed the imported rows and closed the connection.
            Paso([&] { RellenaNuevos(Trabajo(), e_.claveLegado, e_.progreso); });
            Paso([&] {
                const QStringList choques = CorrigeInvalidos(Trabajo(), e_.claveLegado, e_.progreso);
                // Keys that could not be renamed are only noted in the report; nothing is thrown
                // and the run still completes.
                if (!choques.isEmpty())
                    Registra(ErrorVB(err::SinNumero, "No se renombró ninguna clave de característica: " + choques.join(" "),
                                     "CorrigeInvalidos"),
                             kAccionResumeNext);
            });
        });
    }

private:
    // The file is looked for before ImportaTabla empties anything, so a table whose file is
    // missing keeps its rows.
    void Importa(const QString& antigua, const TablaDat& t) {
        Avisa(HoraProgreso() + " Actualizando " + t.codigo);
        const QString ruta = BuscaArchivo(antigua + "KT" + t.codigo + ".DAT");
        if (!QFileInfo(ruta).isFile()) {
            e_.ui->Mensaje("No se encontró " + antigua + "KT" + t.codigo + ".DAT", mb::Exclamation);
            return;
        }
        // Catches what the inner steps do not, such as a failure of the reader: if recoverable,
        // the rest of this table is skipped and the next one begins.
        Paso([&] { ImportaTabla(ruta, t); });
    }

    void ImportaTabla(const QString& ruta, const TablaDat& t) {
        // INS keeps its rows and is added to; a record whose key is already there is refused as a
        // duplicate, recorded and passed over.
        if (t.codigo != "INS") {
            ultima_ = "Delete * from " + t.codigo;
            Paso([&] { cnx_.Execute("DELETE FROM [" + t.codigo + "]"); });
        }
        EntornoDat entorno;
        entorno.ui = e_.ui;
        LectorDat lector(ruta, t, entorno);
        QString sql;
        while (auto r = lector.Siguiente()) {
            // Avisa makes the same test; it is repeated here to avoid building the text for each
            // record when nobody listens.
            if (e_.progreso) Avisa(t.codigo + " " + r->Clave(t.anchoClave) + " (" + QString::number(r->restantes) + ")");
            const Fila f = FilaDe(t.codigo, *r);
            // Built from the first record and reused; a file that yields no records never needs
            // it.
            if (sql.isEmpty()) sql = Insercion(t.codigo, f.columnas);
            // Each row has its own Paso, so a refused one does not stop those after it.
            Paso([&] { cnx_.Execute(sql, f.valores); });
        }
        // Rows read before the early end stay imported. The message takes one off the header's
        // count: 51 is reported as 50 records.
        if (lector.Corto())
            Registra(ErrorVB(err::FinDeArchivo,
                             "KT" + t.codigo + ".DAT: la cabecera anuncia " + QString::number(lector.Cabecera() - 1) +
                                 " registros y el archivo termina tras " +
                                 QString::number(lector.RegistrosEnArchivo()) + ".",
                             "Kvert11a12"),
                     kAccionResumeNext);
    }

    // Reads all users into two parallel lists first, so the recordset on USU is gone before the
    // updates begin. It must run just once per import, because the rearrangement cannot be
    // repeated: old flag 2 goes to place 5, and a second pass would carry it on to 20.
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

};

// Counts from 1; a place outside the text reads as "0", which lets the rebuilds take short or
// empty texts.
QChar Posicion(const QString& t, int k) { return k >= 1 && k <= t.size() ? t[k - 1] : QChar('0'); }

}  // namespace

// Uses old flags 1 to 16, each exactly once: "01" sets only new position 5. New positions without
// a pair in the map stay "0".
QString GraficasNuevas(const QString& g) {
    // new position <- old chart flag
    static const int mapa[][2] = {{1, 1},   {5, 2},   {10, 12}, {11, 13}, {12, 14}, {13, 15}, {14, 4},
                                  {15, 6},  {19, 16}, {20, 5},  {21, 3},  {22, 9},  {23, 10}, {25, 7},
                                  {26, 8},  {27, 11}};
    QString r(40, '0');
    for (const auto& m : mapa) r[m[0] - 1] = Posicion(g, m[1]);
    return r;
}

// Old flags 17 to 23 become report rights 1 to 7; places 8 to 20 stay "0".
QString ReportesNuevos(const QString& g) {
    QString r(20, '0');
    for (int k = 1; k <= 7; ++k) r[k - 1] = Posicion(g, 16 + k);
    return r;
}

// The run keeps a reference to `e`, which outlives this temporary.
FinKvert Kvert11a12(const EntradaKvert11a12& e) { return Corrida(e).Ejecuta(); }

}  // namespace kstr
