#include "converter/legacy/DerechosLegado.h"

#include "converter/legacy/Kvert11a12.h"

namespace kstr {

namespace {

QChar En(const QString& t, int k) { return k >= 1 && k <= t.size() ? t[k - 1] : QChar('0'); }

// The old text padded on the right with "0" and cut to `n` characters.
QString Ajusta(const QString& t, int n) { return t.left(n).leftJustified(n, '0'); }

}  // namespace

DerechosNuevos DerechosDeVersion(double version, const QString& grafi, const QString& poder) {
    DerechosNuevos r;
    if (version == 2008) {
        r.soloTwmod = true;
        return r;
    }
    r.reinicia = true;
    if (version == 1.5) {
        // The record-file versions' numbering, with the report rights after sixteen charts.
        r.USUGRAFI = GraficasNuevas(grafi);
        r.USUREPOR = ReportesNuevos(grafi);
        r.USUPODER = poder.left(10) + "1111000000";
        return r;
    }
    QString p = Ajusta(poder, 20);
    p[13] = '1';
    r.USUPODER = p;
    if (version == 2005) return r;
    // 2001, 2002 and 2003: new position -> position in the old text (0: stays "0").
    const bool v2003 = version == 2003;
    static const int mapa[][3] = {{1, 1, 1},   {5, 2, 2},   {6, 0, 3},   {8, 17, 19},  {9, 18, 20},
                                  {10, 12, 14}, {11, 13, 15}, {12, 14, 16}, {13, 15, 17}, {14, 4, 5},
                                  {15, 6, 7},  {19, 16, 18}, {20, 5, 6},  {21, 3, 4},   {22, 9, 10},
                                  {23, 10, 11}, {24, 0, 12},  {25, 7, 8},  {26, 8, 9},   {27, 11, 13}};
    const QString g = Ajusta(grafi, v2003 ? 27 : 25);
    QString nueva(40, '0');
    for (const auto& m : mapa) {
        const int desde = v2003 ? m[2] : m[1];
        if (desde > 0) nueva[m[0] - 1] = En(g, desde);
    }
    r.USUGRAFI = nueva;
    QString rep(20, '0');
    for (int k = 1; k <= 7; ++k) rep[k - 1] = En(g, (v2003 ? 20 : 18) + k);
    r.USUREPOR = rep;
    return r;
}

}  // namespace kstr
