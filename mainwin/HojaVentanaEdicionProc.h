#pragma once
// The editing rules of the sheet grid as decisions, without widgets: who may edit a cell now,
// what a value must meet before it is stored and how it is written, the change-log texts,
// and what follows a stored value of an instrument column (alarm pulse, multiplexer answer).
// Every edit, typed, pasted or captured, passes these rules through the main window's grid.
#include "mainwin/Contexto.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace kstr {

// May the current user edit grid column k of the current row now? When not, `texto` is the
// item of table 0 to show (70, 64, 65 or 66) and `mensaje` the whole message.
struct PermisoEdicion {
    bool permitido = true;
    int texto = 0;
    QString mensaje;
    bool usaCaptura = false;   // the one instrument edit announced was used
};
struct CeldaActual {
    int k = 0;
    bool filaNueva = false;    // the add-new row
    bool vacia = true;         // the cell holds no value
    QDateTime fechaFila;       // FECHA of a stored row
};
PermisoEdicion AntesColEditOK(const KstrContexto& ctx, const CeldaActual& celda, const QDateTime& ahora,
                              bool capturaDirecta, bool capturaEquipo);

// The check of a value before it is stored in grid column k of the row numbered `n`.
struct RevisionValor {
    bool acepta = true;
    QVariant valor;                  // what the cell takes: the text as written, or null (cleared)
    bool rojoInferior = false;       // the capture limit crossed, shown red on refusal
    bool rojoSuperior = false;
    QString accion;                  // change-log action text; empty writes none
    QString mensaje;                 // refusal to show (a numeric column given no number)
    bool solicitudExterna = true;    // the outside request table follows
};
// `anterior` is the cell's old value and `anteriorTexto` the text it showed.
RevisionValor RevisaValor(const KstrContexto& ctx, int k, const QString& texto, const QVariant& anterior,
                          const QString& anteriorTexto, long n);
// The value of a text typed into a numeric column: the whole text must read as a number; a
// decimal comma or point is read through CorrigeDecimal, as instrument values are. nullopt
// for anything else ("abc", "12 kg", "1-2").
std::optional<double> NumeroTecleado(const QString& texto, Interaccion& ui);
// Change-log texts of a changed and of a cleared stored value (key empty for fixed columns).
QString AccionCambio(const TablaIdioma& lang, long n, const QString& clave, const QString& anterior, const QString& nuevo);
QString AccionBorrado(const TablaIdioma& lang, long n, const QString& clave, const QString& anterior);

// True when x lies within the specification limits of the column's limit kind (in force at
// opening). A column without specification limits ("N" or any other kind) counts as within.
bool DentroEspecificacion(const ColCarac& c, double x);
// After a stored value of an instrument column with direct capture on: whether to pulse the
// alarm line, and the multiplexer's answer (with its carriage return), if any.
bool PulsaAlarma(const ColCarac& c, const QString& texto, bool capturaDirecta);
std::optional<QString> RespuestaMultiplexor(const ColCarac& c, const QString& texto, bool capturaDirecta);

// The value banner beside the cell: width and left edge in twips for the column's width class
// (nullopt keeps the banner's previous ones, for class 3).
struct Banner {
    double ancho, izquierda;
};
std::optional<Banner> BannerDe(int anchoClase, double izquierdaColumna);

// The outside request table's row for a stored value (the option linking it).
struct FilaTerdin {
    QString ENRQST, ENTEST, ENSEQN, ENDATE, ENTIME, ENPROF, ENRDGA, ENRDGN, ENUNIT, ENBLNK;
};
FilaTerdin FilaTerdinDe(const ColCarac& c, const QString& solicitud, const QDateTime& fecha, const QString& operador,
                        const QString& texto);

// A write of the sheet while another station holds its lock: tried up to `intentos` times,
// `pausa` running between tries (the window stays responsive there). True once stored, false
// when the lock outlived every try; any other failure reaches the caller.
bool EscribeSiLibre(const std::function<void()>& escribe, const std::function<void()>& pausa, int intentos);

// The keystrokes that retype a value into another window: every "+", "^" and "%" in braces,
// then the key name in braces.
QString PoneLlaves(const QString& texto);

}  // namespace kstr
