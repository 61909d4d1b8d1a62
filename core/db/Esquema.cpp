/*
 * Keeps the table models as data built once per process, and turns them into CREATE TABLE text,
 * embedded database files and first rows. Each Esquema function builds its list on first use;
 * SentenciaCreacion renders one table of it for a database kind, and the file creators run those
 * statements in a transaction on a fresh file, which they delete when a step fails. The router
 * tables are added by a second pass, because the same pass also completes an acquisition file that
 * already exists. The data sheets stay outside the model: their statements are written out for
 * each kind.
 */
#include "core/db/Esquema.h"

#include "core/db/Conexion.h"
#include "core/db/Dialecto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"

#include <QFile>

namespace kstr {

namespace {

using T = TipoModelo;

// `def` is SQL text, not a value, so a text default brings its own single quotes: "'..'" stores
// two dots. Left out, the column gets no DEFAULT clause.
ColumnaModelo Tx(const QString& n, int ancho, const QString& def = {}, bool req = false) {
    return {n, T::Texto, ancho, req, def};
}
// Width 0 does no harm here, since TipoJet writes a width for Texto alone; a text column needs Tx,
// or it would come out as TEXT(0).
ColumnaModelo Col(const QString& n, TipoModelo t, const QString& def = {}) { return {n, t, 0, false, def}; }
// Marks the column NOT NULL and no more. It joins the primary key when its name is also in the
// table's `clave`, so the two have to be kept in step.
ColumnaModelo Clave(const QString& n, int ancho) { return {n, T::Texto, ancho, true, {}}; }

// The engine evaluates this for each inserted row, so rows that leave the coordinate out are
// scattered instead of sharing one position. SQLite accepts an expression as a default only inside
// parentheses, hence the outer pair.
const QString kAzar = "(abs(random()) % 80 + 10)";  // a whole number from 10 to 89

// Appends to the columns already present, so the call's place decides where the seven land in the
// table: after the key for "EST", as ESTDESC1 to ESTDESC7.
void Descripciones(std::vector<ColumnaModelo>& c, const QString& codigo, int ancho) {
    for (int i = 1; i <= 7; ++i) c.push_back(Tx(codigo + "DESC" + QString::number(i), ancho));
}

std::vector<TablaModelo> Configuracion() {
    std::vector<TablaModelo> r;
    {
        // The braces fill name, columns, key columns and constraint name in that order. The last
        // stays empty for a one-column key, which is written inline and needs no name.
        TablaModelo t{"USU", {}, {"USUCLAVE"}, {}};
        // The default of USUBEGIN is worked out when the row is added: midnight, local time, three
        // months before that day.
        t.columnas = {Clave("USUCLAVE", 8),
                      Tx("USUDESCR", 40, "'..'"),
                      Tx("USUCONTR", 128),
                      Col("USUBEGIN", T::Fecha, "(datetime('now','localtime','start of day','-3 months'))"),
                      Tx("USUSSTAT", 1, "'0'"),
                      Tx("USUPROFI", 8),
                      Tx("USUPODER", 20, "'00010100000000000000'"),
                      Tx("USUGRAFI", 50, "'10000000000001'"),
                      Tx("USUREPOR", 50, "'1'"),
                      Col("USURCOLI", T::Entero32, "0"),
                      Col("USURCOLF", T::Entero32, "9999"),
                      Col("USUTWMOD", T::Entero32),
                      Tx("USUEMAIL", 50),
                      Tx("USUESTAC", 4)};
        r.push_back(t);
    }
    {
        TablaModelo t{"EST", {Clave("ESTCLAVE", 4)}, {"ESTCLAVE"}, {}};
        Descripciones(t.columnas, "EST", 30);
        t.columnas.push_back(Tx("ESTMAPA", 100, "'BLANK.JPG'"));
        t.columnas.push_back(Tx("ESTMAQUI", 8));
        r.push_back(t);
    }
    {
        TablaModelo t{"MAQ", {Clave("MAQCLAVE", 8)}, {"MAQCLAVE"}, {}};
        Descripciones(t.columnas, "MAQ", 30);
        for (auto c : {Tx("MAQMAPA", 100, "'BLANK.JPG'"), Tx("MAQPRODU", 16), Tx("MAQFORMA", 8), Tx("MAQOPER1", 50),
                       Tx("MAQOPER2", 50), Tx("MAQOPER3", 50)})
            t.columnas.push_back(c);
        r.push_back(t);
    }
    {
        TablaModelo t{"PRO", {Clave("PROCLAVE", 16)}, {"PROCLAVE"}, {}};
        Descripciones(t.columnas, "PRO", 40);
        t.columnas.push_back(Tx("PROMAPA", 100, "'BLANK.JPG'"));
        r.push_back(t);
    }
    {
        TablaModelo t{"FRM", {Clave("FRMCLAVE", 8)}, {"FRMCLAVE"}, {}};
        Descripciones(t.columnas, "FRM", 30);
        r.push_back(t);
    }
    {
        TablaModelo t{"CAR", {Clave("CARCLAVE", 8)}, {"CARCLAVE"}, {}};
        Descripciones(t.columnas, "CAR", 40);
        t.columnas.push_back(Tx("CARUNIDM", 20, "'..'"));
        r.push_back(t);
    }
    {
        TablaModelo t{"TEX", {Clave("TEXCLAVE", 12)}, {"TEXCLAVE"}, {}};
        // The number is padded to two digits, giving TEXLIN01 to TEXLIN07.
        for (int i = 1; i <= 7; ++i) t.columnas.push_back(Tx(QString("TEXLIN%1").arg(i, 2, 10, QChar('0')), 198));
        r.push_back(t);
    }
    {
        TablaModelo t{"INS", {}, {"INSCLAVE"}, {}};
        t.columnas = {Clave("INSCLAVE", 8),
                      Tx("INSDESCR", 50, "'..'"),
                      Tx("INSTIPOC", 10, "'RS-232'"),
                      Tx("INSBAUDI", 10, "'9600'"),
                      Tx("INSPARID", 1, "'N'"),
                      Tx("INSBDATO", 2, "'8'"),
                      Tx("INSBPARO", 3, "'1'"),
                      Col("INSHNDSH", T::Entero16, "1"),
                      Col("INSDTRA", T::SiNo, "1"),
                      Col("INSRTSA", T::SiNo, "1"),
                      Col("INSBUFFE", T::Entero16, "1024"),
                      Col("INSRCVTH", T::Entero16, "1"),
                      Tx("INSRMTIP", 50, "'127.0.0.1'"),
                      Col("INSTCPPR", T::Entero32, "1007"),
                      Tx("INSCINIC", 100, "''"),
                      Tx("INSCDATO", 100, "''"),
                      Col("INSINICI", T::Entero16, "1"),
                      Col("INSTERMI", T::Entero16, "10"),
                      Col("INSTABLA", T::Memo, "'No'")};
        r.push_back(t);
    }
    {
        // The key is the pair, so the same AXCCLAVE may appear under several AXCTABLA values. A
        // key of more than one column needs the constraint name given last.
        TablaModelo t{"AXC", {Clave("AXCTABLA", 8), Clave("AXCCLAVE", 20)}, {"AXCTABLA", "AXCCLAVE"}, "PK_AXC_TABLA_Clave"};
        Descripciones(t.columnas, "AXC", 40);
        t.columnas.push_back(Col("AXCVALOR", T::Doble, "1"));
        r.push_back(t);
    }
    // Builds a table that links two others: both key columns are required and together form the
    // primary key, so a pair can be stored once. The columns of `resto` follow the key in the
    // order given, and the table goes straight into `r`.
    auto enlace = [&](const QString& n, const QString& a, int wa, const QString& b, int wb, const QString& pk,
                      std::vector<ColumnaModelo> resto) {
        TablaModelo t{n, {Clave(a, wa), Clave(b, wb)}, {a, b}, pk};
        for (auto& c : resto) t.columnas.push_back(c);
        r.push_back(t);
    };
    enlace("EXU", "EXUUSUAR", 8, "EXUESTAC", 4, "PK_EXU_USUAR_ESTAC",
           {Col("EXUCOORX", T::Simple, "10"), Col("EXUCOORY", T::Simple, kAzar), Col("EXUDISPO", T::Entero32, "0")});
    enlace("MXE", "MXEESTAC", 4, "MXEMAQUI", 8, "PK_MXE_ESTAC_MAQUI",
           {Col("MXECOORX", T::Simple, "10"), Col("MXECOORY", T::Simple, kAzar), Col("MXEDISPO", T::Entero32, "0")});
    {
        // Gathered before the call because the numbered columns, PXMSUPV1 to 4 and PXMREVI1 to 4,
        // come from loops and `enlace` takes the full list at once.
        std::vector<ColumnaModelo> resto = {Col("PXMCOORX", T::Simple, "10"), Col("PXMCOORY", T::Simple, kAzar),
                                            Col("PXMDISPO", T::Entero32, "0"),
                                            Col("PXMFIMON", T::Fecha, "'2011-01-01 00:00:00'"),
                                            Col("PXMMONID", T::Entero16, "7")};
        for (int i = 1; i <= 4; ++i) resto.push_back(Tx("PXMSUPV" + QString::number(i), 8));
        for (int i = 1; i <= 4; ++i) resto.push_back(Col("PXMREVI" + QString::number(i), T::SiNo, "0"));
        enlace("PXM", "PXMMAQUI", 8, "PXMPRODU", 16, "PK_PXM_MAQUI_PRODU", resto);
    }
    enlace("FXP", "FXPPRODU", 16, "FXPFORMA", 8, "PK_FXP_PRODU_FORMA", {});
    enlace("CXF", "CXFFORMA", 8, "CXFCARAC", 8, "PK_CXF_FORMA_CARAC",
           {Col("CXFPOSIC", T::Entero16, "1"), Col("CXFANCHO", T::Entero16, "1")});
    {
        // Three key columns, one more than `enlace` handles, so this table is written out. Its
        // limits default to 1, 0 and -1, and columns without a default, such as CXPLSUPN, start as
        // null.
        TablaModelo t{"CXP",
                      {Clave("CXPMAQUI", 8), Clave("CXPPRODU", 16), Clave("CXPCARAC", 8)},
                      {"CXPMAQUI", "CXPPRODU", "CXPCARAC"},
                      "PK_CXP_MAQUI_PRODU_CARAC"};
        for (auto c : {Tx("CXPANALI", 1, "'V'"),         Tx("CXPCRITI", 1, "'3'"),
                       Tx("CXPLIMIT", 1, "'B'"),         Col("CXPLSUPE", T::Doble, "1"),
                       Col("CXPLMEDE", T::Doble, "0"),   Col("CXPLINFE", T::Doble, "-1"),
                       Col("CXPLSUPN", T::Doble),        Col("CXPMEDIA", T::Doble),
                       Col("CXPLINFN", T::Doble),        Col("CXPLSUPC", T::Doble, "999999"),
                       Col("CXPLINFC", T::Doble, "-999999"), Col("CXPCPMIN", T::Doble, "-1"),
                       Tx("CXPETAPA", 1, "'H'"),         Tx("CXPCAPTU", 1, "'M'"),
                       Col("CXPTSUBG", T::Entero16, "1"), Col("CXPNMUES", T::Entero16, "3"),
                       Col("CXPDECIM", T::Entero16, "2"), Tx("CXPCATAL", 8),
                       Tx("CXPEQUIP", 8),                Tx("CXPPUERT", 2, "'1'"),
                       Tx("CXPCANAL", 3),                Tx("CXPEQOP2", 1),
                       Tx("CXPEQOP3", 1),                Tx("CXPEQOP4", 1),
                       Tx("CXPFORMU", 120),              Col("CXPCOSTO", T::Doble, "1"),
                       Tx("CXPINFOP", 12),               Tx("CXPAVI01", 12),
                       Tx("CXPAVI02", 12),               Tx("CXPAVI03", 12),
                       Col("CXPANCHO", T::Entero16, "1"), Col("CXPCOORX", T::Simple, "10"),
                       Col("CXPCOORY", T::Simple, "10"), Col("CXPDISPO", T::Entero32, "0")})
            t.columnas.push_back(c);
        r.push_back(t);
    }
    {
        // No key and no required column: several rows for the same machine, product and
        // characteristic are accepted, and ESPFECHA is what can tell them apart.
        TablaModelo t{"ESP", {Tx("ESPMAQUI", 8), Tx("ESPPRODU", 16), Tx("ESPCARAC", 8), Col("ESPFECHA", T::Fecha)}, {}, {}};
        for (const char* n : {"ESPLINFE", "ESPLMEDE", "ESPLSUPE", "ESPLINFN", "ESPLMEDN", "ESPLSUPN"})
            t.columnas.push_back(Col(n, T::Doble));
        r.push_back(t);
    }
    return r;
}

// None of these tables has a key or a required column, so repeated rows and partly filled ones are
// accepted.
std::vector<TablaModelo> Trabajo() {
    std::vector<TablaModelo> r;
    r.push_back({"INFORME",
                 {Tx("TITULO", 50), Col("Margen", T::Entero16, "0"), Col("Rens", T::Entero16, "60"),
                  Col("Cols", T::Entero16, "100"), Tx("Font", 50), Col("Ptos", T::Doble), Col("Negr", T::SiNo, "0"),
                  Col("Ital", T::SiNo, "0")},
                 {},
                 {}});
    r.push_back({"CERTIFI", {Tx("ARCH", 255), Tx("CONC", 50), Tx("Text", 255)}, {}, {}});
    {
        TablaModelo t{"BR5", {}, {}, {}};
        for (const char* n : {"Formato", "Maquina", "Proceso", "Tipo", "Caracteristica"}) t.columnas.push_back(Tx(n, 60));
        for (const char* n : {"Datos", "DatosP", "Media", "DesvStd", "EspInf", "EspSup", "CtlInf", "CtlSup", "Minimo",
                              "Maximo", "DC", "pDC", "DE_DC", "pDE_DC", "FE", "pFE", "Cnf", "CPK", "PPK"})
            t.columnas.push_back(Col(n, T::Doble));
        r.push_back(t);
    }
    r.push_back({"FORMULA", {Tx("Formula", 120)}, {}, {}});
    return r;
}

// The set-up of the acquisition station's ports, channels and sequences; the key columns
// of the catalog it names are as wide as the catalog's keys.
std::vector<TablaModelo> Adquisicion() {
    // Col cannot mark a column as required, so the numeric key columns are made here with NOT NULL
    // set.
    const auto numero = [](const QString& n) { return ColumnaModelo{n, T::Entero16, 0, true, {}}; };
    std::vector<TablaModelo> r;
    r.push_back({"COMPUERTOS",
                 {numero("Puert"), Tx("Descr", 40), Tx("Conex", 8), Col("Open", T::Entero16, "0")},
                 {"Puert"},
                 {}});
    r.push_back({"COMCANALES", {numero("Puert"), numero("Canal"), Tx("Descr", 30)}, {"Puert", "Canal"}, "PK_COMCANALES"});
    // The key has three parts, so one channel can hold several rows, told apart by Secue.
    TablaModelo t{"COMCONFI",
                  {numero("Puert"), numero("Canal"), numero("Secue"), Tx("Opera", 8), Tx("Estac", 4), Tx("Maqui", 8),
                   Tx("Produ", 16), Tx("Forma", 8), Tx("Carac", 8)},
                  {"Puert", "Canal", "Secue"},
                  "PK_COMCONFI"};
    for (const char* n : {"EAdic1", "EAdic2", "EAdic3"}) t.columnas.push_back(Tx(n, 8));
    for (const char* n : {"EAVal1", "EAVal2", "EAVal3"}) t.columnas.push_back(Tx(n, 14));
    t.columnas.push_back(Col("DTMP", T::Simple, "0"));
    r.push_back(t);
    return r;
}

// The channels of each router (where a value is read, which sheet cell it feeds, its clock)
// and its clocks (interval in minutes); the key columns as wide as the catalog's keys.
std::vector<TablaModelo> Ruteadores() {
    // Only these columns differ between the routers. The prefix makes the table names, "XLS"
    // giving XLSCONFI and XLSRELOJ, and those must match the names listed in ModelosRuteador.
    const std::vector<std::pair<QString, std::vector<ColumnaModelo>>> origenes = {
        {"XLS", {Tx("Libro", 100), Tx("Hoja", 40), Tx("Celda", 20)}},
        {"SQL", {Tx("SQLCS", 80), Tx("SQLRS", 80)}},
        {"DDE", {Tx("DDETo", 80), Tx("DDEIt", 20)}}};
    std::vector<TablaModelo> r;
    for (const auto& [prefijo, origen] : origenes) {
        // The source columns go in after PUERT and Descr and before the catalog keys, so the three
        // channel tables share the same beginning and end.
        TablaModelo c{prefijo + "CONFI", {{"PUERT", T::Entero16, 0, true, {}}, Tx("Descr", 50)}, {"PUERT"}, {}};
        c.columnas.insert(c.columnas.end(), origen.begin(), origen.end());
        for (auto col : {Tx("Estac", 4), Tx("Maqui", 8), Tx("Produ", 16), Tx("Forma", 8), Tx("Carac", 8), Tx("Opera", 8),
                         Col("RELOJ", T::Entero16, "0"), Col("CoCap", T::SiNo, "0")})
            c.columnas.push_back(col);
        r.push_back(c);
        // INTER has neither a default nor NOT NULL, so a clock row inserted with its CLAVE alone
        // holds a null interval.
        r.push_back({prefijo + "RELOJ", {{"CLAVE", T::Entero16, 0, true, {}}, Col("INTER", T::Entero32)}, {"CLAVE"}, {}});
    }
    return r;
}

// Covers every TipoModelo value; a value added to the enumeration needs a case here, or its column
// is declared with no type.
QString TipoJet(const ColumnaModelo& c) {
    switch (c.tipo) {
    case T::Texto: return "TEXT(" + QString::number(c.ancho) + ")";
    case T::Memo: return "MEMO";
    case T::Entero16: return "SMALLINT";
    case T::Entero32: return "INTEGER";
    case T::Simple: return "REAL";
    case T::Doble: return "DOUBLE";
    case T::Fecha: return "DATETIME";
    case T::SiNo: return "BIT";
    }
    return {};
}

// The enumeration value is the index into `tipos`, so the array must keep the order of TipoModelo:
// Entero32 is 3 and picks adInteger, which becomes "INT". Inserting or moving an enumerator
// without doing the same here would shift the server types silently.
QString TipoServidor(const ColumnaModelo& c, bool sybase) {
    static const ado::Tipo tipos[] = {ado::adVarWChar, ado::adLongVarWChar, ado::adSmallInt, ado::adInteger,
                                      ado::adSingle,   ado::adDouble,       ado::adDate,     ado::adBoolean};
    return TipoColumnaServidor(tipos[int(c.tipo)], c.ancho, sybase);
}

// The file is created before the `try`, so a failure of that first step does not reach the
// clean-up and delete what was at `ruta`. Later failures do remove the file, and the exception
// goes on to the caller.
void CreaBase(const QString& ruta, const QString& clave, const std::vector<TablaModelo>& tablas) {
    ado::CreaBaseArchivo(ruta, clave);
    try {
        ado::Connection c;
        ConexionRec r;
        r.ClaveBD = clave;
        c.Open(ConnStr(r, kJet4, ruta));
        // One transaction for the whole schema: the tables and the index are committed together.
        c.BeginTrans();
        // Beyond the keys: the listings of characteristic settings sort by product, and
        // without this index a large catalog is sorted whole before the first page shows.
        static const std::pair<const char*, const char*> indices[] = {
            {"CXP", "CREATE INDEX [CXP_PRODU] ON [CXP] ([CXPPRODU])"}};
        for (const auto& t : tablas) {
            c.Execute(SentenciaCreacion(kJet4, t));
            // An index runs right after its own table, because the table must exist first; models
            // without CXP, such as the work database, skip it.
            for (const auto& [tabla, indice] : indices)
                if (t.nombre == tabla) c.Execute(indice);
        }
        c.CommitTrans();
    } catch (...) {
        // By now `c` has been destroyed by the unwinding. The "-wal" and "-shm" side files of
        // SQLite go too, since leftovers could be taken for those of a later database at the same
        // path.
        QFile::remove(ruta);
        QFile::remove(ruta + "-wal");
        QFile::remove(ruta + "-shm");
        throw;
    }
}

}  // namespace

// The list is built on the first call and lives until the program ends, so references and pointers
// into it stay valid; TablaDelModelo hands such pointers out.
const std::vector<TablaModelo>& EsquemaConfiguracion() {
    static const std::vector<TablaModelo> t = Configuracion();
    return t;
}

const std::vector<TablaModelo>& EsquemaTrabajo() {
    static const std::vector<TablaModelo> t = Trabajo();
    return t;
}

const std::vector<TablaModelo>& EsquemaAdquisicion() {
    static const std::vector<TablaModelo> t = Adquisicion();
    return t;
}

// The third value is the number of clock rows a new clock table receives: XLSRELOJ gets CLAVE 1 to
// 10, the other two 1 to 5.
const std::vector<ModeloRuteador>& ModelosRuteador() {
    static const std::vector<ModeloRuteador> m = {
        {"XLSCONFI", "XLSRELOJ", 10}, {"SQLCONFI", "SQLRELOJ", 5}, {"DDECONFI", "DDERELOJ", 5}};
    return m;
}

const std::vector<TablaModelo>& EsquemaRuteadores() {
    static const std::vector<TablaModelo> t = Ruteadores();
    return t;
}

// A table counts as missing when the connection reports no columns for it. The missing names are
// collected first, so a complete database is neither changed nor put in a transaction, and the
// answer is then an empty list.
QStringList AseguraTablasRuteadores(ado::Connection& cnx) {
    QStringList hechas;
    for (const TablaModelo& t : EsquemaRuteadores())
        if (cnx.Columnas(t.nombre).empty()) hechas << t.nombre;
    if (hechas.isEmpty()) return hechas;
    cnx.BeginTrans();
    try {
        // The pointer can be used without a check: the names come from EsquemaRuteadores, one of
        // the lists TablaDelModelo searches.
        for (const QString& n : hechas) cnx.Execute(SentenciaCreacion(kJet4, *TablaDelModelo(n)));
        // Clock rows go only into clock tables made in this call. Inserting into one that was
        // already there would clash with its CLAVE values or bring back rows the user had removed.
        for (const ModeloRuteador& m : ModelosRuteador())
            if (hechas.contains(m.relojes))
                for (int k = 1; k <= m.numRelojes; ++k)
                    cnx.Execute("INSERT INTO [" + m.relojes + "] ([CLAVE]) VALUES (?)", {k});
        cnx.CommitTrans();
    } catch (...) {
        // Undoes tables and rows together, so after a failure the next call finds the same tables
        // missing and can start again.
        cnx.RollbackTrans();
        throw;
    }
    return hechas;
}

// Ignores case and answers null for an unknown name. The pointer refers to the static lists, so
// the caller must not delete it.
const TablaModelo* TablaDelModelo(const QString& nombre) {
    for (const auto* lista : {&EsquemaConfiguracion(), &EsquemaTrabajo(), &EsquemaAdquisicion(), &EsquemaRuteadores()})
        for (const auto& t : *lista)
            if (t.nombre.compare(nombre, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// Both forms write a one-column key beside its column and a composite key as a named constraint at
// the end. The model's order of columns and of key parts is kept.
QString SentenciaCreacion(const QString& tipo, const TablaModelo& t) {
    QStringList partes;
    if (tipo == kJet4) {
        for (const auto& c : t.columnas) {
            // For USU this gives "[USUCLAVE] TEXT(8) NOT NULL PRIMARY KEY" and then "[USUDESCR]
            // TEXT(40) DEFAULT '..'".
            QString p = "[" + c.nombre + "] " + TipoJet(c);
            if (c.requerido) p += " NOT NULL";
            if (t.clave.size() == 1 && t.clave[0] == c.nombre) p += " PRIMARY KEY";
            if (!c.predeterminado.isEmpty()) p += " DEFAULT " + c.predeterminado;
            partes << p;
        }
        QString s = "CREATE TABLE [" + t.nombre + "] (" + partes.join(", ");
        // The separator closes one bracket and opens the next, so the outer brackets are written
        // once: EXU ends in "PRIMARY KEY ([EXUUSUAR], [EXUESTAC])".
        if (t.clave.size() > 1) s += ", CONSTRAINT [" + t.nombreClave + "] PRIMARY KEY ([" + t.clave.join("], [") + "])";
        return s + ")";
    }
    if (tipo != kSqlServer && tipo != kSybase9) return {};
    const bool sybase = tipo == kSybase9;
    // The server form writes no DEFAULT, as the model's defaults are expressions of the embedded
    // engine, such as datetime('now', ...). In a table made this way, a nullable column left out
    // of an INSERT is null.
    for (const auto& c : t.columnas) {
        QString p = "[" + c.nombre + "] " + TipoServidor(c, sybase);
        // NOT NULL is left out beside PRIMARY KEY, which already implies it. Columns of a
        // composite key take the other branch and carry it themselves.
        if (t.clave.size() == 1 && t.clave[0] == c.nombre) p += " PRIMARY KEY CLUSTERED";
        else if (c.requerido && c.nombre != "INSDTRA" && c.nombre != "INSRTSA") p += " NOT NULL";
        partes << p;
    }
    QString s = "CREATE TABLE [" + t.nombre + "] (" + partes.join(", ");
    if (t.clave.size() > 1)
        s += ", Constraint [" + t.nombreClave + "] PRIMARY KEY CLUSTERED ([" + t.clave.join("], [") + "])";
    return s + ")";
}

void CreaBaseConfiguracion(const QString& ruta, const QString& claveBD) { CreaBase(ruta, claveBD, EsquemaConfiguracion()); }
void CreaBaseTrabajo(const QString& ruta, const QString& claveBD) { CreaBase(ruta, claveBD, EsquemaTrabajo()); }
// CreaBase commits the station's tables and cleans up after itself, so it stays outside the `try`.
// The routers' part reopens the file and uses AseguraTablasRuteadores, which also adds the clock
// rows that a plain run over the model would not.
void CreaBaseAdquisicion(const QString& ruta, const QString& claveBD) {
    CreaBase(ruta, claveBD, EsquemaAdquisicion());
    try {
        ado::Connection c;
        ConexionRec r;
        r.ClaveBD = claveBD;
        c.Open(ConnStr(r, kJet4, ruta));
        AseguraTablasRuteadores(c);
    } catch (...) {
        // The station's tables are already committed here, so a rollback would not be enough: the
        // whole file goes, and the caller never gets a database without router tables.
        for (const QString& f : {ruta, ruta + "-wal", ruta + "-shm"}) QFile::remove(f);
        throw;
    }
}

// The name column is listed in the INSERT, so its default does not apply and ".." is supplied here
// for an empty name. The key is normalised first: " op1 " is stored as "OP1". `hashClave` goes in
// as given, so it must be hashed before the call.
void NuevoUsuario(ado::Connection& cnx, const QString& clave, const QString& nombre, const QString& hashClave) {
    cnx.Execute("INSERT INTO USU (USUCLAVE, USUDESCR, USUCONTR) VALUES (?, ?, ?)",
                {clave.trimmed().toUpper(), nombre.isEmpty() ? QString("..") : nombre, hashClave});
}

// The order matches the columns of the CREATE TABLE statements for the sample tables below; a
// change here has to be made there too.
const QStringList& CamposFijosHoja() {
    static const QStringList c = {"N", "FECHA", "TURNO", "OPERADOR", "BITACORA", "FLAGS"};
    return c;
}

// The statements must run in this order, as the index needs the table. With AUTOINCREMENT, SQLite
// does not give the number of a deleted row to a new one.
QStringList SentenciasModeloHoja() {
    return {"CREATE TABLE [Datos] ([N] INTEGER CONSTRAINT [PKey_N] PRIMARY KEY AUTOINCREMENT, [FECHA] DATETIME NOT NULL, "
            "[TURNO] SMALLINT NOT NULL, [OPERADOR] TEXT(10) NOT NULL, [BITACORA] MEMO, [FLAGS] SMALLINT)",
            "CREATE INDEX [Fecha_N] ON [Datos] ([FECHA], [N])"};
}

// Follows the same steps as CreaBase, with an empty password and fixed statements instead of a
// model. Creation again comes before the `try`, so the clean-up covers only what happens after the
// file was made.
void CreaModeloHoja(const QString& ruta) {
    ado::CreaBaseArchivo(ruta, QString());
    try {
        ado::Connection c;
        ConexionRec r;
        c.Open(ConnStr(r, kJet4, ruta));
        c.BeginTrans();
        for (const QString& s : SentenciasModeloHoja()) c.Execute(s);
        c.CommitTrans();
    } catch (...) {
        QFile::remove(ruta);
        QFile::remove(ruta + "-wal");
        QFile::remove(ruta + "-shm");
        throw;
    }
}

// Each kind sets the fragments that differ, and the shared text is joined around them. `n` and
// `memo` carry their own trailing comma, while `fecha` and `texto` do not; a new kind has to keep
// to that. Table names go in unchanged.
SentenciasHoja SentenciasCreaHoja(const QString& tipo, const QString& datos, const QString& log, const QString& audit) {
    QString n, fecha, texto, memo, nulo;
    if (tipo == kSqlServer) {
        n = " N INT NOT NULL IDENTITY PRIMARY KEY CLUSTERED,", fecha = "DATETIME NOT NULL", texto = "NVARCHAR";
        memo = " BITACORA NTEXT NULL,", nulo = " NULL";
    } else if (tipo == kSybase9) {
        n = " N INT NOT NULL DEFAULT AUTOINCREMENT PRIMARY KEY CLUSTERED,", fecha = "DATETIME NOT NULL", texto = "VARCHAR";
        memo = " BITACORA TEXT NULL,", nulo = " NULL";
    } else if (tipo == kInformix10) {
        n = " N INT NOT NULL IDENTITY PRIMARY KEY,", fecha = "DATETIME YEAR TO SECOND NOT NULL", texto = "NVARCHAR";
        memo = " BITACORA LVARCHAR,";
    } else {
        return {};
    }
    // The sample and audit tables share every column but the first. The sample table numbers its
    // rows itself; the audit table takes N as a plain required number with no key, so it can hold
    // the number of a sample row, and hold it more than once.
    auto tablaDatos = [&](const QString& primera) {
        return "(" + primera + " FECHA " + fecha + "," + " TURNO SMALLINT NOT NULL, " + " OPERADOR " + texto +
               "(10) NOT NULL," + memo + " FLAGS SMALLINT" + nulo + " )";
    };
    SentenciasHoja r;
    r.Datos = "CREATE TABLE " + datos + tablaDatos(n);
    r.Audit = "CREATE TABLE " + audit + tablaDatos(" N INT NOT NULL,");
    // RAZON is the one column that may be left empty; date, user and action are required.
    r.Log = "CREATE TABLE " + log + "(" + " FECHA " + fecha + "," + " USUARIO " + texto + "(10) NOT NULL," + " ACCION " +
            texto + "(250) NOT NULL," + " RAZON " + texto + "(250) )";
    if (tipo != kInformix10) r.Indice = "CREATE INDEX FECHA_N ON " + datos + " ( FECHA, N )";
    return r;
}

// The embedded form leaves every column nullable, while the server forms require all but RAZON.
QString SentenciaCreaLog(const QString& tipo, const QString& nombre) {
    if (tipo == kJet4)
        return "CREATE TABLE " + nombre + "(" + " FECHA DATETIME," + " USUARIO TEXT(10)," + " ACCION TEXT(250)," +
               " RAZON TEXT(250))";
    const QString texto = tipo == kSybase9 ? "VARCHAR" : "NVARCHAR";
    const QString fecha = tipo == kInformix10 ? "DATETIME YEAR TO SECOND NOT NULL" : "DATETIME NOT NULL";
    // The two texts above already hold a value for an unknown kind, so this test is what keeps
    // such a kind from getting a statement.
    if (tipo != kSqlServer && tipo != kSybase9 && tipo != kInformix10) return {};
    return "CREATE TABLE " + nombre + "(" + " FECHA " + fecha + "," + " USUARIO " + texto + "(10) NOT NULL," + " ACCION " +
           texto + "(250) NOT NULL," + " RAZON " + texto + "(250))";
}

}  // namespace kstr
