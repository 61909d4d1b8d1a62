#include "analysis/capability/DialHabiProc.h"

#include <QRegularExpression>
#include <limits>

namespace kstr {

namespace {
// A window without date shows 1 January 1900: the period is off.
QDate Dia(const QDateTime& d) { return d.isValid() ? d.date() : QDate(1900, 1, 1); }
}  // namespace

ValoresDialHabi CargaDialHabi(const GrafParmRec& g, const SeleDataRec& s) {
    ValoresDialHabi v;
    v.Inicio = {QDate(), Dia(s.FechaIni), Dia(s.FechaIni2), Dia(s.FechaIni3)};
    v.Fin = {QDate(), Dia(s.FechaFin), Dia(s.FechaFin2), Dia(s.FechaFin3)};
    v.Minimo = QString::number(g.MinimoHab);
    v.Fuera = g.HabFuera != 0;
    v.Idioma = g.IdiomaGraf - 1;
    return v;
}

std::optional<int> MinimoDialHabi(const QString& texto) {
    static const QRegularExpression entero("^[0-9]{1,6}$");
    const QString t = texto.trimmed();
    if (!entero.match(t).hasMatch()) return std::nullopt;
    const int n = t.toInt();
    if (n > std::numeric_limits<int16_t>::max()) return std::nullopt;
    return n;
}

namespace {
void Fecha(QDateTime& d, const QDate& nueva, const QTime& hora) {
    if (nueva.isValid() && nueva != d.date()) d = QDateTime(nueva, hora);
}
}  // namespace

void AplicaDialHabi(const ValoresDialHabi& v, int minimo, GrafParmRec& g, SeleDataRec& s, int idiomaInterfaz) {
    const QTime ini(0, 0), fin(23, 59, 59);
    Fecha(s.FechaIni, v.Inicio[1], ini);
    Fecha(s.FechaIni2, v.Inicio[2], ini);
    Fecha(s.FechaIni3, v.Inicio[3], ini);
    Fecha(s.FechaFin, v.Fin[1], fin);
    Fecha(s.FechaFin2, v.Fin[2], fin);
    Fecha(s.FechaFin3, v.Fin[3], fin);
    g.MinimoHab = int16_t(minimo);
    g.HabFuera = v.Fuera ? 1 : 0;
    const int idioma = v.Idioma + 1;
    g.IdiomaGraf = int16_t(idioma >= 1 && idioma <= 7 ? idioma : idiomaInterfaz);
}

QString TextoAlcance(const TablaIdioma& l, int item, int cuenta) {
    return l.T(item, 36) + " (" + QString::number(cuenta) + ")";
}

}  // namespace kstr
