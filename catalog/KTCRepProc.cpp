/*
 * Holds the table of printable listings and turns a user's request into the data a report preview
 * needs. The same table entries feed the combo texts, the registered report definitions and
 * Prepara, so the three agree on field order and type. Prepara takes fields by index, reads typed
 * values by the field's type letter, and builds the report path, connection data, sorting,
 * selection and heading formulas. It stops at the first value it cannot read and answers an error
 * instead of a partial result.
 */
#include "catalog/KTCRepProc.h"

#include "core/db/Conexion.h"
#include "core/settings/Idioma.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace kstr::ktcrep {

namespace {

Campo T(const char* c, int item, int ancho) { return {c, 'T', item, ancho, {}}; }
// A null expr leaves the field's expression empty; otherwise it travels to the report definition
// beside the column name, as the CAST of INSBAUDI does.
Campo N(const char* c, int item, int ancho = 10, const char* expr = nullptr) {
    return {c, 'N', item, ancho, expr ? QString(expr) : QString()};
}

// Masters hold bare keys; link rows hold them padded, so a link joins on its key trimmed.
QString Enlace(const QString& tabla, const QString& enlaceA, const QString& a, const QString& enlaceB,
               const QString& b) {
    // The master's key column is its table name plus CLAVE, so a master outside this pattern
    // cannot be joined here. For EXU, EXUESTAC and EST the result is LEFT JOIN EST ON EST.ESTCLAVE
    // = RTRIM(EXU.EXUESTAC); the left join keeps link rows whose master row is missing.
    auto une = [&](const QString& col, const QString& maestro) {
        return " LEFT JOIN " + maestro + " ON " + maestro + "." + maestro + "CLAVE = RTRIM(" + tabla + "." + col + ")";
    };
    return tabla + une(enlaceA, a) + une(enlaceB, b);
}

// An entry gives the listing's name, its title item in text table 46, the text table of its
// captions, the source table or join, and the fields. The name is also the stem of the report
// file, so renaming one means renaming the other. The first field is the one preselected for
// sorting.
std::vector<Listado> Construye() {
    std::vector<Listado> r;
    r.push_back({"KTUsu", 2, 44, "USU",
                 {T("USU.USUCLAVE", 8, 8), T("USU.USUDESCR", 9, 30), T("USU.USUPODER", 11, 20),
                  T("USU.USUGRAFI", 10, 30), T("USU.USUREPOR", 82, 20)}});
    r.push_back({"KTEst", 3, 44, "EST", {T("EST.ESTCLAVE", 8, 6), T("EST.ESTDESC1", 2, 30)}});
    r.push_back({"KTMaq", 4, 44, "MAQ", {T("MAQ.MAQCLAVE", 8, 8), T("MAQ.MAQDESC1", 3, 30)}});
    r.push_back({"KTPro", 5, 44, "PRO", {T("PRO.PROCLAVE", 8, 16), T("PRO.PRODESC1", 4, 40)}});
    r.push_back({"KTFrm", 6, 44, "FRM", {T("FRM.FRMCLAVE", 8, 8), T("FRM.FRMDESC1", 5, 30)}});
    r.push_back({"KTCar", 7, 44, "CAR", {T("CAR.CARCLAVE", 8, 8), T("CAR.CARDESC1", 19, 40), T("CAR.CARUNIDM", 20, 8)}});
    r.push_back({"KTExU", 8, 44, Enlace("EXU", "EXUESTAC", "EST", "EXUUSUAR", "USU"),
                 {T("EXU.EXUUSUAR", 8, 8), T("EST.ESTDESC1", 2, 30), T("EXU.EXUESTAC", 8, 6), T("USU.USUDESCR", 9, 30)}});
    r.push_back({"KTMxE", 9, 44, Enlace("MXE", "MXEESTAC", "EST", "MXEMAQUI", "MAQ"),
                 {T("MXE.MXEESTAC", 8, 6), T("EST.ESTDESC1", 2, 30), T("MXE.MXEMAQUI", 8, 8), T("MAQ.MAQDESC1", 3, 30)}});
    r.push_back({"KTPxM", 10, 44, Enlace("PXM", "PXMMAQUI", "MAQ", "PXMPRODU", "PRO"),
                 {T("PXM.PXMMAQUI", 8, 8), T("MAQ.MAQDESC1", 3, 30), T("PXM.PXMPRODU", 8, 16), T("PRO.PRODESC1", 4, 30)}});
    r.push_back({"KTFxP", 11, 44, Enlace("FXP", "FXPPRODU", "PRO", "FXPFORMA", "FRM"),
                 {T("FXP.FXPPRODU", 8, 16), T("PRO.PRODESC1", 4, 30), T("FXP.FXPFORMA", 8, 8), T("FRM.FRMDESC1", 5, 30)}});
    r.push_back({"KTCxP", 12, 44, Enlace("CXP", "CXPPRODU", "PRO", "CXPCARAC", "CAR"),
                 {T("CXP.CXPPRODU", 8, 12),  T("PRO.PRODESC1", 4, 20),  T("CXP.CXPCARAC", 8, 8),
                  T("CAR.CARDESC1", 19, 20), T("CAR.CARUNIDM", 20, 6),  T("CXP.CXPCRITI", 45, 3),
                  T("CXP.CXPANALI", 23, 3),  N("CXP.CXPLSUPE", 32),     N("CXP.CXPLINFE", 34),
                  N("CXP.CXPLSUPN", 32),     N("CXP.CXPMEDIA", 33),     N("CXP.CXPLINFN", 34),
                  N("CXP.CXPLSUPC", 32),     N("CXP.CXPLINFC", 34),     N("CXP.CXPTSUBG", 39, 5),
                  N("CXP.CXPCOSTO", 49, 6),  T("CXP.CXPFORMU", 38, 20), T("CXP.CXPEQUIP", 37, 8),
                  T("CXP.CXPCANAL", 42, 3),  T("CXP.CXPINFOP", 51, 10), T("CXP.CXPAVI01", 52, 10),
                  T("CXP.CXPAVI02", 53, 10), T("CXP.CXPAVI03", 54, 10)}});
    r.push_back({"KTCxF", 13, 44, Enlace("CXF", "CXFFORMA", "FRM", "CXFCARAC", "CAR"),
                 {T("CXF.CXFFORMA", 8, 8), T("FRM.FRMDESC1", 5, 30), T("CXF.CXFCARAC", 8, 8), T("CAR.CARDESC1", 19, 30),
                  N("CXF.CXFPOSIC", 21, 6), N("CXF.CXFANCHO", 65, 6)}});
    r.push_back({"KTAxC", 14, 44, "AXC",
                 {T("AXC.AXCTABLA", 8, 8), T("AXC.AXCCLAVE", 94, 12), T("AXC.AXCDESC1", 95, 20), T("AXC.AXCDESC2", 95, 20),
                  T("AXC.AXCDESC3", 95, 20), T("AXC.AXCDESC4", 95, 20), T("AXC.AXCDESC5", 95, 20), N("AXC.AXCVALOR", 96)}});
    // Baud rate, data and stop bits are kept as texts: they are read as numbers. Each field is
    // captioned with the text that names it in the connections grids.
    r.push_back({"KTIns", 15, 61, "INS",
                 {T("INS.INSCLAVE", 1, 8),  T("INS.INSDESCR", 2, 24), T("INS.INSTIPOC", 3, 8),
                  N("INS.INSBAUDI", 4, 6, "CAST(INS.INSBAUDI AS FLOAT)"), T("INS.INSPARID", 5, 2),
                  N("INS.INSBDATO", 6, 3, "CAST(INS.INSBDATO AS FLOAT)"),
                  N("INS.INSBPARO", 7, 3, "CAST(INS.INSBPARO AS FLOAT)"), T("INS.INSHNDSH", 8, 3),
                  T("INS.INSDTRA", 9, 3),   T("INS.INSRTSA", 10, 3), N("INS.INSBUFFE", 13, 6),
                  N("INS.INSRCVTH", 14, 4), T("INS.INSRMTIP", 15, 14), N("INS.INSTCPPR", 16, 6),
                  T("INS.INSCINIC", 11, 10), T("INS.INSCDATO", 12, 10), N("INS.INSINICI", 17, 4),
                  T("INS.INSTERMI", 18, 4), T("INS.INSTABLA", 19, 8)}});
    return r;
}

}  // namespace

const std::vector<Listado>& Listados() {
    // Built on first use and never changed afterwards, so the element pointers that BuscaListado
    // hands out, and the window keeps, stay valid.
    static const std::vector<Listado> r = Construye();
    return r;
}

const Listado* BuscaListado(const QString& nombre) {
    for (const Listado& l : Listados())
        if (l.nombre.compare(nombre, Qt::CaseInsensitive) == 0) return &l;
    return nullptr;
}

rep::Definicion DefinicionDe(const Listado& l, const TablaIdioma& t) {
    rep::Definicion d;
    d.nombre = l.nombre;
    d.desde = l.desde;
    // The caption is resolved here and stored as text, so a definition keeps the language it was
    // made with; RegistraDefiniciones has to run again after a language change.
    for (const Campo& c : l.campos) d.columnas.push_back({c.campo, c.tipo, t.T(c.item, l.tablaCampos), c.caracteres, c.expresion});
    return d;
}

void RegistraDefiniciones(const TablaIdioma& t) {
    for (const Listado& l : Listados()) rep::RegistraDefinicion(DefinicionDe(l, t));
}

QString EntradaCampo(const Listado& l, int i, const TablaIdioma& t) {
    const Campo& c = l.campos.at(size_t(i));
    return t.T(c.item, l.tablaCampos) + " (" + c.tipo + ")";
}

// The limits are texts in the forms LeeNumero and LeeFecha accept, because they pass through edit
// boxes before Prepara parses them.
std::pair<QString, QString> LimitesPorTipo(QChar tipo) {
    if (tipo == 'N') return {"0", "999999"};
    if (tipo == 'F') return {"1/01/2000", "31/12/2999"};
    return {"", "ZZZZ"};
}

QString FechaCondicion(const QDate& hoy) { return hoy.toString("d/MM/yyyy"); }

// The order is day, month and four-digit year, separated by slash, dot or hyphen. The pattern
// checks only digits, so a day such as 31/02 passes it and is refused by isValid.
std::optional<QDate> LeeFecha(const QString& texto) {
    static const QRegularExpression re(R"(^\s*(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})\s*$)");
    const auto m = re.match(texto);
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<double> LeeNumero(const QString& texto) {
    QString s = texto.trimmed();
    // A single comma counts as the decimal sign when there is no point: 1,5 reads as 1.5 and 1,234
    // as 1.234, not as a thousand. The C locale keeps the reading independent of the user's
    // settings.
    if (!s.contains('.') && s.count(',') == 1) s.replace(',', '.');
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

Resultado Prepara(const Listado& l, const Pedido& p, const TablaIdioma& t, const ConexionRec& cnx,
                  const QString& dirPrograma, const QString& baseConf, const QString& empresa) {
    Resultado res;
    Preparado r;
    const int n = int(l.campos.size());
    // Without a valid first sort field the answer carries neither a result nor an error text,
    // which the window treats as nothing to do.
    if (p.campo1 < 0 || p.campo1 >= n) return res;
    auto nombre = [&](int i) { return t.T(l.campos[size_t(i)].item, l.tablaCampos); };
    auto noNumero = [&](const QString& v) {
        res.error = t.T(15, 58) + " " + v.trimmed();
        return res;
    };
    auto noFecha = [&](const QString& v) {
        res.error = "Fecha incorrecta " + v;
        return res;
    };

    // 1. Report file and connection by the database kind.
    r.tipoCnx = cnx.TipoCnx;
    QString fin = ".RPT";
    if (cnx.TipoCnx == kJet4) {
        r.dataSource = cnx.DirConf + baseConf + ".MDB";
        r.password = cnx.ClaveBD;
    } else {
        fin = cnx.TipoCnx == kInformix10 ? "I.RPT" : "S.RPT";
        r.dataSource = cnx.TipoCnx == kInformix10 ? cnx.Catalogo + "@" + cnx.ServidorDSN : cnx.ServidorDSN;
        r.userName = cnx.UsuarioBD;
        r.password = cnx.ClaveBD;
        r.iCatalog = cnx.Catalogo;
    }
    // The parts are joined as they stand, so dirPrograma must bring its own final separator. KTUsu
    // becomes KTUsu.RPT under kJet4, KTUsuI.RPT under kInformix10 and KTUsuS.RPT otherwise.
    r.reporte = dirPrograma + "CrystalRPT/" + l.nombre + fin;

    // 2-3. Sort fields and their description.
    const Campo& f1 = l.campos[size_t(p.campo1)];
    r.sortCampo1 = f1.campo;
    r.sortDir1 = p.descendente1 ? "-" : "+";
    r.descripcionOrden = t.T(14, 58) + " " + nombre(p.campo1);
    if (p.campo2 >= 0 && p.campo2 < n) {
        r.sortCampo2 = l.campos[size_t(p.campo2)].campo;
        r.sortDir2 = p.descendente2 ? "-" : "+";
        r.descripcionOrden += " y " + nombre(p.campo2);
    }
    r.descripcionOrden += ". ";

    // 4. Range of the first sort field.
    auto valor = [&](const Campo& c, const QString& v, QVariant& out) -> bool {
        if (c.tipo == 'N') {
            const auto x = LeeNumero(v);
            if (!x) return false;
            out = *x;
        } else if (c.tipo == 'F') {
            const auto d = LeeFecha(v);
            if (!d) return false;
            out = QDateTime(*d, QTime(0, 0));
        } else {
            out = v;
        }
        return true;
    };
    QVariant ini, finv;
    if (!valor(f1, p.inicial, ini)) return f1.tipo == 'F' ? noFecha(p.inicial) : noNumero(p.inicial);
    if (!valor(f1, p.final_, finv)) return f1.tipo == 'F' ? noFecha(p.final_) : noNumero(p.final_);
    // Both ends are included, and the limits are not swapped for a descending sort, so the initial
    // value must be the lower one in either direction.
    rep::Seleccion sel = rep::Seleccion::Y(rep::Seleccion::Compara(f1.campo, ">=", ini),
                                           rep::Seleccion::Compara(f1.campo, "<=", finv));

    // 5. Conditions.
    std::vector<std::pair<rep::Seleccion, QString>> tomadas;
    for (const Condicion* c : {&p.c1, &p.c2}) {
        const QString v = c->valor.trimmed();
        // An incomplete condition is skipped without a message, whichever of the two it is; the
        // second still counts when the first is blank.
        if (c->campo < 0 || c->campo >= n || c->op.isEmpty() || v.isEmpty()) continue;
        if (!rep::Operadores().contains(c->op)) continue;
        const Campo& f = l.campos[size_t(c->campo)];
        rep::Seleccion s;
        // On text fields = does not mean equality: = AB asks for values that begin with AB, = %AB
        // for values that contain it, and <> negates either form. The remaining operators compare
        // with the whole typed text.
        if (f.tipo == 'T' && (c->op == "=" || c->op == "<>")) {
            s = v.startsWith('%') ? rep::Seleccion::Contiene(f.campo, v.mid(1)) : rep::Seleccion::Empieza(f.campo, v);
            if (c->op == "<>") s = rep::Seleccion::No(std::move(s));
        } else {
            QVariant x;
            if (!valor(f, v, x)) return f.tipo == 'F' ? noFecha(v) : noNumero(v);
            s = rep::Seleccion::Compara(f.campo, c->op, x);
        }
        tomadas.push_back({std::move(s), nombre(c->campo) + " " + c->op + " " + v});
    }

    // 6. The selection and its description.
    if (tomadas.size() == 1) {
        sel = rep::Seleccion::Y(std::move(sel), tomadas[0].first);
        r.descripcionSeleccion = t.T(13, 58) + " " + tomadas[0].second + ".";
    } else if (tomadas.size() == 2) {
        // The union choice links only the two conditions. The range stays outside, giving range
        // and (c1 or c2), so meeting one condition never brings in a row beyond the limits.
        rep::Seleccion dos = p.unionO ? rep::Seleccion::O(tomadas[0].first, tomadas[1].first)
                                      : rep::Seleccion::Y(tomadas[0].first, tomadas[1].first);
        if (!p.unionO) {
            // Keep the pair as one bracketed part, as it was chosen.
            rep::Seleccion y;
            y.tipo = rep::Seleccion::Tipo::Y;
            y.partes = {tomadas[0].first, tomadas[1].first};
            dos = y;
        }
        sel = rep::Seleccion::Y(std::move(sel), std::move(dos));
        r.descripcionSeleccion = t.T(13, 58) + " " + tomadas[0].second + (p.unionO ? " o " : " y ") +
                                 tomadas[1].second + ".";
    }
    r.seleccion = std::move(sel);

    // 7. Text formulas: the values as the report shows them.
    const QString valores[] = {empresa, p.titulo1.trimmed(), p.titulo2.trimmed(),
                               r.descripcionOrden + r.descripcionSeleccion};
    const char* nombres[] = {"{@COMPA}", "{@TITU1}", "{@TITU2}", "{@TITU3}"};
    // Formula slots count from 1, so slot 0 is left untouched and the arrays need at least five
    // places. Names and values pair by position, and the order of both lists must change together.
    for (int i = 0; i < 4; ++i) {
        r.formulaNom[size_t(i + 1)] = nombres[i];
        r.formulaVal[size_t(i + 1)] = valores[i];
    }
    res.preparado = std::move(r);
    return res;
}

}  // namespace kstr::ktcrep
