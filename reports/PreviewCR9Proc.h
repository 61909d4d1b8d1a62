#pragma once
// The report layer: a report is a definition (the tables it reads, its columns), a selection
// and sort fields. The selection is a tree of comparisons whose values are bound as
// parameters on the record set; field names reach the SQL only from the definition, and
// operators only from a fixed list. Pages are laid out as they are asked for, so the first
// page of a long report costs what its own rows cost.
#include "core/output/ObjSalida.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kstr::rep {

// One column of a report: its field as table and column ("INS.INSCLAVE"), kind ("T" text,
// "N" number, "F" date), heading and width in characters.
struct Columna {
    QString campo;
    QChar tipo = 'T';
    QString titulo;
    int caracteres = 8;
    // The SQL expression read for the field when it is not the column itself (a number kept
    // as text is read through a cast, so it compares and sorts as a number).
    QString expresion;
    // Decimal places a number is shown with; below 0, as many as it needs.
    int decimales = -1;
    QString Sql() const { return expresion.isEmpty() ? campo : expresion; }
};

// A report definition: `desde` is the FROM clause (tables and their links, fixed text of the
// program, never data); `propia` the report's own selection, joined to the caller's.
// The four heading lines (company, two titles, the description line) each name the formula
// whose value they show, as "{@NAME}", or hold a fixed text. The first `grupos` columns group
// the rows: they sort ahead of the caller's sort fields and a value repeated from the row
// above is left blank on the page.
struct Seleccion;
struct Definicion {
    QString nombre;
    QString desde;
    std::vector<Columna> columnas;
    std::shared_ptr<const Seleccion> propia;
    std::array<QString, 4> encabezado{"{@COMPA}", "{@TITU1}", "{@TITU2}", "{@TITU3}"};
    int grupos = 0;
    // The column of `campo` (case aside), or nullptr.
    const Columna* Busca(const QString& campo) const;
};

// A selection tree. Leaves compare a field with a value: "=", "<", ">", "<=", ">=", "<>";
// Empieza (the text starts with the value) and Contiene (the text holds it). Text fields are
// compared without their trailing blanks.
struct Seleccion {
    enum class Tipo { Todo, Compara, Empieza, Contiene, No, Y, O };
    Tipo tipo = Tipo::Todo;
    QString campo;
    QString op;
    QVariant valor;
    std::vector<Seleccion> partes;

    static Seleccion Compara(const QString& campo, const QString& op, const QVariant& valor);
    static Seleccion Empieza(const QString& campo, const QString& texto);
    static Seleccion Contiene(const QString& campo, const QString& texto);
    static Seleccion No(Seleccion s);
    static Seleccion Y(Seleccion a, Seleccion b);
    static Seleccion O(Seleccion a, Seleccion b);
    bool Vacia() const { return tipo == Tipo::Todo; }

    Seleccion() = default;
    Seleccion(const Seleccion&) = default;
    Seleccion(Seleccion&&) noexcept = default;
    Seleccion& operator=(const Seleccion&) = default;
    Seleccion& operator=(Seleccion&&) noexcept = default;
    // Takes the tree apart without recursing, however deep it is.
    ~Seleccion();
};

// The operators a comparison accepts.
const QStringList& Operadores();

struct Orden {
    QString campo;
    bool descendente = false;
};

// The query of a report: SQL with "?" markers and the values bound to them; the group columns
// come first in its order. Throws ErrorVB
// 3265 for a field the definition does not hold, 5 for an operator not in the list and 3001
// for a selection nested deeper or holding more conditions than a record-set criterion may.
struct Consulta {
    QString sql;
    QVariantList parametros;
};
Consulta ArmaConsulta(const Definicion& d, const Seleccion& s, const std::vector<Orden>& orden);

// Texts the pages carry above the columns: company, two titles, the description line.
struct Encabezados {
    QString compania, titulo1, titulo2, titulo3;
};
// The heading lines of `d` with each formula's value from `formula` (name without braces and
// "@"; empty when the caller gave none). A value written as a quoted string loses its quotes.
Encabezados EncabezadosDe(const Definicion& d, const std::function<QString(const QString&)>& formula);

// One report opened on a connection and laid out page by page on pages of `Ancho` x `Alto`
// points (A4, landscape when the columns are wide). Rows are read only up to the page drawn.
class Paginador {
public:
    Paginador(const Definicion& d, Encabezados e, ado::Connection& cnx, const Consulta& q);
    bool Apaisado() const { return apaisado_; }
    double Ancho() const { return apaisado_ ? 842 : 595; }
    double Alto() const { return apaisado_ ? 595 : 842; }
    int FilasPorPagina() const { return filasPagina_; }
    // True when page `n` (1-based) has rows, or is page 1 of an empty report.
    bool Existe(int n);
    // Pages of the report once every row has been read, else -1.
    int PaginasConocidas() const;
    // Reads to the end and answers the number of pages (at least 1).
    int Paginas();
    // Draws page `n` on `o` (its scale becomes the page in points).
    void Dibuja(int n, ObjSalida& o);
    // Text of column `c` in the current row, as the page shows it (numbers in C form).
    QString TextoCelda(int c);
    ado::Recordset& Filas() { return rs_; }
    const Definicion& Def() const { return d_; }

private:
    void Medidas();
    const Definicion& d_;
    Encabezados e_;
    ado::Recordset rs_;
    bool apaisado_ = false;
    double letra_ = 8;
    std::vector<double> anchos_;
    int filasPagina_ = 1;
};

// Every page into a PDF file. Throws ErrorVB 75 when it cannot be written.
int EscribePDF(Paginador& p, const QString& archivo);
// Headings and every row, tab-separated, one line per row (UTF-8, line feeds); tabs and
// line breaks inside values become blanks. Throws ErrorVB 75 when it cannot be written.
long EscribeTSV(Paginador& p, const QString& archivo);

// Definitions known by name (the base name of a report file).
void RegistraDefinicion(const Definicion& d);
const Definicion* BuscaDefinicion(const QString& nombre);

}  // namespace kstr::rep
