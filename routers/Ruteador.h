#pragma once
// The three routers are one program told apart by their kind: this table holds everything in
// which the Excel, SQL and DDE routers differ, and the routines that depend only on it.
#include "core/db/Esquema.h"
#include "core/settings/Turnos.h"

#include <QString>
#include <array>
#include <vector>

namespace kstr {

enum class TipoRuteador { Excel, SQL, DDE };

// A column of the channel grid: its field, the item of the router's language table that
// captions it and its width in twips (0: the grid's default; hidden: not shown).
struct ColumnaRuteador {
    QString campo;
    int item = -1;
    double ancho = 0;
    bool oculta = false;
};

struct DatosRuteador {
    TipoRuteador tipo;
    QString programa;          // the executable and its single-instance name
    QString ventana;           // the main window's name, first word of its error texts
    QString tituloDiseno;      // the caption until the language table gives one
    int tablaIdioma;           // the language table of its texts
    const ModeloRuteador* modelo;   // its channel and clock tables and clock count
    bool uneTodos;             // the grid lists channels without a clock row too (outer join)
    QStringList origen;        // the columns that say where a value is read
    std::vector<ColumnaRuteador> columnas;
    bool baseAntigua;          // may work on the older configuration database (2001 key widths)
    bool instanciaUnica;       // a second instance on the plant is refused
    int msPortada;             // the splash stays this long
    double segundosAviso;      // its database messages close by themselves (0: they wait)
    double segundosError;      // its polling error box closes by itself (0: it waits)
    bool rehusaCierre;         // the close box does not close the window
    bool avisaRutaAlAbrir;     // a database path that does not exist is told, and ends it
    bool consejosReloj;        // the clock buttons get tool tips
    QString avisoCaracter;     // a refused character of the password file
    QString corrijala;         // the word of the path hint of the channel grid
};

const DatosRuteador& Datos(TipoRuteador t);
const std::array<TipoRuteador, 3>& TiposRuteador();

// The grid's query while polling is stopped (the stopped view): the channels joined with
// their clocks, by channel number; the grid's query while polling runs (the running view);
// the clock query of polling start (every polled channel with its clock row, if any).
QString ConsultaCanales(const DatosRuteador& d);
QString ConsultaEnMarcha(const DatosRuteador& d);
QString ConsultaRelojes(const DatosRuteador& d);

// Key widths (operator, station, machine, product, format, characteristic) of the catalog
// whose file stem is `baseConf`: the older catalog's only where the router may use it.
std::array<int, 6> AnchosClave(const DatosRuteador& d, const QString& baseConf);

// The shift key of the time "hhnn" (the number it starts with; 0 when none): the key of the
// first row whose end time is later, else a single blank.
QString BuscaTurno(const TurnosRec& t, const QString& hhnn);

}  // namespace kstr
