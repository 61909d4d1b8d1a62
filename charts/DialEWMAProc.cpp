#include "charts/DialEWMAProc.h"

#include "charts/DialGVarProc.h"
#include "core/base/Rutinas.h"

#include <algorithm>
#include <cmath>

namespace kstr {

QStringList LambdasEWMA() { return {"0.02", "0.05", "0.10", "0.20", "0.50", "1.00"}; }

ValoresDialEWMA CargaDialEWMA(GrafParmRec& g, const ColCarac& c) {
    ValoresDialEWMA v;
    if (g.PuntosGrafica < 0) g.PuntosGrafica = 0;
    v.PxGr = QString::number(g.PuntosGrafica);
    v.STam = QString::number(c.TSubG);
    v.LimN = c.Etapa.trimmed() == "C";
    v.Lambda = QString::number(g.LambdaEWMA);
    const QString tipo = g.Etiqueta.trimmed();
    v.EscTipo = (tipo == "A" || tipo == "R" || tipo == "C") ? tipo : "F";
    v.EscFec = g.PatronFecha.trimmed();
    v.EscCol = QString::number(g.ColEtiqueta);
    v.EscMarca = QString::number(g.MarcarCada);
    v.EscGri = g.MallaVertical != "N";
    v.OpcAla = g.Alarmas != "N";
    v.OpcBit = g.Bitacoras != "N";
    v.Idioma = g.IdiomaGraf - 1;
    return v;
}

void AplicaDialEWMA(ValoresDialEWMA& v, GrafParmRec& g, ColCarac& c, int idiomaInterfaz) {
    g.PuntosGrafica = EnteroDeTexto(v.PxGr, 0, INT32_MAX);
    c.TSubG = int16_t(EnteroDeTexto(v.STam, 1, INT16_MAX));
    v.STam = QString::number(c.TSubG);
    g.IdiomaGraf = int16_t(v.Idioma + 1 >= 1 && v.Idioma + 1 <= 7 ? v.Idioma + 1 : idiomaInterfaz);
    c.Etapa = v.LimN ? "C" : "H";
    const double lambda = ValNum(v.Lambda);
    g.LambdaEWMA = std::isfinite(lambda) ? std::clamp(lambda, 0.02, 1.0) : 0.02;
    g.Etiqueta = v.EscTipo;
    if (v.EscTipo == "C") g.ColEtiqueta = int16_t(EnteroDeTexto(v.EscCol, 0, INT16_MAX));
    if (v.EscTipo == "F") g.PatronFecha = AjustaAncho(v.EscFec, 13);
    g.MarcarCada = int16_t(EnteroDeTexto(v.EscMarca, 1, INT16_MAX));
    g.MallaVertical = v.EscGri ? "S" : "N";
    g.Alarmas = v.OpcAla ? "S" : "N";
    g.Bitacoras = v.OpcBit ? "S" : "N";
}

}  // namespace kstr
