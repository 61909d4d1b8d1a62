#pragma once
// The capability report (RHabilid) on the scope report frame, without widgets: the sections of
// "Cp's", "Cp's Tabla", "Cumple" and "Semanal" for one sheet or for all the machines of a
// product, written from the figures of HabilidProc into the page the frame opened. Every text
// from the catalog or the sheets is escaped.
#include "core/settings/Idioma.h"
#include "reports/HabilidProc.h"
#include "reports/MarcoAlcance.h"

#include <QString>
#include <QTextStream>

namespace kstr {

// Feeds every row of the open sample query `rs` to `h`: its FECHA, its BITACORA and the value
// of each chosen column under its key (a column the sheet lacks is passed over). Leaves `rs`
// at its end.
void LeeFilasHabilid(ado::Recordset& rs, HojaHabilid& h);

// What the page needs beside the figures.
struct PaginaHabilid {
    TipoHabilid Tipo = TipoHabilid::Cps;
    BaseHabilid Base;
    double Minimo = 1;                 // rows need at least this many values
    int Idioma = 1;                    // report language 1..7
    int IdiomaPrograma = 1;            // labels of the all-machines block
    const TablaIdioma* Lang = nullptr;
    QDateTime Inicio;                  // start of the date window: the first day of "Semanal"
    QString T(int item, int tabla) const { return Lang ? Lang->Texto(Idioma, item, tabla) : QString(); }
};

// The page title text of the kind (in the report language).
QString TituloHabilid(const PaginaHabilid& p);

// The product and machine of a section; the machine given as key and description.
struct LugarHabilid {
    QString Producto, DescProducto, Maquina, DescMaquina;
};
// The labels of the all-machines block of `producto`.
LugarHabilid LugarTodas(const PaginaHabilid& p, const QString& producto, const QString& descProducto);

// "Cp's Tabla": opens the format's one table with its title row; closed by CierraTablaHabilid
// after the format's last product.
void AbreTablaHabilid(QTextStream& f, const PaginaHabilid& p);
void CierraTablaHabilid(QTextStream& f);

// The section of one sheet with data, or of a product's all-machines block (`bloque`): rows
// for the figures whose count reaches the minimum. "Cp's Tabla" writes its rows into the
// format's table; the other kinds write a table of their own.
void SeccionHabilid(QTextStream& f, const PaginaHabilid& p, const LugarHabilid& lugar,
                    const std::vector<FiguraHabilid>& figuras);

// ---- the report on the scope frame

struct OpcionesHabilid : OpcionesInforme {
    TipoHabilid Tipo = TipoHabilid::Cps;
    BaseHabilid Base;
    double Minimo = 1;
    int IdiomaPrograma = 1;            // labels of the all-machines block
    QDateTime Desde;                   // start of the date window
    EntornoDat Dat;                    // the normal-area table
};

// HabiliProc and HabiliProcDeta: per format its header (and for "Cp's Tabla" its one table),
// per sheet with counted values its section, after a product's machines its all-machines block
// when two or more had data (not for "Semanal"). The chosen columns are resolved against each
// sheet's columns from the data selection's column list.
class InformeHabilid : public InformeAlcance {
public:
    explicit InformeHabilid(OpcionesHabilid o);
    QString Nombre() const override { return "RHabilid"; }
    QString Procedimiento() const override { return "HabiliProc"; }
    QString Titulo() const override { return TituloHabilid(p_); }
    void Formato(QTextStream& f, const FormatoInforme& formato) override;
    void Producto(QTextStream& f, const QString& producto) override;
    void Hoja(QTextStream& f, HojaInforme& h) override;
    void FinFormato(QTextStream& f, const FormatoInforme& formato) override;

private:
    void CierraProducto(QTextStream& f);
    OpcionesHabilid o_;
    PaginaHabilid p_;
    ProductoHabilid producto_;
    QString clave_, descripcion_;      // the product being walked
};

}  // namespace kstr
