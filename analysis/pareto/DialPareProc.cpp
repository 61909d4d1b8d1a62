#include "analysis/pareto/DialPareProc.h"

#include "core/settings/Configuracion.h"

namespace kstr {

ValoresDialPare CargaDialPare(GrafParmRec& g, const EstadoHoja& h, int numero) {
    ValoresDialPare v;
    v.Libre = numero != 26;
    v.Idioma = g.IdiomaGraf - 1;
    v.Totales = v.Libre || g.AcumPareto.trimmed() == "T";
    v.Defectos = g.ParetoDefectos;
    v.Costos = g.ParetoCosto;
    if (v.Libre) {
        v.Claves << "FECHA" << "TURNO" << "OPERADOR" << "BITACORA";
        for (int i = 1; i <= h.NumColumnas(); ++i) v.Claves << h.Columnas[size_t(i)].Clave.trimmed();
        v.Clave = int(v.Claves.indexOf(g.ParetoClave.trimmed()));
        if (v.Clave < 0) {
            v.Clave = 0;
            g.ParetoClave = v.Claves.front();
        }
        v.NivAgru = QString("%1-%2").arg(g.NivelAgrupaIni).arg(g.NivelAgrupaFin);
    }
    return v;
}

void AplicaDialPare(const ValoresDialPare& v, GrafParmRec& g, int idiomaInterfaz) {
    g.IdiomaGraf = int16_t(v.Idioma + 1 >= 1 && v.Idioma + 1 <= 7 ? v.Idioma + 1 : idiomaInterfaz);
    // The Pareto by lists shows "Totales" fixed: it leaves the counting mode of chart 26 alone.
    if (!v.Libre) g.AcumPareto = v.Totales ? "T" : "R";
    g.ParetoDefectos = v.Defectos || !v.Costos;
    g.ParetoCosto = v.Costos;
    if (v.Libre) {
        if (v.Clave >= 0 && v.Clave < int(v.Claves.size())) g.ParetoClave = v.Claves[v.Clave];
        NivelAgrupa(v.NivAgru, g.NivelAgrupaIni, g.NivelAgrupaFin);
    }
}

}  // namespace kstr
