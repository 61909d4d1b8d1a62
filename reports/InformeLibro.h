#pragma once
// A workbook template filled by its defined names, without widgets: each name's text says
// what goes into its range: a key or description of the current selection (two-letter
// codes), a result column's key, description, unit, limits, statistics or values, a typed
// answer ("VU_"), or a histogram picture ("HI_", "HC_?A?B"). Codes and prefixes are compared
// as written (upper case); the key part of a name ignoring case. The search report and the
// certificate fill their templates with these codes.
#include "platform/office/Libro.h"
#include "reports/DialBuscGProc.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace kstr {

// The main window's selection as the codes of the first rule read it.
struct SeleccionLibro {
    QString Usuario, NombreUsuario, Estacion, Maquina, Producto, Formato;
    std::array<QString, 8> DescEstacion, DescMaquina, DescProducto, DescFormato;   // by language
};

// The value of a selection code ("CU", "NP", "BM" ...) of `nombre`; false when its first two
// characters are none.
bool CodigoSeleccion(const QString& nombre, const SeleccionLibro& s, QString& valor);

struct FuenteLibro {
    SeleccionLibro Seleccion;
    const ResultadoBusqueda* Resultado = nullptr;
    int IdiomaHistograma = 3;    // "BC_" codes of the certificate read this language
    // The answer to a user variable ("VU_" + name); empty when cancelled; nothing is
    // written for no answer at all.
    std::function<std::optional<QString>(const QString& variable)> Variable;
    // The certificate's differences: its own lookup of a name's key part (a column of
    // Resultado, or -99); columns 1..Especiales that only "VA_" and "VR_" reach;
    // descriptions trimmed and "BC_" in language IdiomaHistograma; empty record values
    // written as empty; dates shown in FormatoFecha.
    std::function<int(const QString& resto)> Ubica;
    int Especiales = 0;
    bool Certificado = false;
    QString FormatoFecha = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    // The PNG picture of the histogram of result column k, and of the collective histogram
    // of the columns `claves`; empty when it cannot be drawn.
    std::function<QByteArray(int k)> Histograma;
    std::function<QByteArray(const QStringList& claves)> Colectivo;
    // Progress ("i/n  name reference") and a failure of one name (the next names go on).
    std::function<void(const QString&)> Avance;
    std::function<void(const QString& nombre, const QString& mensaje)> Falla;
};

// Fills `libro` name by name in the workbook's order; a name whose reference is no range, or
// whose value its range cannot take, is reported through Falla and writes nothing. Answers
// the number of names written.
int LlenaLibro(office::Libro& libro, const FuenteLibro& f);

// Where the filled copy of `plantilla` is saved: beside it, named after it with the moment
// ("_yymmdd_hhnnss") and ".xlsx".
QString CopiaDePlantilla(const QString& plantilla, const QDateTime& ahora);

}  // namespace kstr
