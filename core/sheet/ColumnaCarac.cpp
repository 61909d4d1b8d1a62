#include "core/sheet/ColumnaCarac.h"

#include "core/stats/FactoresCarta.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/Instrumento.h"
#include "core/base/Reloj.h"
#include "core/base/Rutinas.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Recordset.h"

#include <QRandomGenerator>
#include <cmath>
#include <limits>

namespace kstr {

namespace {

// Catalog values by column name. Each answers false, leaving `v` alone, for a null or a
// value of the wrong kind; a missing column throws (a failure of the load).
bool Texto(ado::Recordset& rs, const char* campo, QString& v) {
    const QVariant& x = rs.Value(QString::fromLatin1(campo));
    if (!x.isValid() || x.isNull()) return false;
    v = x.toString();
    return true;
}

bool Doble(ado::Recordset& rs, const char* campo, double& v) {
    const QVariant& x = rs.Value(QString::fromLatin1(campo));
    if (!x.isValid() || x.isNull()) return false;
    bool ok = false;
    const double d = x.typeId() == QMetaType::QString ? QLocale::c().toDouble(x.toString().trimmed(), &ok) : x.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return false;
    v = d;
    return true;
}

template <class E>
bool Entero(ado::Recordset& rs, const char* campo, E& v) {
    double d = 0;
    if (!Doble(rs, campo, d)) return false;
    d = std::round(d);
    if (d < double(std::numeric_limits<E>::min()) || d > double(std::numeric_limits<E>::max())) return false;
    v = E(d);
    return true;
}

// Whole part of the number a text holds (leading number, "." or the system's separator).
template <class E>
bool EnteroDeTexto(ado::Recordset& rs, const char* campo, E& v) {
    QString t;
    if (!Texto(rs, campo, t)) return false;
    const double d = std::floor(ValNum(t));
    if (d < double(std::numeric_limits<E>::min()) || d > double(std::numeric_limits<E>::max())) return false;
    v = E(d);
    return true;
}

}  // namespace

QString FmtDatoDe(int decim) {
    if (decim < 1) return "######0";
    return QString("####0.000000").mid(decim - 1, 7);
}

QString FmtEstadDe(int decim) {
    if (decim < 1) return "######0.0";
    return QString("#####0.0000000").mid(decim - 1, 9);
}

QString TeclaFinalDe(const QString& codigo) {
    if (codigo == "D" || codigo == "1") return "DOWN";
    if (codigo == "U") return "UP";
    if (codigo == "T") return "TAB";
    if (codigo == "N") return "NO";
    return "RIGHT";
}

QString ReplicaDe(const QString& codigo) {
    if (codigo == "D") return "DOWN";
    if (codigo == "U") return "UP";
    if (codigo == "R") return "RIGHT";
    if (codigo == "L") return "LEFT";
    if (codigo == "E") return "ENTER";
    if (codigo == "T") return "TAB";
    return "NO";
}

QString RutaDocumento(const QString& texto, const VisoresRec& visores, const QString& dirPrograma) {
    const qsizetype punto = texto.lastIndexOf('.');
    if (punto < 0) return texto;
    const QString ext = texto.mid(punto);
    for (qsizetype i = 0; i < visores.Extension.size(); ++i) {
        if (visores.Extension[i].trimmed().compare(ext, Qt::CaseInsensitive) != 0) continue;
        const QString carpeta = i < visores.Carpeta.size() ? visores.Carpeta[i].trimmed() : QString();
        if (!carpeta.isEmpty()) return Slash(carpeta) + texto;
    }
    return Slash(dirPrograma) + texto;
}

void LimitesRango(ColCarac& c) {
    const int n = std::max<int>(1, c.TSubG);
    const double sigma = (c.LimSupN - c.LimInfN) * std::sqrt(double(n)) / 6.0;
    const double r = Stat_d2f(n) * sigma;
    c.LimSupR = Stat_dd4(n) * r;
    c.LimInfR = std::max(0.0, Stat_dd3(n) * r);
}

void AnchoDeClase(ColCarac& c, const QVariant& cxfAncho) {
    int clase = 1;
    if (cxfAncho.isValid() && !cxfAncho.isNull()) {
        bool ok = false;
        const double d = cxfAncho.toDouble(&ok);
        clase = ok && d == std::floor(d) ? int(d) : 0;
    }
    static const int largos[] = {0, 9, 14, 30};
    if (clase >= 1 && clase <= 3) c.Ancho = int16_t(clase), c.Largo = int16_t(largos[clase]);
    else c.Ancho = 0, c.Largo = 0;
}

void CaracDefecto(ColCarac& c) {
    c.Origen.clear();
    c.Anali = "V";
    c.ClaveAnali = c.Clave + "." + c.Anali;
    c.Criti = 1;
    c.TSubG = 1;
    c.LimSupN = 1, c.LimMedN = 0.5, c.LimInfN = 0;
    LimitesRango(c);
    c.LimSupE = 1, c.LimMedE = 0.5, c.LimInfE = 0;
    c.Limit = "B";
    c.LimSupC = 9999999, c.LimInfC = -9999999;
    c.Etapa = "H";
    c.NMues = 1;
    c.Costo = 1;
    c.Decim = 3;
    c.FmtDato = FmtDatoDe(3);
    c.FmtEstad = FmtEstadDe(3);
    c.Captura = "M";
    c.Catal.clear();
    c.Equipo = QString(5, ' ');
    c.Puerto = 0;
    c.Canal = QString(3, ' ');
    c.Multicanal = false;
    c.TeclaFinal = "RIGHT";
    c.Formu.clear();
    c.Avi01 = c.Avi02 = c.Avi03 = c.InfOp = QString(12, ' ');
    c.CoorX = 10;
    c.CoorY = float(10 + QRandomGenerator::global()->bounded(80));
}

void frmInicializa(EstadoHoja& h, int col, ado::Recordset& rs, const EntornoHoja& e) {
    ColCarac& c = h.Columnas.at(size_t(col));
    try {
        const QDateTime ahora = e.Hora().Ahora();
        QString t;
        c.Origen = "MP";
        if (Texto(rs, "CXPMAQUI", t) && t.trimmed() == "***") c.Origen[0] = '*';
        if (Texto(rs, "CXPPRODU", t) && t.trimmed() == "***") c.Origen[1] = '*';

        if (Texto(rs, "CXPANALI", t)) c.Anali = AjustaAncho(t.toUpper(), 1);
        c.ClaveAnali = c.Clave + "." + c.Anali;
        if (EnteroDeTexto(rs, "CXPCRITI", c.Criti) && c.Criti < 1) c.Criti = 1;
        if (Entero(rs, "CXPTSUBG", c.TSubG) && c.TSubG < 1) c.TSubG = 1;

        c.LimInfN = LInfN(h.TablaSpecs, col, ahora);
        c.LimMedN = LMedN(h.TablaSpecs, col, ahora);
        c.LimSupN = LSupN(h.TablaSpecs, col, ahora);
        OrdenaDesc(c.LimSupN, c.LimMedN);
        OrdenaDesc(c.LimSupN, c.LimInfN);
        OrdenaDesc(c.LimMedN, c.LimInfN);
        LimitesRango(c);

        c.LimInfE = LInfE(h.TablaSpecs, col, ahora);
        c.LimMedE = LMedE(h.TablaSpecs, col, ahora);
        c.LimSupE = LSupE(h.TablaSpecs, col, ahora);
        if (Texto(rs, "CXPLIMIT", t)) c.Limit = AjustaAncho(t, 1);
        if (c.Limit == "B") {
            OrdenaDesc(c.LimSupE, c.LimMedE);
            OrdenaDesc(c.LimSupE, c.LimInfE);
            OrdenaDesc(c.LimMedE, c.LimInfE);
        } else if (c.Limit == "S") {
            OrdenaDesc(c.LimSupE, c.LimMedE);
        } else if (c.Limit == "I") {
            OrdenaDesc(c.LimMedE, c.LimInfE);
        }

        Doble(rs, "CXPLSUPC", c.LimSupC);
        Doble(rs, "CXPLINFC", c.LimInfC);
        OrdenaDesc(c.LimSupC, c.LimInfC);

        t.clear();
        Texto(rs, "CXPETAPA", t);
        c.Etapa = t == "C" ? "C" : "H";

        Doble(rs, "CXPCPMIN", c.CpMin);
        if (Entero(rs, "CXPNMUES", c.NMues) && c.NMues < 1) c.NMues = 1;
        Doble(rs, "CXPCOSTO", c.Costo);

        Entero(rs, "CXPDECIM", c.Decim);
        c.FmtDato = FmtDatoDe(c.Decim);
        c.FmtEstad = FmtEstadDe(c.Decim);

        if (Texto(rs, "CXPCAPTU", t)) c.Captura = AjustaAncho(t, 1);
        Texto(rs, "CXPCATAL", c.Catal);
        Texto(rs, "CXPEQUIP", c.Equipo);
        EnteroDeTexto(rs, "CXPPUERT", c.Puerto);
        if (Texto(rs, "CXPCANAL", t)) c.Canal = AjustaAncho(t, 3);

        if (c.Captura == "A") InitComParameters(h, c.Equipo, col, e);

        // A key code the catalog leaves empty takes the "any other value" branch.
        QString op2, op3, op4;
        Texto(rs, "CXPEQOP2", op2);
        Texto(rs, "CXPEQOP3", op3);
        Texto(rs, "CXPEQOP4", op4);
        c.Multicanal = op2 == "1";
        c.TeclaFinal = TeclaFinalDe(op4);
        c.Replica = ReplicaDe(op3);

        t.clear();
        Texto(rs, "CXPFORMU", t);
        c.Formu = t.trimmed();
        if (c.Formu.startsWith('=')) c.Formu.remove(0, 1);

        const VisoresRec sinVisores;
        const VisoresRec& v = e.Visores ? *e.Visores : sinVisores;
        const std::pair<const char*, QString*> textos[] = {
            {"CXPAVI01", &c.Avi01}, {"CXPAVI02", &c.Avi02}, {"CXPAVI03", &c.Avi03}, {"CXPINFOP", &c.InfOp}};
        for (const auto& [campo, destino] : textos)
            if (Texto(rs, campo, t)) *destino = RutaDocumento(t.trimmed(), v, e.DirPrograma);

        double d = 0;
        if (Doble(rs, "CXPCOORX", d)) c.CoorX = float(d);
        if (Doble(rs, "CXPCOORY", d)) c.CoorY = float(d);
    } catch (const std::exception& x) {
        e.ui->Mensaje(TextoError("Module1. frmInicializa.", x), mb::Critical);
    }
}

void CargaCarac(EstadoHoja& h, int col, const QString& producto, const QString& maquina, const EntornoHoja& e) {
    if (col < 0 || col >= int(h.Columnas.size())) {
        const ErrorVB x(err::SubindiceFueraDeRango, "Subscript out of range", "kstr");
        e.ui->Mensaje(TextoError("Module1. frmInicializa.", x), mb::Critical);
        throw x;
    }
    ColCarac& c = h.Columnas[size_t(col)];
    const QString p = producto.trimmed(), m = maquina.trimmed();
    const std::pair<QString, QString> intentos[] = {{p, m}, {p, "***"}, {"***", m}, {"***", "***"}};
    for (const auto& [prod, maq] : intentos) {
        ado::Recordset rs;
        rs.Open("SELECT * FROM CXP WHERE CXPPRODU=? AND CXPMAQUI=? AND CXPCARAC=?", *e.CnxConf, {prod, maq, c.Clave});
        if (!rs.Eof()) {
            frmInicializa(h, col, rs, e);
            return;
        }
    }
    CaracDefecto(c);
}

void CargaCaracDeUnaVez(EstadoHoja& h, const QString& producto, const QString& maquina, const EntornoHoja& e) {
    for (int desde = 1; desde <= h.NumColumnas(); desde += kColumnasPorConsulta) {
        const int hasta = std::min(h.NumColumnas(), desde + kColumnasPorConsulta - 1);
        // The row of the first fallback that has one, by its place in the record set.
        std::vector<std::pair<int, long>> fila(size_t(hasta + 1), {4, 0});
        ado::Recordset rs;
        FilasCatalogo(*e.CnxConf, "CXP", h, desde, hasta, maquina, producto, QString(), rs, [&](int col, int rango) {
            if (rango < fila[size_t(col)].first) fila[size_t(col)] = {rango, rs.AbsolutePosition()};
        });
        for (int i = desde; i <= hasta; ++i) {
            if (fila[size_t(i)].first > 3) {
                CaracDefecto(h.Columnas[size_t(i)]);
                continue;
            }
            rs.SetAbsolutePosition(fila[size_t(i)].second);
            frmInicializa(h, i, rs, e);
        }
    }
}

}  // namespace kstr
