/*
 * Finds, reads, normalizes and writes the settings of one characteristic on one machine and
 * product. Resuelve tells which keys have a CXP row, LeeAjustes turns the stored columns into the
 * texts and list places of an Ajustes, PreparaAcepta rewrites those texts, and Acepta turns them
 * back into column values. Reading and writing mirror each other, so a code changed in LeeAjustes
 * has to change in Acepta too. Nothing is remembered between calls: the connection and the Ajustes
 * travel as arguments.
 */
#include "catalog/KTCCxPProc.h"

#include "catalog/KTCProc.h"
#include "core/base/Rutinas.h"
#include "core/sheet/HistoriaLimites.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace kstr::ktccxp {

namespace {

// Both clauses start with a blank because they are appended straight to a statement. Their
// placeholders take the values of P in its order and are the last ones of the statement, so the
// keys are bound after any SET values.
const char* const kDondeCxp = " WHERE RTRIM(CXPMAQUI) = ? AND RTRIM(CXPPRODU) = ? AND RTRIM(CXPCARAC) = ?";
const char* const kDondeEsp = " WHERE RTRIM(ESPMAQUI) = ? AND RTRIM(ESPPRODU) = ? AND RTRIM(ESPCARAC) = ?";

QVariantList P(const Claves& k) { return {k.maquina.trimmed(), k.producto.trimmed(), k.caracteristica.trimmed()}; }

bool Existe(ado::Connection& cnx, const Claves& k) {
    ado::Recordset rs;
    rs.Open(QString("SELECT CXPCARAC FROM CXP") + kDondeCxp, cnx, P(k));
    return !rs.Eof();
}

QString Texto(const QVariant& v) { return v.toString(); }
QString Numero(const QVariant& v) { return TextoNumero(v.toDouble()); }

// The whole number a box starts with, held to bajo..alto.
int Sujeto(const QString& s, int bajo, int alto) { return int(std::clamp(Val(s), double(bajo), double(alto))); }
// Clamped before the cast because converting a double outside the int range is undefined:
// 3000000000 gives 2147483647.
int Entero(const QString& s) { return int(std::clamp(Val(s), -2147483648.0, 2147483647.0)); }

// The larger of the two box values ends in `a`; equal values stay.
void OrdenaMayorMenor(QString& a, QString& b) {
    if (ValNum(b) > ValNum(a)) std::swap(a, b);
}

// An empty text column is stored as one blank.
QString OBlanco(const QString& s) {
    const QString t = s.trimmed();
    return t.isEmpty() ? QString(" ") : t;
}

// The place of a letter is its list place: T is 3 in kMover and 6 in kReplica. IndiceMover spells
// its places out in code, so it has to change together with kMover.
const char kMover[] = "DURTN";
const char kReplica[] = "NDURLET";

}  // namespace

QString Marca(General g) {
    switch (g) {
    case General::Maquina: return " (*P)";
    case General::Producto: return " (M*)";
    case General::Ambas: return " (**)";
    }
    return {};
}

Resolucion Resuelve(ado::Connection& cnx, const Claves& k) {
    Resolucion r;
    r.existe = Existe(cnx, k);
    if (r.existe || k.maquina.trimmed() == kCualquiera || k.producto.trimmed() == kCualquiera) return r;
    // The general keys come from TrasRespuesta with the answer No, so the row found here is the
    // one edited after that answer. The first hit ends the search.
    for (General g : {General::Maquina, General::Producto, General::Ambas})
        if (Existe(cnx, TrasRespuesta(k, g, false))) {
            r.general = g;
            break;
        }
    return r;
}

Claves TrasRespuesta(const Claves& k, General g, bool si) {
    Claves r = k;
    if (si) return r;
    // Ambas passes both tests. For machine M1 and product P1, Maquina gives *** and P1, Producto
    // gives M1 and ***, and Ambas gives *** twice.
    if (g == General::Maquina || g == General::Ambas) r.maquina = kCualquiera;
    if (g == General::Producto || g == General::Ambas) r.producto = kCualquiera;
    return r;
}

void CreaFila(ado::Connection& cnx, const Claves& k) {
    // Does not look for the row first, so it is meant for keys where Resuelve found none. Columns
    // left out, such as CXPLSUPN, get what the table gives them; when that is null, LeeAjustes
    // leaves their boxes alone.
    cnx.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPLSUPE, CXPLMEDE, CXPLINFE, "
                "CXPLSUPC, CXPLINFC, CXPETAPA, CXPCPMIN, CXPTSUBG, CXPDECIM, CXPCRITI, CXPCOSTO, CXPCAPTU, CXPNMUES, "
                "CXPPUERT, CXPANCHO, CXPCOORX, CXPCOORY, CXPDISPO) "
                "VALUES (?, ?, ?, 'V', 'B', 1, 0, -1, 999999, -999999, 'H', -1, 1, 2, '3', 1, 'M', 3, '1', 1, 10, 10, 0)",
                P(k));
}

std::optional<Limites> LimitesRecientes(ado::Connection& cnx, const Claves& k) {
    ado::Recordset rs;
    rs.Open(QString("SELECT ESPLSUPE, ESPLMEDE, ESPLINFE, ESPLSUPN, ESPLMEDN, ESPLINFN FROM ESP") + kDondeEsp +
                OrdenHistoriaReciente(cnx),
            cnx, P(k));
    if (rs.Eof()) return std::nullopt;
    Limites l{};
    // The select list follows the order of Limites, so column i is limit i. A null column becomes
    // 0.
    for (int i = 0; i < 6; ++i) l[size_t(i)] = rs.Value(i).toDouble();
    return l;
}

QString TextoNumero(double v) {
    QLocale l = LocaleSistema();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

Limites LimitesDe(Ajustes& a) {
    Limites l{};
    const auto cajas = a.CajasLimite();
    for (size_t i = 0; i < 6; ++i) l[i] = ValNum(*cajas[i]);
    return l;
}

bool LeeAjustes(ado::Connection& cnx, const Claves& k, Ajustes& a) {
    ado::Recordset rs;
    rs.Open(QString("SELECT * FROM CXP") + kDondeCxp, cnx, P(k));
    if (rs.Eof()) return false;
    // Gives nothing for a null column, which is how the tests below leave the value already in
    // `a`.
    auto v = [&](const char* c) -> std::optional<QVariant> {
        const QVariant x = rs.Value(QString::fromLatin1(c));
        if (x.isNull()) return std::nullopt;
        return x;
    };
    // The place in VADL is the list place: D gives 2. An unknown letter gives -1, which is raised
    // to 0.
    if (auto x = v("CXPANALI")) a.analisis = std::max<int>(0, int(QString("VADL").indexOf(Texto(*x).trimmed().left(1))));
    if (auto x = v("CXPLIMIT")) {
        const QString l = Texto(*x).trimmed();
        a.lsup = l == "B" || l == "S";
        a.linf = l == "B" || l == "I";
    }
    const std::pair<const char*, QString*> numeros[] = {
        {"CXPLSUPE", &a.lSupE}, {"CXPLMEDE", &a.lMedE}, {"CXPLINFE", &a.lInfE}, {"CXPLSUPN", &a.lSupN},
        {"CXPMEDIA", &a.media}, {"CXPLINFN", &a.lInfN}, {"CXPLSUPC", &a.lSupC}, {"CXPLINFC", &a.lInfC},
        {"CXPCPMIN", &a.cpMin}, {"CXPTSUBG", &a.tSubG}, {"CXPDECIM", &a.decim},  {"CXPCOSTO", &a.costo},
        {"CXPNMUES", &a.muestras}};
    for (const auto& [c, caja] : numeros)
        if (auto x = v(c)) *caja = Numero(*x);
    if (auto x = v("CXPETAPA")) a.etapa = Texto(*x).trimmed() == "C" ? 1 : 0;
    // The list runs opposite to the stored code: 3 is place 0, 2 is place 1 and 1 is place 2.
    // Acepta reverses this by indexing "321".
    if (auto x = v("CXPCRITI")) {
        const QString c = Texto(*x).trimmed();
        a.criti = c == "2" ? 1 : c == "1" ? 2 : 0;
    }
    const char* textos[] = {"CXPINFOP", "CXPAVI01", "CXPAVI02", "CXPAVI03"};
    for (size_t i = 0; i < 4; ++i)
        if (auto x = v(textos[i])) a.info[i] = Texto(*x).trimmed();
    if (auto x = v("CXPCAPTU")) {
        const QString c = Texto(*x).trimmed();
        a.captura = c == "A" ? 1 : c == "C" ? 2 : 0;
    }
    if (auto x = v("CXPCATAL")) a.catal = Texto(*x).trimmed();
    // Going to the list place and back normalizes the code: 1 becomes D and an unknown code
    // becomes R.
    if (auto x = v("CXPEQOP4")) a.mover = CodigoMover(IndiceMover(Texto(*x).trimmed()));
    if (auto x = v("CXPEQOP3")) a.replica = CodigoReplica(IndiceReplica(Texto(*x).trimmed()));
    if (auto x = v("CXPEQUIP")) a.conexion = Texto(*x).trimmed();
    if (auto x = v("CXPPUERT")) a.puerto = QString::number(Entero(Texto(*x)));
    if (auto x = v("CXPCANAL")) a.canal = Texto(*x).trimmed();
    if (auto x = v("CXPEQOP2")) a.busca = Texto(*x).trimmed() == "1";
    if (auto x = v("CXPFORMU")) a.formula = Texto(*x).trimmed();
    rs.Close();

    // Has to run after the CXP columns are read, because the newest history row replaces the six
    // limits taken from them.
    if (const auto l = LimitesRecientes(cnx, k)) {
        const auto cajas = a.CajasLimite();
        for (size_t i = 0; i < 6; ++i) *cajas[i] = TextoNumero((*l)[i]);
    }
    ado::Recordset px;
    px.Open("SELECT PXMSUPV1, PXMSUPV2, PXMSUPV3, PXMSUPV4 FROM PXM WHERE RTRIM(PXMMAQUI) = ? AND RTRIM(PXMPRODU) = ?",
            cnx, {k.maquina.trimmed(), k.producto.trimmed()});
    a.hayPxm = !px.Eof();
    if (a.hayPxm)
        for (int i = 0; i < 4; ++i) a.supervisores[size_t(i)] = px.Value(i).toString().trimmed();
    return true;
}

int IndiceMover(const QString& codigo) {
    if (codigo == "D" || codigo == "1") return 0;
    if (codigo == "U") return 1;
    if (codigo == "T") return 3;
    if (codigo == "N") return 4;
    return 2;
}
QString CodigoMover(int indice) { return indice >= 0 && indice < 5 ? QString(QChar(kMover[indice])) : "R"; }

int IndiceReplica(const QString& codigo) {
    // The length test is needed because indexOf finds substrings: DU would otherwise match at
    // place 1.
    const int i = codigo.size() == 1 ? int(QString(kReplica).indexOf(codigo)) : -1;
    return i < 0 ? 0 : i;
}
QString CodigoReplica(int indice) { return indice >= 0 && indice < 7 ? QString(QChar(kReplica[indice])) : "N"; }

void PreparaAcepta(Ajustes& a) {
    a.ancho = QString::number(Sujeto(a.ancho, 1, 3));
    if (Val(a.tSubG) < 1) a.tSubG = "1";
    a.decim = QString::number(Sujeto(a.decim, 0, 6));
    a.puerto = QString::number(Sujeto(a.puerto, 1, 8));
    // Three pairwise swaps sort three values downwards: 1, 2, 3 becomes 2, 1, 3, then 3, 1, 2,
    // then 3, 2, 1.
    if (a.lsup && a.linf) {
        OrdenaMayorMenor(a.lSupE, a.lMedE);
        OrdenaMayorMenor(a.lSupE, a.lInfE);
        OrdenaMayorMenor(a.lMedE, a.lInfE);
    } else if (a.lsup) {
        // The side without a limit becomes 0 and stays out of the ordering, where it could trade
        // places with a real limit.
        a.lInfE = "0";
        OrdenaMayorMenor(a.lSupE, a.lMedE);
    } else if (a.linf) {
        a.lSupE = "0";
        OrdenaMayorMenor(a.lMedE, a.lInfE);
    } else {
        a.lSupE = a.lMedE = a.lInfE = "0";
    }
    OrdenaMayorMenor(a.lSupN, a.media);
    OrdenaMayorMenor(a.lSupN, a.lInfN);
    OrdenaMayorMenor(a.media, a.lInfN);
    // Widens the control limits until they hold the specification limits: an upper limit of 12
    // raises a control limit of 10 to 12. Needs the ordering above, and a side set to 0 takes part
    // too.
    if (ValNum(a.lSupE) > ValNum(a.lSupC)) a.lSupC = a.lSupE;
    if (ValNum(a.lInfE) < ValNum(a.lInfC)) a.lInfC = a.lInfE;
    // With both limits in use the pair is already in order here. With one, the other side is 0 and
    // the pair can cross: an upper limit of -2 with control limits -1 and 5 leads to -1 and 0,
    // which are swapped.
    OrdenaMayorMenor(a.lSupC, a.lInfC);
}

ResultadoAceptar Acepta(ado::Connection& cnx, const Claves& k, const QString& formato, Ajustes& a,
                        const Limites& recordadas, const QDate& hoy, std::mt19937& azar) {
    ResultadoAceptar r;
    cnx.BeginTrans();
    try {
        ado::Recordset rs;
        rs.Open(QString("SELECT CXPCOORX, CXPCOORY FROM CXP") + kDondeCxp, cnx, P(k));
        const bool existe = !rs.Eof();
        const QVariant coorX = existe ? rs.Value(0) : QVariant(), coorY = existe ? rs.Value(1) : QVariant();
        rs.Close();
        // Drawn even when the row already has coordinates, so the generator moves on in either
        // case.
        const int azarY = ktc::CoordenadaAzar(azar);
        // Inserts just the keys and the coordinates; the UPDATE below fills in the rest, so new
        // and existing rows share one write. For an existing row, COALESCE fills a missing
        // coordinate and keeps the other.
        if (!existe)
            cnx.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPCOORX, CXPCOORY) VALUES (?, ?, ?, 10, ?)",
                        P(k) << azarY);
        else if (coorX.isNull() || coorY.isNull())
            cnx.Execute(QString("UPDATE CXP SET CXPCOORX = COALESCE(CXPCOORX, 10), CXPCOORY = COALESCE(CXPCOORY, ?)") +
                            kDondeCxp,
                        QVariantList{azarY} + P(k));

        const QString limite = a.lsup && a.linf ? "B" : a.lsup ? "S" : a.linf ? "I" : "N";
        const Limites l = LimitesDe(a);
        // The order must match the placeholders of the UPDATE below, which the keys follow. The
        // clamps on analisis and criti keep the index inside the code strings.
        const QVariantList valores = {
            QString(QChar("VADL"[std::clamp(a.analisis, 0, 3)])),
            limite,
            l[0], l[1], l[2], l[3], l[4], l[5],
            ValNum(a.lSupC), ValNum(a.lInfC),
            ValNum(a.cpMin),
            a.etapa == 1 ? "C" : "H",
            a.captura == 1 ? "A" : a.captura == 2 ? "C" : "M",
            Entero(a.muestras),
            OBlanco(a.catal),
            CodigoMover(IndiceMover(a.mover)),
            CodigoReplica(IndiceReplica(a.replica)),
            OBlanco(a.conexion),
            QString::number(Sujeto(a.puerto, 1, 8)),
            OBlanco(a.canal),
            a.busca ? "1" : "0",
            OBlanco(a.formula),
            std::max(1, Entero(a.tSubG)),
            Sujeto(a.decim, 0, 6),
            QString(QChar("321"[std::clamp(a.criti, 0, 2)])),
            ValNum(a.costo),
            a.info[0].trimmed(), a.info[1].trimmed(), a.info[2].trimmed(), a.info[3].trimmed()};
        cnx.Execute(QString("UPDATE CXP SET CXPANALI = ?, CXPLIMIT = ?, CXPLSUPE = ?, CXPLMEDE = ?, CXPLINFE = ?, "
                            "CXPLSUPN = ?, CXPMEDIA = ?, CXPLINFN = ?, CXPLSUPC = ?, CXPLINFC = ?, CXPCPMIN = ?, "
                            "CXPETAPA = ?, CXPCAPTU = ?, CXPNMUES = ?, CXPCATAL = ?, CXPEQOP4 = ?, CXPEQOP3 = ?, "
                            "CXPEQUIP = ?, CXPPUERT = ?, CXPCANAL = ?, CXPEQOP2 = ?, CXPFORMU = ?, CXPTSUBG = ?, "
                            "CXPDECIM = ?, CXPCRITI = ?, CXPCOSTO = ?, CXPINFOP = ?, CXPAVI01 = ?, CXPAVI02 = ?, "
                            "CXPAVI03 = ?") +
                        kDondeCxp,
                    valores + P(k));

        ado::Recordset h;
        h.Open(QString("SELECT ESPFECHA FROM ESP") + kDondeEsp, cnx, P(k));
        const bool sinHistoria = h.Eof();
        h.Close();
        // Without history a row is added even if no limit changed; otherwise a limit must differ
        // from recordadas. The comparison is exact, so a reordering by PreparaAcepta counts as a
        // change.
        if (sinHistoria || l != recordadas) {
            // The columns run from lower to upper while Limites runs from upper to lower, hence
            // the descending indexes. The time is midnight, so rows accepted on one day carry the
            // same ESPFECHA.
            cnx.Execute("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, "
                        "ESPLINFN, ESPLMEDN, ESPLSUPN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        P(k) << QDateTime(hoy, QTime(0, 0)) << l[2] << l[1] << l[0] << l[5] << l[4] << l[3]);
            r.historia = true;
        }

        // CXF is keyed by format and characteristic, so place and width do not depend on the
        // machine or product. A missing row is reported in faltaCxf and does not stop the commit.
        const long long cxf = cnx.Execute("UPDATE CXF SET CXFPOSIC = ?, CXFANCHO = ? WHERE RTRIM(CXFFORMA) = ? AND "
                                          "RTRIM(CXFCARAC) = ?",
                                          {Entero(a.posic), Sujeto(a.ancho, 1, 3), formato.trimmed(),
                                           k.caracteristica.trimmed()});
        r.faltaCxf = cxf == 0;
        QVariantList s;
        for (const QString& x : a.supervisores) s << x.trimmed();
        // Here the product is bound before the machine, the reverse of P. Without a PXM row
        // nothing is updated.
        cnx.Execute("UPDATE PXM SET PXMSUPV1 = ?, PXMSUPV2 = ?, PXMSUPV3 = ?, PXMSUPV4 = ?, PXMMONID = 0 WHERE "
                    "RTRIM(PXMPRODU) = ? AND RTRIM(PXMMAQUI) = ?",
                    s << k.producto.trimmed() << k.maquina.trimmed());
        cnx.CommitTrans();
    } catch (...) {
        // The test avoids a rollback without an open transaction, whose own failure could replace
        // the error being rethrown.
        if (cnx.EnTransaccion()) cnx.RollbackTrans();
        throw;
    }
    return r;
}

void Elimina(ado::Connection& cnx, const Claves& k) {
    cnx.BeginTrans();
    try {
        cnx.Execute(QString("DELETE FROM CXP") + kDondeCxp, P(k));
        cnx.Execute(QString("DELETE FROM ESP") + kDondeEsp, P(k));
        cnx.CommitTrans();
    } catch (...) {
        if (cnx.EnTransaccion()) cnx.RollbackTrans();
        throw;
    }
}

}  // namespace kstr::ktccxp
