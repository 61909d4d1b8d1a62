#pragma once
// What an upgraded catalog lacks and what it holds in a form the 2012 catalog cannot use:
// the generic machine with its links, the kind and target of the specification limits and
// the first entry of the limit history; characteristic keys that cannot name a sheet column
// and formulas of the old three-part form. Each routine opens the target with the legacy
// database password, works on it and closes it; a failure is thrown (ErrorVB) to the caller,
// which reports it, and ends the routine where it happened.
#include "converter/schema/Modelo2012.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kstr {

// The progress line of a run (the page's label); may be empty.
using ProgresoKvert = std::function<void(const QString&)>;

// An old characteristic key made usable as a sheet column name: "N" -> "NXX", FECHA, TURNO,
// FLAGS trimmed with "X" after them; ".", "!", "[", "]", "`", "{", "}", "-" replaced (see
// LimpiaCampo). Never changes the length but for those four names.
QString LimpiaCarClave(const QString& clave);

// The old three-part formula ("C1,C9,SMAX") in the 2012 function form ("MAXV(C1,C9)"),
// upper-cased; nullopt when the formula is not of that form and stays as stored.
std::optional<QString> CorrigeFormula(const QString& formula);

// Adds the generic machine "***" when it is missing and a link of every product to it that
// is missing; derives the target and kind of every characteristic's specification limits;
// seeds ESP afresh from CXP dated 1 January 2000; dates every product link 8 August 2011.
void RellenaNuevos(const QString& ruta, const QString& clave, const ProgresoKvert& progreso);

// Cleans the characteristic keys of CAR, CXF, CXP and ESP with LimpiaCarClave and rewrites
// the old formulas of CXP. When two keys would become one, no key is renamed and the clashes
// are answered (one text each) for the caller to report; the formulas are still rewritten.
QStringList CorrigeInvalidos(const QString& ruta, const QString& clave, const ProgresoKvert& progreso);

// Runs `pasos` on `cnx` in one transaction, so the disk is written once; a failure keeps what
// ran before it, as if each statement stood alone, and goes on to the caller.
template <class Conexion, class Pasos>
void GuardaPorPasos(Conexion& cnx, Pasos&& pasos) {
    cnx.BeginTrans();
    try {
        pasos();
    } catch (...) {
        if (cnx.EnTransaccion()) cnx.CommitTrans();
        throw;
    }
    cnx.CommitTrans();
}

// The time of day that opens a progress line.
QString HoraProgreso();

}  // namespace kstr
