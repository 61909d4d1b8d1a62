/*
 * Holds the rules of the catalog's six levels: their lists, keys, new rows and the links between
 * them. Many functions take a Nivel and build their SQL from its kDatos row, so one text serves
 * several tables; USU is the top level, has no link table and is handled apart. A level's parent
 * is the one before it in the enum. GoodClave checks a typed key, ValoresFilaNueva and
 * CompletaFila supply values for its master row, and Conectar and QuitaEnlace change its links.
 */
#include "catalog/KTCProc.h"

#include "core/base/Rutinas.h"
#include "core/settings/Idioma.h"
#include "core/settings/InitIdioma.h"
#include "core/settings/PoderUsu.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>

namespace kstr::ktc {

namespace {

// Rows stand in the order of Nivel, because Datos uses the enum value as index and NivelDeCodigo
// turns the index back into a level. An empty text means the level lacks that column: USU has no
// parent or child, FXP no final column.
constexpr DatosNivel kDatos[kNiveles] = {
    {"USU", "USU", "USUCLAVE", "USU", "", "", "", 9, 40},
    {"EXU", "EST", "ESTCLAVE", "EST", "ESTMAPA", "EXUUSUAR", "EXUESTAC", 2, 30},
    {"MXE", "MAQ", "MAQCLAVE", "MAQ", "MAQMAPA", "MXEESTAC", "MXEMAQUI", 3, 30},
    {"PXM", "PRO", "PROCLAVE", "PRO", "PROMAPA", "PXMMAQUI", "PXMPRODU", 4, 40},
    {"FXP", "FRM", "FRMCLAVE", "FRM", "", "FXPPRODU", "FXPFORMA", 5, 30},
    {"CXF", "CAR", "CARCLAVE", "CAR", "CARUNIDM", "CXFFORMA", "CXFCARAC", 19, 40},
};

// Same order as kDatos. A label has to be five characters long, since LeeComando skips five to
// reach the key.
constexpr const char* kEtiquetas[kNiveles] = {"OPER:", "ESTA:", "MAQI:", "PART:", "FORM:", "CARA:"};

QString L(const char* s) { return QString::fromLatin1(s); }

bool Blanco(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

QVariant Escalar(ado::Connection& cnx, const QString& sql, const QVariantList& p) {
    ado::Recordset rs;
    rs.Open(sql, cnx, p);
    const QVariant v = rs.Eof() ? QVariant() : rs.Value(0);
    rs.Close();
    return v;
}

// The parent key as written (trimmed) and as older catalogs may hold it (padded).
QVariantList Padre(const QString& padre, int ancho) {
    const QString p = padre.trimmed();
    // With width 4, M1 gives M1 and M1 followed by two blanks, for the two placeholders of IN (?,
    // ?). A key longer than the width is not cut.
    return {p, p.leftJustified(ancho, ' ')};
}

}  // namespace

const DatosNivel& Datos(Nivel n) { return kDatos[int(n)]; }

std::optional<Nivel> NivelDeCodigo(const QString& codigo) {
    for (int i = 0; i < kNiveles; ++i)
        if (codigo == L(kDatos[i].codigo)) return Nivel(i);
    return std::nullopt;
}

int AnchoClave(Nivel n, const LargosClaveRec& l) {
    switch (n) {
    case Nivel::USU: return l.Usuario;
    case Nivel::EXU: return l.Estacion;
    case Nivel::MXE: return l.Maquina;
    case Nivel::PXM: return l.Producto;
    case Nivel::FXP: return l.Formato;
    case Nivel::CXF: return l.Caracteristica;
    }
    return 0;
}

// The cast relies on the enum order: the parent of CXF is FXP, so its width is Formato.
int AnchoPadre(Nivel n, const LargosClaveRec& l) { return n == Nivel::USU ? 0 : AnchoClave(Nivel(int(n) - 1), l); }

// ---------------------------------------------------------------- context command

std::array<QString, kNiveles> LeeComando(const QString& comando, const LargosClaveRec& l) {
    std::array<QString, kNiveles> r;
    for (int i = 0; i < kNiveles; ++i) {
        // The key is the fixed width after its label, with any padding, and is not trimmed here. A
        // missing label leaves that entry empty.
        const qsizetype p = comando.indexOf(L(kEtiquetas[i]));
        if (p >= 0) r[size_t(i)] = comando.mid(p + 5, AnchoClave(Nivel(i), l));
    }
    return r;
}

QString ClaveDeCaja(const QString& texto, int ancho) { return texto.left(ancho).trimmed(); }

QString TextoCaja(const QString& clave, int ancho, const QString& descripcion) {
    return AjustaAncho(clave, ancho) + ": " + descripcion;
}

QString TituloVentana(const QString& version, const QString& titulo, const ConexionRec& c, const QString& baseConf) {
    const QStringList v = version.split('.');
    // Missing or empty parts fall back to 1 and 0: version 5 shows as 5.0, and parts after the
    // second are dropped.
    const QString mayor = v.value(0).isEmpty() ? QString("1") : v.value(0);
    const QString revision = v.value(1).isEmpty() ? QString("0") : v.value(1);
    QString lugar;
    if (c.TipoCnx == kJet4) lugar = c.DirConf + baseConf;
    else if (c.TipoCnx == kSqlServer) lugar = c.ServidorDSN + "/" + c.Catalogo;
    else if (c.TipoCnx == kInformix10) lugar = c.Catalogo + "@" + c.ServidorDSN;
    else if (c.TipoCnx == kSybase9) lugar = c.ServidorDSN + "." + c.Catalogo;
    return "Kestrion v." + mayor + "." + revision + ". " + titulo + ". " + lugar;
}

// ---------------------------------------------------------------- lists

QString OrdenMaestroInicial(Nivel n) { return " order by " + L(Datos(n).clave) + " ASC"; }

QString OrdenEnlaceInicial(Nivel n) { return n == Nivel::USU ? QString() : " order by " + L(Datos(n).hijo) + " ASC"; }

QString OrdenTrasClic(const QString& actual, const QString& campo) {
    // Gives DESC when the list is already sorted upwards by this field, otherwise ASC. With
    // MAQCLAVE ASC in force, a click on MAQCLAVE gives DESC and the next one ASC again.
    const bool desc = actual.contains(campo, Qt::CaseInsensitive) && actual.trimmed().endsWith("ASC", Qt::CaseInsensitive);
    return " order by " + campo + (desc ? " DESC" : " ASC");
}

std::array<int, 7> IdiomasDescripcion(const TablaIdioma& lang) {
    std::array<int, 6> orden = lang.OrdenIdiomas;
    // A first entry of 0 marks an order that was not filled in, so it is worked out from the
    // language. The current language is put in front and may occur again among the six that
    // follow.
    if (orden[0] == 0) orden = OrdenDeIdiomas(lang.Idioma);
    std::array<int, 7> r{lang.Idioma};
    for (size_t i = 0; i < 6; ++i) r[i + 1] = orden[i];
    return r;
}

QStringList ColumnasDescripcion(Nivel n, const TablaIdioma& lang) {
    QStringList r;
    if (n == Nivel::USU) return r;
    for (int d : IdiomasDescripcion(lang)) r << L(Datos(n).prefijo) + "DESC" + QString::number(d);
    return r;
}

QString ConsultaMaestro(Nivel n, const TablaIdioma& lang, const QString& orden) {
    if (n == Nivel::USU) return "Select * from USU" + orden;
    const DatosNivel& d = Datos(n);
    QStringList cols{L(d.clave)};
    cols << ColumnasDescripcion(n, lang);
    if (*d.columnaFinal) cols << L(d.columnaFinal);
    return "Select " + cols.join(",") + " from " + L(d.maestro) + orden;
}

QString ConsultaEnlace(Nivel n, const TablaIdioma& lang, const QString& orden) {
    if (n == Nivel::USU) return {};
    const DatosNivel& d = Datos(n);
    const QString e = L(d.codigo), hijo = L(d.hijo), m = L(d.maestro);
    const QString desc = L(d.prefijo) + "DESC" + lang.DigitoIdioma;
    const QString campos = n == Nivel::CXF ? "CXFCARAC,CXFPOSIC,CXFANCHO," + desc : hijo + ", " + desc;
    // The inner join hides a link whose master row is gone. The two placeholders for the parent
    // are filled by ParametrosEnlace.
    return "Select " + campos + " from " + e + " inner join " + m + " on " + e + "." + hijo + " = " + m + "." +
           L(d.clave) + " where " + L(d.padre) + " in (?, ?)" + orden;
}

QVariantList ParametrosEnlace(Nivel n, const QString& padre, const LargosClaveRec& l) {
    return Padre(padre, AnchoPadre(n, l));
}

int FilaBuscada(const QStringList& claves, const QString& texto, int ancho) {
    // A blank text gives row 0 without looking at claves, so 0 can come back for an empty list
    // too. Otherwise the first key that begins with the text wins, ignoring case: m1 stops at M10
    // if that is listed before M1.
    if (texto.trimmed().isEmpty()) return 0;
    const QString t = texto.left(ancho).trimmed();
    for (int i = 0; i < claves.size(); ++i)
        if (claves[i].startsWith(t, Qt::CaseInsensitive)) return i;
    return -1;
}

// ---------------------------------------------------------------- key rules

ClaveRevisada GoodClave(const QString& tecleada, Nivel n, int idioma, const TablaIdioma& lang) {
    // Upper case comes first, so lower-case input is converted rather than refused. Refused
    // characters are dropped with a warning each and the rest is kept: in a Latin language "ab c"
    // gives ABC and a warning showing AB[ ]C. A clave of kCancelada means the key was rejected,
    // with the last warning as the reason.
    ClaveRevisada r;
    const QString k = tecleada.trimmed().toUpper();
    if ((n == Nivel::MXE || n == Nivel::PXM) && k == "***") {
        r.clave = k;
        return r;
    }
    // Languages 4 and 5 refuse a fixed set of characters instead of accepting one, so letters
    // outside A to Z can pass.
    const bool latino = idioma != 4 && idioma != 5;
    const QString permitidos =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&_") + (n == Nivel::CXF ? ":" : "-");
    static const QString prohibidos = QStringLiteral("'()*+,-./:;<=>?@[\\]^`abcdefghijklmnopqrstuvwxyz{|}~");
    QString limpia;
    for (qsizetype i = 0; i < k.size(); ++i) {
        const QChar c = k[i];
        const ushort u = c.unicode();
        const bool queda = latino ? permitidos.contains(c) : !(u <= 34 || u == 127 || prohibidos.contains(c));
        if (queda) {
            limpia += c;
            continue;
        }
        QString aviso = k.left(i) + "[" + c + "]" + k.mid(i + 1) + "\n\n(Unicode " + QString::number(u) + ") " +
                        lang.T(66, 44) + " " + k;
        if (latino) aviso += "\n\n" + lang.T(77, 44) + " " + permitidos;
        r.avisos << aviso;
    }
    if (limpia.isEmpty()) {
        r.avisos << lang.T(67, 44);
        r.clave = kCancelada;
        return r;
    }
    static const QStringList fijas = {"N", "FECHA", "TURNO", "OPERADOR", "BITACORA", "FLAGS"};
    // Tested after cleaning, so in a Latin language FECHA! is refused as FECHA.
    if (n == Nivel::CXF && fijas.contains(limpia)) {
        r.avisos << lang.T(78, 44);
        r.clave = kCancelada;
        return r;
    }
    // Windows reserves these device names, which cannot serve as file names. Whole keys are
    // compared, so COM10 passes.
    static const QStringList reservadas = [] {
        QStringList l{"CON", "PRN", "AUX", "NUL"};
        for (int i = 1; i <= 9; ++i) l << "COM" + QString::number(i) << "LPT" + QString::number(i);
        return l;
    }();
    if ((n == Nivel::MXE || n == Nivel::PXM || n == Nivel::FXP) && reservadas.contains(limpia)) {
        r.avisos << lang.T(88, 44);
        r.clave = kCancelada;
        return r;
    }
    r.clave = limpia;
    return r;
}

// ---------------------------------------------------------------- master rows

std::vector<std::pair<QString, QVariant>> ValoresFilaNueva(Nivel n, const QString& hashInicial, const QDate& hoy) {
    switch (n) {
    case Nivel::USU:
        // USUBEGIN lies three months before hoy. addMonths falls back to the last day of a shorter
        // month, so 31 May gives the end of February.
        return {{"USUDESCR", ".."},
                {"USUCONTR", hashInicial},
                {"USUBEGIN", QDateTime(hoy.addMonths(-3), QTime(0, 0))},
                {"USUSSTAT", "0"},
                {"USUGRAFI", "10000000000001"},
                {"USUREPOR", "1"},
                {"USUPODER", kPoderNuevo},
                {"USURCOLI", 0},
                {"USURCOLF", 9999}};
    case Nivel::EXU: return {{"ESTMAPA", "BLANK.JPG"}};
    case Nivel::MXE: return {{"MAQMAPA", "BLANK.JPG"}};
    case Nivel::PXM: return {{"PROMAPA", "BLANK.JPG"}};
    case Nivel::FXP: return {};
    case Nivel::CXF: return {{"CARUNIDM", ".."}};
    }
    return {};
}

void CompletaFila(Nivel n, const QString& tecleada, QVariantMap& fila) {
    // Changes only fields that the row already holds and that are blank; a field missing from the
    // map is not added.
    auto pon = [&](const QString& campo, const QVariant& v) {
        for (auto it = fila.begin(); it != fila.end(); ++it)
            if (it.key().compare(campo, Qt::CaseInsensitive) == 0 && Blanco(it.value())) it.value() = v;
    };
    if (n == Nivel::USU) {
        pon("USUDESCR", "..");
        return;
    }
    const DatosNivel& d = Datos(n);
    for (int i = 1; i <= 4; ++i) pon(L(d.prefijo) + "DESC" + QString::number(i), tecleada.trimmed());
    // CXF is tested first because its final column, CARUNIDM, takes two dots and not the picture
    // name given to the other levels.
    if (n == Nivel::CXF) pon("CARUNIDM", "..");
    else if (*d.columnaFinal) pon(L(d.columnaFinal), "BLANK.JPG");
}

bool HayConfiguradorExtra(ado::Connection& cnx, const QString& usuario, bool varios) {
    if (varios) return true;
    const QString u = usuario.trimmed();
    ado::Recordset rs;
    // Leaves out the user and those whose profile is that user, as their powers may come from the
    // same row. COALESCE is needed because a null USUPROFI compared with <> is unknown, which
    // would drop users without a profile.
    rs.Open("SELECT A.USUPODER, B.USUPODER AS USUPODER1 FROM USU A LEFT JOIN USU B ON RTRIM(A.USUPROFI) = "
            "RTRIM(B.USUCLAVE) WHERE RTRIM(A.USUCLAVE) <> ? AND RTRIM(COALESCE(A.USUPROFI, '')) <> ? AND "
            "A.USUSSTAT = '0'",
            cnx, {u, u});
    bool hay = false;
    for (; !rs.Eof() && !hay; rs.MoveNext()) {
        const QString perfil = rs.Value(1).toString();
        // The powers of a profile replace the user's own unless they are empty. The loop ends at
        // the first user who has kPosicionAdministra.
        const QString efectivos = perfil.isEmpty() ? rs.Value(0).toString() : perfil;
        hay = PosicionActiva(efectivos, kPosicionAdministra);
    }
    rs.Close();
    return hay;
}

std::optional<QString> BloqueoBorrarUsuario(ado::Connection& cnx, const QString& fila, const QString& actual,
                                            bool varios) {
    // A returned name is the user who blocks the deletion; an empty result lets it go ahead. The
    // current user's own row is refused before the database is asked.
    if (fila.trimmed().toUpper() == actual.trimmed().toUpper()) return actual.trimmed();
    if (!HayConfiguradorExtra(cnx, fila.trimmed(), varios)) return fila.trimmed();
    return std::nullopt;
}

// ---------------------------------------------------------------- link rows

int CoordenadaAzar(std::mt19937& g) {
    const double r = std::uniform_real_distribution<double>(0.0, 1.0)(g);
    // The result runs from 10 to 89: r = 0 gives 9 + 1, r = 0.5 gives 9 + 41 = 50, and r just
    // below 1 gives 9 + 80.
    return 9 + int(80 * r + 1);
}

Enlace Conectar(ado::Connection& cnx, Nivel n, const QString& padre, const QString& hijo, std::mt19937& g,
                const LargosClaveRec& l) {
    if (n == Nivel::USU) return Enlace::Existia;
    if (padre.trimmed().isEmpty() || hijo.trimmed().isEmpty()) return Enlace::SinPadre;
    const DatosNivel& d = Datos(n);
    const QString e = L(d.codigo), cp = L(d.padre), ch = L(d.hijo);
    // The link is looked for under both forms of the parent, so one stored with padding is not
    // added a second time. The child is bound as given, not trimmed.
    QVariantList p = Padre(padre, AnchoPadre(n, l));
    p << hijo;
    const long long hay =
        Escalar(cnx, "SELECT COUNT(*) FROM " + e + " WHERE " + cp + " IN (?, ?) AND " + ch + " = ?", p).toLongLong();
    if (hay > 0) return Enlace::Existia;
    const QString P = padre.trimmed();
    switch (n) {
    case Nivel::USU: return Enlace::Existia;
    case Nivel::EXU:
    case Nivel::MXE: {
        // EXU and MXE share this insert because their coordinate columns are named by the link
        // code plus COORX and COORY.
        const QString x = e + "COORX", y = e + "COORY";
        cnx.Execute("INSERT INTO " + e + " (" + cp + ", " + ch + ", " + x + ", " + y + ") VALUES (?, ?, ?, ?)",
                    {P, hijo, 10, CoordenadaAzar(g)});
        break;
    }
    case Nivel::PXM:
        cnx.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU, PXMCOORX, PXMCOORY, PXMFIMON, PXMMONID, PXMREVI1, PXMREVI2, "
                    "PXMREVI3, PXMREVI4) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {P, hijo, 10, CoordenadaAzar(g), QDateTime(QDate(2011, 1, 1), QTime(0, 0)), 7, false, false,
                     false, false});
        break;
    case Nivel::FXP: cnx.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, ?)", {P, hijo}); break;
    case Nivel::CXF:
        cnx.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES (?, ?, ?, ?)", {P, hijo, 1, 1});
        break;
    }
    return Enlace::Agregado;
}

bool QuitaEnlace(ado::Connection& cnx, Nivel n, const QString& padre, const QString& hijo, const LargosClaveRec& l) {
    if (n == Nivel::USU) return false;
    const DatosNivel& d = Datos(n);
    QVariantList p = Padre(padre, AnchoPadre(n, l));
    p << hijo;
    // Removes links stored under either form of the parent and leaves the master rows alone. False
    // means there was nothing to remove.
    return cnx.Execute("DELETE FROM " + L(d.codigo) + " WHERE " + L(d.padre) + " IN (?, ?) AND " + L(d.hijo) + " = ?",
                       p) > 0;
}

QString SentenciaAsignaProductos() {
    // The placeholders are the machine to insert, then its two forms for the test. NOT EXISTS
    // skips products already linked, so a repeated run adds nothing for them. Columns other than
    // the two keys are left to the table's defaults.
    return "INSERT INTO PXM (PXMMAQUI, PXMPRODU) SELECT ?, PROCLAVE FROM PRO WHERE NOT EXISTS "
           "(SELECT 1 FROM PXM WHERE PXMMAQUI IN (?, ?) AND PXMPRODU = PRO.PROCLAVE)";
}

QString SentenciaAsignaMaquinas() {
    // Takes the product twice, once to insert and once to test; MAQCLAVE is compared as stored.
    return "INSERT INTO PXM (PXMMAQUI, PXMPRODU) SELECT MAQCLAVE, ? FROM MAQ WHERE NOT EXISTS "
           "(SELECT 1 FROM PXM WHERE PXMMAQUI = MAQ.MAQCLAVE AND PXMPRODU = ?)";
}

long long AsignaProductos(ado::Connection& cnx, const QString& maquina, const LargosClaveRec& l) {
    const QString m = maquina.trimmed().toUpper();
    if (m.isEmpty()) return 0;
    QVariantList p{m};
    p << Padre(m, l.Maquina);
    return cnx.Execute(SentenciaAsignaProductos(), p);
}

long long AsignaMaquinas(ado::Connection& cnx, const QString& producto, const LargosClaveRec&) {
    const QString r = producto.trimmed().toUpper();
    if (r.isEmpty()) return 0;
    return cnx.Execute(SentenciaAsignaMaquinas(), {r, r});
}

}  // namespace kstr::ktc
