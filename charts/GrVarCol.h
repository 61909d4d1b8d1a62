#pragma once
// The collective X-R chart window (chart 2, "XRCOL": one panel per chosen variable column;
// chart 3, "XREST": one panel of its column per stratum of the stratification key) on the
// shared window frame, with the six frame buttons only. A click on a point does nothing.
#include "charts/GVarColProc.h"
#include "charts/MarcoBase.h"

namespace kstr {

class GrVarCol : public MarcoBase {
    Q_OBJECT
public:
    GrVarCol(KstrContexto& ctx, QWidget* principal, int numero, const QString& tipGra);

    QString TipGra;
    // What the last draw left: the grid and each drawn panel with its title.
    RejillaPaneles Rejilla;
    std::vector<PanelXR> Paneles;
    QStringList Titulos;
    int Dibujos = 0;

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("GVarColProc"); }
    bool AbreOpciones() override;
    bool ComparaConsigo() const override;
    QString ClavePagina() const override { return TipGra == "XRCOL" ? windowTitle() : MarcoBase::ClavePagina(); }

private:
    // The page background and header; answers the top of the grid.
    int Pagina(Salida& s, const ColCarac& col, const QString& titulo);
    ParamPanel Parametros(int colAbs) const;
    QStringList Claves() const;
};

// The page of a collective view: background in colour 0 and, unless on screen in monitor
// mode, the header of `col` with `titulo`; answers the top of what follows (`topMonitor` or
// `topNormal`).
int PaginaColectiva(Salida& s, KstrContexto& ctx, const FuenteVentana& fuente, const ColCarac& col,
                    const QString& titulo, int topMonitor, int topNormal);
// Opens the rows of `columnas` whose expression `expr` equals the stratum's value on the
// connection `cnx` into `rs`; false when that fails or selects no row (no message: the
// stratum takes no place).
bool AbreEstrato(ado::Connection& cnx, ado::Recordset& rs, const KstrContexto& ctx, const QString& columnas,
                 const QString& expr, const Estrato& e);

// Whether the data selection includes the column of key `clave`.
bool ColumnaIncluida(const QString& listaColumnas, const QString& clave);

// Puts the makers of the collective X-R windows (charts 2 and 3) into the launcher's table.
void RegistraGraficasColectivas(TablaGraficas& t);

}  // namespace kstr
