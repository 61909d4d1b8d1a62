#pragma once
// The chart launcher's rules, without widgets: the table of the 29 chart numbers (window,
// sub-type, how many instances), which open window a chart request reuses, which charts
// the monitor refresh shows, and where a new chart window goes.
#include <QRect>
#include <QString>
#include <vector>

namespace kstr {

enum class Instancias {
    Nueva,   // one window per characteristic
    Unica,   // the window's one instance, re-aimed at the characteristic asked for
    Modal,   // one modal window without characteristic; the sheet is reopened after it
};

struct EntradaGrafica {
    int Numero;
    const char* Ventana;   // the window's own name
    const char* TipGra;    // "" when the window has no sub-type
    Instancias Inst;
};

// The entry of chart `numero`; nullptr outside 1..29.
const EntradaGrafica* EntradaDe(int numero);

// An open chart window as the launcher sees it.
struct GraficaAbierta {
    int Tag = 0;
    int ColAbs = 0;
};

// Index in `abiertas` (opening order) of the window that chart `numero` for characteristic
// `colAbs` reuses, or -1 for a new one: in monitor mode the first of that chart number;
// otherwise the first of that number and characteristic, or for a single window the first
// of that number.
int VentanaReusada(const std::vector<GraficaAbierta>& abiertas, int numero, int colAbs, bool monitor);

// Chart numbers 1..`botones` the monitor refresh shows: those the mask allows (character i
// "1"), leaving out the modal ones, which would stop the refresh until closed.
std::vector<int> GraficasMonitor(const QString& mascaraGraficas, int botones);

// Where a new chart window goes (outer frame, global pixels): its top at `bajoBarras` (below
// the main window's menu bar and selection band), its left at `izquierda`, both kept on the
// screen's free area `pantalla`; its height cut to what fits below, but not under `minAlto`.
// `marco` is the frame as it would be.
QRect LugarBajoBarras(const QRect& marco, int izquierda, int bajoBarras, const QRect& pantalla, int minAlto);

}  // namespace kstr
