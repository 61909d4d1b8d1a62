#pragma once
// The defects report over a scope (RDefect), without widgets: per format, how many samples each
// product made on each machine and how many were defective (a value outside its specification,
// or a rejected verdict, in a column of an included critical level), and, when there were
// defects, the defects of each characteristic per product and per machine. Rows are kept in
// memory, as many products, machines and characteristics as the format has.
#include "reports/MarcoAlcance.h"

#include <array>
#include <vector>

namespace kstr {

class TablaIdioma;

// Lang also gives the critical-level line, in the program language.
struct OpcionesDefect : OpcionesInforme {};

// The counts of one format.
struct CuentaDefectos {
    struct Par {
        long Muestras = 0, Defectuosas = 0;
    };
    QStringList Productos;                    // walk order
    QStringList DescProductos;                // report language; 30 "?" without a row
    QStringList Maquinas;                     // first appearance across the products
    std::vector<std::vector<Par>> Filas;      // [product][machine column]
    std::vector<std::vector<long>> PorProducto, PorMaquina;   // [product or machine][column 1..n]
    int Columnas = 0;

    int Producto(const QString& clave, const QString& descripcion);   // its index, added when new
    int Maquina(const QString& clave);                                 // its column, added when new
    Par Total(int maquina) const;
    Par TotalProducto(int producto) const;
    Par Total() const;
};

// The critical-level line: "<p>" text 22 of table 37 ": " the included levels' names
// (critical, major, minor) joined by ", " "</p>".
QString LineaCriticidad(const std::array<bool, 4>& criticidad, const TablaIdioma& lang);
// `n` right-aligned in the picture "##########0" (11 characters).
QString NumeroDerecha(long n);

class InformeDefect : public InformeAlcance {
public:
    explicit InformeDefect(OpcionesDefect o) : o_(std::move(o)) {}
    QString Nombre() const override { return "RDefect"; }
    QString Procedimiento() const override { return "DefectProc"; }
    QString Titulo() const override;
    void Cabeza(QTextStream& f) override;
    void Formato(QTextStream& f, const FormatoInforme& formato) override;
    void Producto(QTextStream& f, const QString& producto) override;
    void Hoja(QTextStream& f, HojaInforme& h) override;
    void FinFormato(QTextStream& f, const FormatoInforme& formato) override;

    // The counts of the last format (for tests and the benchmark).
    const CuentaDefectos& Cuentas() const { return c_; }

private:
    QString T(int item, int tabla) const;
    OpcionesDefect o_;
    CuentaDefectos c_;
    int producto_ = -1;
};

}  // namespace kstr
