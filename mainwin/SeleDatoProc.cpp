#include "mainwin/SeleDatoProc.h"

#include "core/base/Rutinas.h"
#include "core/sheet/RangoAnalisis.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kstr {

namespace {

// Whole leading number of a box; text gives 0.
int32_t Entero(const QString& t) {
    const double v = ValNum(t.trimmed());
    if (!std::isfinite(v)) return 0;
    return int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

int Indice(int i, int bajo, int alto, int defecto) { return i < bajo || i > alto ? defecto : i; }

}  // namespace

FormaSeleDato FormaDe(const SeleDataRec& s, const GrafParmRec& g, const EstadoHoja& h) {
    const SeleDataRec d;
    FormaSeleDato f;
    f.ModoIni = Indice(s.ModoIni, 0, 6, d.ModoIni);
    f.ModoFin = Indice(s.ModoFin, 0, 6, d.ModoFin);
    f.NumIni = QString::number(s.NumIni);
    f.NumFin = QString::number(s.NumFin);
    f.FechaIni = s.FechaIni;
    f.FechaFin = s.FechaFin;
    f.Ventana2 = s.Ventana2;
    f.FechaIni2 = s.FechaIni2;
    f.FechaFin2 = s.FechaFin2;
    f.SgAtras = QString::number(s.SubgruposAtras);
    f.SgAdelante = QString::number(s.SubgruposAdelante);
    f.DespIni = Indice(s.PeriodoIniDesp, 0, 99, d.PeriodoIniDesp);
    f.DespFin = Indice(s.PeriodoFinDesp, 0, 99, d.PeriodoFinDesp);
    f.UnidadIni = Indice(s.PeriodoIniUnidad, 0, 5, d.PeriodoIniUnidad);
    f.UnidadFin = Indice(s.PeriodoFinUnidad, 0, 5, d.PeriodoFinUnidad);
    f.Filtro = s.Filtro.trimmed();
    f.Columnas = s.Columnas.trimmed();
    const QString lista = NombresColumnas(s.Columnas, h);
    for (int k = 1; k <= h.NumColumnas(); ++k)
        f.Lista.push_back(lista.contains("?" + h.Columnas[size_t(k)].Clave + " "));
    for (size_t i = 1; i <= 3; ++i) f.Nivel[i] = g.NivelCritico[i] != 0;
    return f;
}

QStringList AplicaSeleDato(const FormaSeleDato& f, bool segundaFecha, const EstadoHoja& h, SeleDataRec& s,
                           GrafParmRec& g) {
    int32_t ini = Entero(f.NumIni), fin = Entero(f.NumFin);
    if (ini < 1) ini = 1;
    if (fin < ini) fin = ini;
    s.NumIni = ini;
    s.NumFin = fin;
    s.FechaIni = f.FechaIni;
    s.FechaFin = f.FechaFin;
    if (segundaFecha) {
        s.Ventana2 = f.Ventana2;
        if (f.Ventana2) {
            s.FechaIni2 = f.FechaIni2;
            s.FechaFin2 = f.FechaFin2;
        }
    }
    s.ModoIni = int16_t(f.ModoIni);
    s.ModoFin = int16_t(f.ModoFin);
    s.SubgruposAtras = std::max<int32_t>(2, Entero(f.SgAtras));
    s.SubgruposAdelante = std::max<int32_t>(2, Entero(f.SgAdelante));
    s.PeriodoIniDesp = int16_t(f.DespIni);
    s.PeriodoIniUnidad = int16_t(f.UnidadIni);
    s.PeriodoFinDesp = int16_t(f.DespFin);
    s.PeriodoFinUnidad = int16_t(f.UnidadFin);
    s.Filtro = TraduceFiltro(f.Filtro, h);
    for (size_t i = 1; i <= 3; ++i) g.NivelCritico[i] = f.Nivel[i] ? 1 : 0;
    s.Columnas = f.DecideLista ? SeleccionTexto(f.Lista) : f.Columnas.trimmed();
    return RevisaSeleData(s);
}

QString TraduceFiltro(const QString& filtro, const EstadoHoja& h) {
    QString r = filtro.trimmed();
    const std::pair<const char*, const char*> palabras[] = {
        {"DATETIME", "FECHA"}, {"SHIFT", "TURNO"}, {"OPERATOR", "OPERADOR"}, {"LOG", "BITACORA"}};
    for (auto [palabra, columna] : palabras) {
        bool esClave = false;
        for (int k = 1; k <= h.NumColumnas(); ++k)
            esClave = esClave || h.Columnas[size_t(k)].Clave.trimmed().compare(palabra, Qt::CaseInsensitive) == 0;
        if (!esClave) r.replace("[" + QString::fromLatin1(palabra) + "]", QString::fromLatin1(columna), Qt::CaseInsensitive);
    }
    return r;
}

std::vector<bool> ListaPorNivel(std::vector<bool> lista, const EstadoHoja& h, const std::array<bool, 4>& nivel) {
    lista.resize(size_t(h.NumColumnas()), false);
    for (int k = 1; k <= h.NumColumnas(); ++k) {
        const int c = h.Columnas[size_t(k)].Criti;
        if (c >= 1 && c <= 3) lista[size_t(k - 1)] = nivel[size_t(c)];
    }
    return lista;
}

}  // namespace kstr

namespace kstr {

std::optional<QDateTime> FechaTecleada(const QString& texto) {
    static const QRegularExpression patron(
        QStringLiteral(R"(^(\d{1,2})[-/](\d{1,2})[-/](\d{4})(?:\s+(\d{1,2})(?::(\d{1,2})(?::(\d{1,2}))?)?)?$)"));
    const QRegularExpressionMatch m = patron.match(texto.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    auto n = [&m](int i) { return m.captured(i).isEmpty() ? 0 : m.captured(i).toInt(); };
    const QDate d(n(3), n(2), n(1));
    const QTime t(n(4), n(5), n(6));
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    return QDateTime(d, t);
}

}  // namespace kstr
