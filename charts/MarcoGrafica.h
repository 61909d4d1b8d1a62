#pragma once
// The frame every control-chart window stands on: the shared window frame (picture, six
// buttons, colours, font, printing, clipboard) with the chart's own buttons after them
// (filter drop, limit-segment drop, fix limits) and what a click or a drop does on a point.
// A chart window derives from it and gives its draw and what a drop or a fix does on its
// points; the frame reopens the analysis query for clicks and drops.
#include "charts/MarcoBase.h"
#include "charts/Ranuras.h"

#include <functional>

namespace kstr {

class MarcoGrafica : public MarcoBase {
    Q_OBJECT
public:
    // `conML`: the window has the limit-segment drop button; `numPaleta`: its palette record.
    MarcoGrafica(KstrContexto& ctx, QWidget* principal, int numero, int numPaleta, bool conML);

    QPushButton *bFiltrar, *bML, *bFijar;

    // Plot area of the page, where clicks and drops find points.
    static constexpr int XIzq = 60, XDer = 502;

    // Handlers; page coordinates in the 640 x 480 page.
    void G1_DragDrop(const QString& fuente, double x, double y);
    void bFijar_Click();

    // Seams filled by the alarm road and the options dialog: a point whose alarm report is
    // asked for (the query of the click is open; `automatico` after a screen draw), and the
    // options of this window. Unset, a click on a point and bConf open nothing.
    static inline std::function<void(MarcoGrafica&, int32_t punto, bool automatico)> SacaAlarma;
    static inline std::function<void(MarcoGrafica&)> Opciones;

protected:
    // Last point of the alarm array of the last draw, and the slots across the plot.
    virtual int32_t UltimoPunto() const = 0;
    virtual int32_t Eje() const = 0;
    // Whether point p has values to report (the slot of an incomplete subgroup has none).
    virtual bool PuntoConDatos(int32_t p) const { return p >= 1; }
    // A drop of `fuente` ("bFiltrar" or "bML") on point p, with the query reopened.
    virtual void SueltaEnPunto(const QString& fuente, int32_t p) = 0;
    // bFijar with the query reopened.
    virtual void FijaLimites() {}
    // Column list of the query that clicks and drops reopen.
    virtual QString ColumnasConsulta() const;

    QString NombreDibujo() const override { return QStringLiteral("GVarProc"); }
    bool AbreOpciones() override;
    void ClicEnPagina(double x, double y) override;
    // Enabled states from the user's rights and the column record.
    void Habilita() override;

    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QPoint inicioArrastre_;
};

// Header band of the chart page from the program's selection.
SeleccionEncabezado SeleccionDe(const KstrContexto& ctx, const QString& titulo);
ColumnaEncabezado ColumnaDe(const ColCarac& c);

// The query columns of a chart of `col`: its key, and the label column's after a comma when
// the labels show a column's value (a label column outside the sheet becomes column 1).
QString ColumnasConEtiqueta(KstrContexto& ctx, const ColCarac& col);

}  // namespace kstr
