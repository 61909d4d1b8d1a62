#pragma once
// The pallet report without widgets: one line per sample row of the sheets in scope (a row is
// a pallet), sorted as text ignoring case, under the head of its order, with the count.
#include "reports/HojaCliente.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kstr::cli {

// How the lines are led: "SSCC" by the chosen columns, "MAQUINA" by the machine; any other
// order gives an empty line per pallet and no head.
enum class OrdenTarimas { SSCC, Maquina, Ninguno };
OrdenTarimas OrdenDe(const QString& ordenado);

// One pallet: the values of the chosen columns in position order (null as empty), the
// machine and product keys, the sample's date and its log text (null when it has none).
struct Tarima {
    QVariantList Valores;
    QString Maquina, Producto;
    QDateTime Fecha;
    QVariant Bitacora;
};
QString LineaTarima(const Tarima& t, OrdenTarimas o);

// The lines sorted as whole texts ignoring case; equal texts keep their order.
void OrdenaTarimas(QStringList& lineas);

// What the report's head names.
struct TextosTarimas {
    QString Titulo;          // "Disposición de Tarimas.  Desde: <start> Hasta: <end>."
    QString Estacion, DescEstacion;
    QString Formato, DescFormato;   // the last format found (empty when none)
    QString Filtro, Columnas;
};
// The report after the opening lines: the head, the sorted lines, the count.
QStringList CuerpoTarimas(const TextosTarimas& x, OrdenTarimas o, const QStringList& ordenadas);

struct PedidoTarimas {
    QStringList Formatos, Maquinas, Productos;   // the scope, already adjusted
    QDateTime Desde, Hasta;
    bool Caducidad = false;                      // the window on CADUCI instead of Fecha
    OrdenTarimas Orden = OrdenTarimas::SSCC;
    int Idioma = 1;                              // report language
    QString Lugar = QStringLiteral("RTarimas");   // the window named in messages
};
struct ResultadoTarimas {
    QStringList Lineas;                // sorted
    QString Formato, DescFormato;      // the last format found
    bool HayFormato = false;
};
// The lines of every sheet of the scope. The chosen columns are those of the data selection's
// list by each format's own columns. A failure is told as `Lugar` + ". BitacoProcDeta." and
// ends that format.
ResultadoTarimas BitacoProc(const EntornoCliente& e, const PedidoTarimas& p);

}  // namespace kstr::cli
