#pragma once
// A workbook file (.xlsx) as the suite fills and reads it: its sheets, its defined names and
// their ranges, cells read with their displayed text, cells written with numbers, texts and
// dates, pictures anchored over a range, and the whole saved to a new file or over itself.
// Every part of the file the suite does not change (styles, formulas, other sheets and
// drawings, parts it does not know) is written back byte for byte.
// The legacy binary format (.xls) is not read: opening one fails with a message saying so.
// Errors are thrown as ErrorVB: file errors with the run-time numbers, a damaged or foreign
// file as 3049-like `err::LibroNoValido`, a cell or range that cannot take a value as
// `err::ErrorAplicacion` (1004).
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pugi {
class xml_node;
}

namespace kstr::office {

namespace err {
constexpr long ErrorAplicacion = 1004;   // a range that cannot take the value, a bad reference
constexpr long LibroNoValido = 1005;     // not a workbook, a damaged one or a legacy .xls
}

// A block of cells of one sheet, rows and columns from 1.
struct Rango {
    QString Hoja;
    int Fila1 = 0, Col1 = 0, Fila2 = 0, Col2 = 0;
    int Filas() const { return Fila2 - Fila1 + 1; }
    int Columnas() const { return Col2 - Col1 + 1; }
    bool operator==(const Rango&) const = default;
};

// A defined name as the file keeps it. `Area` is empty when the reference is not a single
// block of cells ("#REF!", a constant, a formula, several areas).
struct NombreDefinido {
    QString Nombre;
    QString Referencia;         // the reference text, as in the file ("Hoja1!$B$5")
    std::optional<office::Rango> Area;
};

// What a cell holds.
struct ValorCelda {
    enum class Tipo { Vacia, Numero, Texto, Booleano, Error } Clase = Tipo::Vacia;
    double Numero = 0;
    QString Texto;              // text, or the error text ("#DIV/0!")
    QString Formato;            // number format code of its style ("General", "0.00" ...)
};

// "B5" -> (5, 2); false when `ref` is no cell reference. "$" signs are allowed.
bool LeeReferencia(const QString& ref, int& fila, int& col);
QString NombreColumna(int col);   // 1 -> "A", 28 -> "AB"
// A range reference ("Hoja1!$B$5:$C$7", "'Mi hoja'!A1"); empty when it is not one block.
std::optional<Rango> LeeRango(const QString& referencia);

class Libro {
public:
    // Opens `ruta` and reads its parts into memory; the file is not held open.
    explicit Libro(const QString& ruta);
    ~Libro();
    Libro(const Libro&) = delete;
    Libro& operator=(const Libro&) = delete;

    const QString& Ruta() const { return ruta_; }
    QStringList Hojas() const;
    // Names in the order the file keeps them.
    const std::vector<NombreDefinido>& Nombres() const { return nombres_; }

    ValorCelda Lee(const QString& hoja, int fila, int col) const;
    // The cell's value as its number format shows it (general, fixed decimals, thousands,
    // percent, scientific, dates and times, text); a format it does not know shows the value
    // as "General" does.
    QString TextoMostrado(const QString& hoja, int fila, int col) const;

    // Writing keeps the cell's style; a formula the cell held is replaced by the value.
    void EscribeNumero(const QString& hoja, int fila, int col, double valor);
    void EscribeTexto(const QString& hoja, int fila, int col, const QString& texto);
    // A date as the workbook's day number; when the cell's format shows no date, `formato`
    // is given to it.
    void EscribeFecha(const QString& hoja, int fila, int col, const QDateTime& fecha,
                      const QString& formato = QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    // A PNG picture over `r`, moving and sizing with its cells.
    void AnclaImagen(const Rango& r, const QByteArray& png);

    bool Modificado() const { return modificado_; }
    // Writes the workbook to `ruta` through a temporary file renamed over it; on failure (a
    // file marked read-only, a folder that takes no file, a full disk) the file that stood
    // there is kept and the error names it. Saving over the file it was read from is allowed.
    void GuardaComo(const QString& ruta);
    void Guarda() { GuardaComo(ruta_); }

    struct Partes;
    struct HojaXml;

private:
    HojaXml& Hoja(const QString& nombre) const;
    void Escribe(const QString& hoja, int fila, int col, const std::function<void(pugi::xml_node&)>& pon);

    QString ruta_;
    std::unique_ptr<Partes> p_;
    std::vector<NombreDefinido> nombres_;
    bool modificado_ = false;
};

}  // namespace kstr::office
