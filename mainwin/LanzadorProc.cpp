/*
 * Answers the launcher's questions from its arguments and one constant table. EntradaDe guards the
 * range of chart numbers, and both the reuse rule and the monitor list take the instance kind from
 * the entry it returns. The placement of a new window is separate arithmetic on rectangles.
 */
#include "mainwin/LanzadorProc.h"

#include <algorithm>
#include <array>

namespace kstr {

namespace {

using I = Instancias;

// EntradaDe takes entry n from index n - 1, so the rows must stay in number order without gaps:
// chart 15 is at index 14.
constexpr std::array<EntradaGrafica, 29> kTabla{{
    {1, "GrVar", "", I::Nueva},      {2, "GrVarCol", "XRCOL", I::Unica}, {3, "GrVarCol", "XREST", I::Nueva},
    {4, "Gr3D", "", I::Nueva},       {5, "GrVar", "", I::Nueva},         {6, "EWMA", "", I::Nueva},
    {7, "Group", "", I::Nueva},      {8, "MinMax", "", I::Nueva},        {9, "ArcoIris", "", I::Nueva},
    {10, "GrAtr", "ATP", I::Nueva},  {11, "GrAtr", "ATN", I::Nueva},     {12, "GrAtr", "ATC", I::Nueva},
    {13, "GrAtr", "ATU", I::Nueva},  {14, "Histo", "", I::Nueva},        {15, "HistoCol", "HCOL", I::Unica},
    {16, "HistoCol", "HEST", I::Nueva}, {17, "WBoxCol", "WBCOL", I::Unica}, {18, "WBoxCol", "WBEST", I::Nueva},
    {19, "HabilCol", "", I::Modal},  {20, "HistoCon", "", I::Nueva},     {21, "EstNorm", "", I::Nueva},
    {22, "Mues414", "", I::Nueva},   {23, "Mues105", "", I::Nueva},      {24, "Mues1916", "", I::Nueva},
    {25, "MuesZ19", "", I::Nueva},   {26, "Pareto", "", I::Unica},       {27, "ParetoL", "", I::Unica},
    {28, "Regre", "", I::Nueva},     {29, "Imagen", "", I::Unica},
}};

}  // namespace

const EntradaGrafica* EntradaDe(int n) { return n >= 1 && n <= int(kTabla.size()) ? &kTabla[size_t(n - 1)] : nullptr; }

int VentanaReusada(const std::vector<GraficaAbierta>& abiertas, int n, int c, bool monitor) {
    const EntradaGrafica* e = EntradaDe(n);
    if (!e) return -1;
    auto primera = [&](bool mismaColumna) {
        for (size_t i = 0; i < abiertas.size(); ++i)
            if (abiertas[i].Tag == n && (!mismaColumna || abiertas[i].ColAbs == c)) return int(i);
        return -1;
    };
    if (monitor) return primera(false);
    const int i = primera(true);
    // With chart 2 open for column 3, a request for column 5 finds no exact match but reuses that
    // window, being `Unica`. Chart 1 in the same case gives -1 and so a new window.
    return i >= 0 || e->Inst != Instancias::Unica ? i : primera(false);
}

std::vector<int> GraficasMonitor(const QString& mascara, int botones) {
    std::vector<int> r;
    // Stops at the shorter of the two lengths; the mask "101" gives charts 1 and 3.
    for (int i = 1; i <= botones && i <= mascara.size(); ++i)
        if (mascara[i - 1] == '1' && EntradaDe(i) && EntradaDe(i)->Inst != Instancias::Modal) r.push_back(i);
    return r;
}

QRect LugarBajoBarras(const QRect& marco, int izquierda, int bajoBarras, const QRect& pantalla, int minAlto) {
    QRect r = marco;
    if (pantalla.isValid()) {
        // QRect::right() is the last pixel inside, hence the + 1: a frame 800 wide on a screen
        // from 0 to 1919 goes no further than 1120. The max keeps the clamp's limits in order when
        // the frame is wider than the screen.
        izquierda = std::clamp(izquierda, pantalla.left(), std::max(pantalla.left(), pantalla.right() + 1 - r.width()));
        bajoBarras = std::clamp(bajoBarras, pantalla.top(), pantalla.bottom());
    }
    r.moveTopLeft(QPoint(izquierda, bajoBarras));
    // On a screen ending at 1079, a frame 1000 high placed at 200 is cut to 880. Near the bottom
    // `minAlto` wins, and the frame then reaches below the screen. Without a valid screen the
    // frame is just moved.
    if (pantalla.isValid() && r.bottom() > pantalla.bottom())
        r.setHeight(std::max(minAlto, pantalla.bottom() + 1 - r.top()));
    return r;
}

}  // namespace kstr
