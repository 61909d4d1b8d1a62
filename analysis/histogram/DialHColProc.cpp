#include "analysis/histogram/DialHColProc.h"

#include "charts/DialGVarProc.h"
#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "core/settings/Configuracion.h"

#include <QLocale>
#include <cmath>

namespace kstr {

GruposDialHCol GruposDe(const QString& tipGra) {
    const QString t = tipGra.trimmed().toUpper();
    GruposDialHCol k;
    if (t == "HUNI" || t == "HBIL") return k;
    if (t == "HNOR" || t == "HCON") return k.Distribucion = false, k;
    if (t == "HCOL") return k.STam = false, k.Escala = false, k;
    if (t == "WBCOL") return k.STam = false, k.Escala = false, k.Distribucion = false, k;
    if (t == "HEST") return k.Estratos = true, k;
    if (t == "WBEST") return k.Distribucion = false, k.Estratos = true, k;
    k.Conocido = false;   // the dialog shows every group, the strata stay as stored
    return k;
}

ValoresDialHCol CargaDialHCol(GrafParmRec& g, const ColCarac& c, const std::vector<ColCarac>& columnas,
                              const GruposDialHCol& k) {
    ValoresDialHCol v;
    v.Idioma = g.IdiomaGraf - 1;
    v.STam = QString::number(std::max<int>(1, c.TSubG));
    v.Inte = QString::number(g.Intervalos);
    v.Sigm = FormatoVB(g.Sigmas, QString());
    const QString base = g.IndiceHab.trimmed().toUpper();
    v.CapaPp = base == "PP" || base == "1/PP";
    v.CapaInve = base == "1/CP" || base == "1/PP";
    v.DistPea = g.DistNormal.trimmed() == "N";
    v.Escalaman = g.EscalaAuto.trimmed() != "S";
    v.EscalaManInf = FormatoVB(g.EscalaInf, "######0.0######");
    v.EscalaManSup = FormatoVB(g.EscalaSup, "######0.0######");
    if (k.Estratos) {
        v.Caracs << "FECHA" << "TURNO" << "OPERADOR";
        for (size_t i = 1; i < columnas.size(); ++i) v.Caracs << columnas[i].Clave.trimmed();
        v.Carac = int(v.Caracs.indexOf(g.ColEstrato));
        if (v.Carac < 0) {
            v.Carac = 0;
            g.ColEstrato = v.Caracs.front();
        }
        v.NivAgr = QString("%1-%2").arg(g.NivelAgrupaIni).arg(g.NivelAgrupaFin);
    }
    return v;
}

bool EsNumero(const QString& texto) {
    bool ok = false;
    const double v = QLocale::c().toDouble(texto.trimmed(), &ok);
    return ok && std::isfinite(v);
}

RechazoDialHCol RevisaDialHCol(const ValoresDialHCol& v, const GruposDialHCol& k) {
    if (!EsNumero(v.Sigm) || !(ValNum(v.Sigm) > 0)) return RechazoDialHCol::Sigma;
    if (k.Escala && v.Escalaman) {
        if (!EsNumero(v.EscalaManInf)) return RechazoDialHCol::EscalaInf;
        if (!EsNumero(v.EscalaManSup)) return RechazoDialHCol::EscalaSup;
    }
    return RechazoDialHCol::Ninguno;
}

void AplicaDialHCol(ValoresDialHCol& v, const GruposDialHCol& k, GrafParmRec& g, ColCarac& c, int idiomaInterfaz) {
    const int16_t tam = int16_t(EnteroDeTexto(v.STam, 1, INT16_MAX));
    v.STam = QString::number(tam);
    if (tam != c.TSubG) c.TSubG = tam;
    g.Intervalos = int16_t(EnteroDeTexto(v.Inte, 3, 99));
    g.Sigmas = ValNum(v.Sigm);
    if (v.Escalaman) {
        g.EscalaAuto = "N";
        g.EscalaInf = ValNum(v.EscalaManInf);
        g.EscalaSup = ValNum(v.EscalaManSup);
        if (!(g.EscalaSup > g.EscalaInf)) g.EscalaSup = g.EscalaInf + 1;
    } else {
        g.EscalaAuto = "S";
    }
    g.IdiomaGraf = int16_t(v.Idioma + 1 >= 1 && v.Idioma + 1 <= 7 ? v.Idioma + 1 : idiomaInterfaz);
    g.IndiceHab = v.CapaPp ? (v.CapaInve ? "1/PP" : "PP") : (v.CapaInve ? "1/CP" : "CP");
    g.DistNormal = v.DistPea ? "N" : "S";
    if (k.Estratos) {
        if (v.Carac >= 0 && v.Carac < int(v.Caracs.size())) g.ColEstrato = v.Caracs[v.Carac];
        NivelAgrupa(v.NivAgr, g.NivelAgrupaIni, g.NivelAgrupaFin);
    }
}

}  // namespace kstr
