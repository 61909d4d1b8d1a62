#include "charts/DialGVarProc.h"

#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "core/settings/Configuracion.h"

#include <algorithm>
#include <cmath>

namespace kstr {

ControlesDialGVar ControlesDe(const QString& tipGra) {
    const QString t = tipGra.trimmed().toUpper();
    ControlesDialGVar k;
    k.STam = t != "XRCOL";
    k.SbgHor = t == "GROUP";
    k.OpcBit = t != "XRCOL" && t != "XREST";
    k.Atributos = t == "ATC" || t == "ATN" || t == "ATU" || t == "ATP" || t == "MINMAX";
    k.Estratos = t == "XREST";
    return k;
}

QStringList PeriodosAtr(const std::function<QString(int item)>& texto) {
    static const char* letras = "MWDTHI";
    QStringList l;
    for (int i = 0; i < 6; ++i) l << QString(QChar(letras[i])) + " " + texto(30 + i);
    return l;
}

std::optional<double> NumeroEnRango(const QString& texto, double lo, double hi, bool entero) {
    QString t = texto.trimmed();
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < lo || v > hi) return std::nullopt;
    if (entero && v != std::floor(v)) return std::nullopt;
    return v;
}

int32_t EnteroDeTexto(const QString& texto, int32_t lo, int32_t hi) {
    const double v = ValNum(texto);
    if (!std::isfinite(v) || v <= double(lo)) return lo;
    if (v >= double(hi)) return hi;
    return int32_t(std::clamp(RedondeoVB(v), double(lo), double(hi)));
}

ValoresDialGVar CargaDialGVar(GrafParmRec& g, const ColCarac& c, const std::vector<ColCarac>& columnas,
                              const QString& tipGra, const QStringList& periodos) {
    const ControlesDialGVar k = ControlesDe(tipGra);
    ValoresDialGVar v;
    v.Idioma = g.IdiomaGraf - 1;
    if (g.PuntosGrafica < 0) g.PuntosGrafica = 0;
    v.PxGr = QString::number(g.PuntosGrafica);
    v.STam = QString::number(c.TSubG);
    v.SbgHor = g.SubgrupoHorizontal;
    v.LimN = c.Etapa.trimmed() == "C";
    v.LimE = g.LimEspec.endsWith('E');
    v.AjuLimit = g.AjustaLimites;
    const QString tipo = g.Etiqueta.trimmed();
    v.EscTipo = (tipo == "A" || tipo == "R" || tipo == "C") ? tipo : "F";
    v.EscFec = g.PatronFecha.trimmed();
    v.EscCol = QString::number(g.ColEtiqueta);
    v.EscMarca = QString::number(g.MarcarCada);
    v.EscGri = g.MallaVertical != "N";
    v.OpcAla = g.Alarmas != "N";
    v.OpcBit = g.Bitacoras != "N";

    v.Periodos = periodos;
    if (k.Atributos) {
        for (size_t i = 1; i < columnas.size(); ++i) {
            const QString a = columnas[i].Anali.trimmed();
            if (a == "V" || a == "A") v.Caracs << columnas[i].Clave.trimmed();
        }
        v.Carac = int(v.Caracs.indexOf(g.ColTamano.trimmed()));
        if (v.Carac < 0 && !v.Caracs.isEmpty()) {
            v.Carac = 0;
            g.ColTamano = v.Caracs.front();
        }
        const QString letra = g.AgrupaAtr.trimmed().left(1);
        for (int i = 0; i < int(periodos.size()); ++i)
            if (!letra.isEmpty() && periodos[i].startsWith(letra)) v.Periodo = i;
        if (v.Periodo < 0) {
            v.Periodo = std::min<int>(2, int(periodos.size()) - 1);
            g.AgrupaAtr = "D";
        }
    }
    if (k.Estratos) {
        v.Caracs2 << "FECHA" << "TURNO" << "OPERADOR";
        for (size_t i = 1; i < columnas.size(); ++i) v.Caracs2 << columnas[i].Clave.trimmed();
        v.Carac2 = int(v.Caracs2.indexOf(g.ColEstrato.trimmed()));
        if (v.Carac2 < 0) {
            v.Carac2 = 0;
            g.ColEstrato = v.Caracs2.front();
        }
    }
    v.NivAgr = QString("%1-%2").arg(g.NivelAgrupaIni).arg(g.NivelAgrupaFin);
    return v;
}

void AplicaDialGVar(ValoresDialGVar& v, const ControlesDialGVar& k, GrafParmRec& g, ColCarac& c, int idiomaInterfaz) {
    g.PuntosGrafica = EnteroDeTexto(v.PxGr, 0, INT32_MAX);
    c.TSubG = int16_t(EnteroDeTexto(v.STam, 1, INT16_MAX));
    v.STam = QString::number(c.TSubG);
    g.SubgrupoHorizontal = v.SbgHor;
    g.IdiomaGraf = int16_t(v.Idioma + 1 >= 1 && v.Idioma + 1 <= 7 ? v.Idioma + 1 : idiomaInterfaz);
    g.LimEspec = v.LimE ? "E" : "";
    c.Etapa = v.LimN ? "C" : "H";
    g.AjustaLimites = v.AjuLimit;
    g.Etiqueta = v.EscTipo;
    if (v.EscTipo == "C") g.ColEtiqueta = int16_t(EnteroDeTexto(v.EscCol, 0, INT16_MAX));
    if (v.EscTipo == "F") g.PatronFecha = v.EscFec.left(13);
    g.MarcarCada = int16_t(EnteroDeTexto(v.EscMarca, 1, INT16_MAX));
    g.MallaVertical = v.EscGri ? "S" : "N";
    g.Alarmas = v.OpcAla ? "S" : "N";
    g.Bitacoras = v.OpcBit ? "S" : "N";
    if (k.Atributos) {
        if (v.Carac >= 0 && v.Carac < int(v.Caracs.size())) g.ColTamano = v.Caracs[v.Carac];
        const QString texto = v.Periodo >= 0 && v.Periodo < int(v.Periodos.size()) ? v.Periodos[v.Periodo] : QString();
        const QString letra = texto.left(1);
        g.AgrupaAtr = (!letra.isEmpty() && QString("MWDTSHI").contains(letra)) ? letra : "D";
    }
    if (k.Estratos) {
        if (v.Carac2 >= 0 && v.Carac2 < int(v.Caracs2.size())) g.ColEstrato = v.Caracs2[v.Carac2];
        NivelAgrupa(v.NivAgr, g.NivelAgrupaIni, g.NivelAgrupaFin);
    }
}

}  // namespace kstr
