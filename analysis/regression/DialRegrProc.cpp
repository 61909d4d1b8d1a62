#include "analysis/regression/DialRegrProc.h"

#include "analysis/histogram/DialHColProc.h"
#include "core/base/Rutinas.h"

#include <QLocale>
#include <cmath>

namespace kstr {

ValoresDialRegr CargaDialRegr(GrafParmRec& g, const EstadoHoja& h) {
    ValoresDialRegr v;
    v.Idioma = g.IdiomaGraf - 1;
    const int n = h.NumColumnas();
    if (g.ColY < 1) g.ColY = 1;
    if (g.ColY > n) g.ColY = int16_t(n);
    for (int i = 1; i <= n; ++i) {
        const QString a = h.Columnas[size_t(i)].Anali.trimmed();
        if (a == "V" || a == "A") v.Caracs << h.Columnas[size_t(i)].Clave.trimmed();
    }
    if (g.ColY >= 1 && g.ColY <= n) v.Carac = int(v.Caracs.indexOf(h.Columnas[size_t(g.ColY)].Clave.trimmed()));
    v.Lag = QString::number(g.RetrasoX);
    return v;
}

std::optional<int16_t> LagDeTexto(const QString& texto) {
    if (!EsNumero(texto)) return std::nullopt;
    const double x = std::round(QLocale::c().toDouble(texto.trimmed()));
    if (x < 0) return int16_t(0);
    return int16_t(std::min(x, 9999.0));
}

void AplicaDialRegr(const ValoresDialRegr& v, int16_t lag, GrafParmRec& g, const EstadoHoja& h, int idiomaInterfaz) {
    g.IdiomaGraf = int16_t(v.Idioma + 1 >= 1 && v.Idioma + 1 <= 7 ? v.Idioma + 1 : idiomaInterfaz);
    if (v.Carac >= 0 && v.Carac < int(v.Caracs.size()))
        for (int i = 1; i <= h.NumColumnas(); ++i)
            if (h.Columnas[size_t(i)].Clave.trimmed() == v.Caracs[v.Carac]) {
                g.ColY = int16_t(i);
                break;
            }
    g.RetrasoX = lag;
}

}  // namespace kstr
