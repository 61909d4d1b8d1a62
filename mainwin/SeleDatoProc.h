#pragma once
// What the data range dialog computes, without widgets: its fields filled from the data
// selection, the selection written back from them on "Aceptar" (numbers read leniently and
// raised to their minimum), the translation of the fixed-column words of a filter, and the
// column list ticked by criticality.
#include "core/settings/Registros.h"
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace kstr {

// The dialog's controls as values.
struct FormaSeleDato {
    int ModoIni = 2, ModoFin = 2;                // option indexes 0..6
    QString NumIni, NumFin;                      // sample number boxes
    QDateTime FechaIni, FechaFin;
    bool Ventana2 = false;                       // second window box (with SegundaFecha)
    QDateTime FechaIni2, FechaFin2;
    QString SgAtras, SgAdelante;                 // subgroup count boxes
    int DespIni = 0, UnidadIni = 2, DespFin = 0, UnidadFin = 2;   // list indexes
    QString Filtro;
    QString Columnas;                            // column text box
    std::vector<bool> Lista;                     // lines of the column list, column 1 first
    bool DecideLista = false;                    // the list, not the text, gives the columns
    std::array<bool, 4> Nivel{};                 // 1 minor, 2 major, 3 critical
    bool Guardar = false;
};

// The fields as the dialog opens on `s`, `g` and the open sheet (lines ticked for the
// columns "?key" names in ListaColumnas form of s.Columnas). Indexes out of their lists open
// on their defaults.
FormaSeleDato FormaDe(const SeleDataRec& s, const GrafParmRec& g, const EstadoHoja& h);

// "Aceptar": the fields written into the selection and the criticality levels. The second
// window is taken only with `segundaFecha`. Answers the lines of fields put back to their
// defaults (a date window ending before it starts ...), empty when none was.
QStringList AplicaSeleDato(const FormaSeleDato& f, bool segundaFecha, const EstadoHoja& h, SeleDataRec& s,
                           GrafParmRec& g);

// The trimmed filter with [DATETIME], [SHIFT], [OPERATOR] and [LOG] (case aside) replaced by
// FECHA, TURNO, OPERADOR and BITACORA, in that order; a word that is a characteristic's key on
// the sheet stays as written.
QString TraduceFiltro(const QString& filtro, const EstadoHoja& h);

// A date typed into a date field: day, month and four-digit year joined by "-" or "/", then
// optionally hours, minutes and seconds joined by ":" ("01-01-2027 00:00:00", "9/12/2025",
// "15-06-2026 14:30"); nothing when the text is no such date or names no real day or time.
std::optional<QDateTime> FechaTecleada(const QString& texto);

// The column list after a click on the criticality boxes: each column of criticality 1, 2
// or 3 ticked exactly when the box of its criticality is; others as they were.
std::vector<bool> ListaPorNivel(std::vector<bool> lista, const EstadoHoja& h, const std::array<bool, 4>& nivel);

}  // namespace kstr
