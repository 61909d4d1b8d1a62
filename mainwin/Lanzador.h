#pragma once
// The chart launcher of the main window: the one road from the chart buttons, the chart
// menu and the refresh timers into the chart and analysis windows. An open window of the
// chart number asked for (and of the characteristic, unless in monitor mode or a single
// window) is found again among the open windows by its Tag and ColAbs and redrawn;
// otherwise the maker of that number in the launcher's table makes one.
//
// One is attached to a main window by Adjunta; the window reaches it through the operations
// RegistraLanzador registers ("MuestraGraf", "BotonGraf", "MGrafUsu", "ActualizaG",
// "ActualizaT").
#include "mainwin/Contexto.h"
#include "core/sheet/RangoAnalisis.h"
#include "mainwin/VentanaGrafica.h"

#include <QList>
#include <QObject>
#include <functional>

namespace kstr {

class KSTRMain;

class Lanzador : public QObject {
    Q_OBJECT
public:
    static Lanzador& Adjunta(KSTRMain& w, KstrContexto& ctx);
    static Lanzador* De(QWidget* principal);

    // The makers of the chart windows by chart number.
    TablaGraficas& Graficas() { return tabla_; }

    // Shows chart ctx.TipoGrafica for characteristic `colAbs` (>= 1): a fresh clone of the
    // sheet's rows into ctx.RsHoja, SaltaRedibujo lowered, then the open window reused or a
    // new one made and shown; a modal chart is shown and the sheet reopened after it,
    // keeping the filter and the chosen columns of the data selection.
    void MuestraGraf(int colAbs);
    // A chart button: rereads the grid, then chart n for the current column when it is a
    // characteristic's. Failures are swallowed.
    void BotonGraf_Click(int n);
    // A chart menu entry: chart n for the current column when it is a characteristic's.
    void MGrafUsu_Click(int n);
    // Monitor mode, while no new row is being started: every chart the user's mask allows for
    // the current column, then the main window in front again.
    void ActualizaG();
    // Rereads the grid and shows every open window again (each redraws), then the main window.
    void ActualizaT();

    // The open chart windows, in opening order.
    QList<VentanaGrafica*> Abiertas() const;

    // The grid's reread; the sheet's own (RefrescaTabla2) unless set.
    std::function<void()> RefrescaTabla;

private:
    Lanzador(KSTRMain& w, KstrContexto& ctx);
    void Refresca();
    // The main window in front with the keyboard (shown again when minimised), its open
    // windows raised over it.
    void MuestraPrincipal();

    KSTRMain& w_;
    KstrContexto& ctx_;
    TablaGraficas tabla_;
};

// Brings a window of the program to the front with the keyboard: shown again when it was
// minimised (a maximised one stays maximised), raised and activated.
void AlFrente(QWidget* w);

// Places a new chart window `v` below the menu bar and selection band of the main window
// `principal`, at its left, cut to the screen's height below them. Nothing when `principal`
// is no main window or is not on the screen.
void ColocaBajoBarras(QWidget* v, QWidget* principal);

// Registers the launcher's operations of the main window.
void RegistraLanzador(VentanasPrograma& v);

// What a chart's slice needs of the main program: the grid's current row of the sheet (N 0
// on the add-new row or without a sheet) and the records of the context.
CursorHoja CursorDeHoja(KSTRMain& w);
EntornoRango EntornoRangoDe(KstrContexto& ctx);

}  // namespace kstr
