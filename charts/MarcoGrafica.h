#pragma once
// The frame every chart window stands on: the chart picture G1 with its 640 x 480 page, the
// row of buttons under it (data selection, options, colours, font, print, clipboard, filter
// drop, limit-segment drop, fix limits), the colour readout and the handlers they share. A
// chart window derives from it and gives its draw and what a drop or a fix does on its
// points; the frame keeps printing, colour editing, fonts, the clipboard, the enabled states
// and the analysis query that clicks and drops reopen.
#include "charts/Ranuras.h"
#include "core/output/Encabezado.h"
#include "core/output/Impresora.h"
#include "core/output/ObjSalida.h"
#include "core/output/Salida.h"
#include "core/sheet/RangoAnalisis.h"
#include "mainwin/Contexto.h"
#include "mainwin/CuadroImagen.h"
#include "mainwin/VentanaGrafica.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QFrame;

namespace kstr {

// What the chart windows share across windows: colour-edit mode and the program's printer.
// A page left open is written when the program is about to quit, while the application
// object still stands.
struct EstadoGraficas {
    bool ModoColor = false;
    int16_t BrilloGuardado = 0;
    uint32_t ColorFondo = 0;
    Impresora Printer;
};
EstadoGraficas& Graficas();

class MarcoGrafica : public QWidget, public VentanaGrafica {
    Q_OBJECT
public:
    // `conML`: the window has the limit-segment drop button; `numPaleta`: its palette record.
    MarcoGrafica(KstrContexto& ctx, QWidget* principal, int numero, int numPaleta, bool conML);
    ~MarcoGrafica() override;

    QWidget* Ventana() override { return this; }
    void Muestra() override;

    CuadroImagen* G1;
    QPushButton *bSele, *bConf, *BColor, *BFuen, *BImpr, *BClip, *bFiltrar, *bML, *bFijar;
    QFrame* shpRGB;
    QLabel* lblRGB;
    int NumPaleta;

    // Plot area of the page, where clicks and drops find points.
    static constexpr int XIzq = 60, XDer = 502;

    // Handlers; page coordinates in the 640 x 480 page.
    void Redibuja();
    void G1_GotFocus();
    void G1_MouseDown(Qt::MouseButton boton, double x, double y);
    void G1_MouseMove(double x, double y);
    void G1_DragDrop(const QString& fuente, double x, double y);
    void bSele_Click();
    void bConf_Click();
    void BColor_Click();
    void BFuen_Click();
    void BImpr_Click();
    void BClip_Click();
    void bFijar_Click();
    // Ends the printed document when one is open and tells the user its file.
    void TerminaImpresion();

    // The analysis query of the last click, drop or fix (open while the handler runs on).
    ado::Connection CnxDatos;
    ado::Recordset RsDatos;
    Renglones Ren;

    // Seams filled by the alarm road and the options dialog: a point whose alarm report is
    // asked for (the query of the click is open; `automatico` after a screen draw), and the
    // options of this window. Unset, a click on a point and bConf open nothing.
    static inline std::function<void(MarcoGrafica&, int32_t punto, bool automatico)> SacaAlarma;
    static inline std::function<void(MarcoGrafica&)> Opciones;
    // The program's records the window works on.
    KstrContexto& Contexto() const { return ctx_; }

protected:
    // The chart's draw on `s` (the picture or the printer's cell), query included.
    virtual void Dibuja(Salida& s) = 0;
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

    // The slice and query of ColAbs reopened into CnxDatos/RsDatos; false when it fails
    // (the user has been told) or has no rows.
    bool AbreConsulta(const QString& columnas);
    // Enabled states from the user's rights and the column record.
    void Habilita();
    const ColCarac& Columna() const;
    KstrContexto& ctx_;

    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QPointF Pagina(const QPointF& px) const;
    // Form_Activate: the colour readout as the mode is, the print legend anew.
    void Activada();
    void CierraConsulta();
    QWidget* principal_;
    QPoint inicioArrastre_;
};

// Header band of the chart page from the program's selection.
SeleccionEncabezado SeleccionDe(const KstrContexto& ctx, const QString& titulo);
ColumnaEncabezado ColumnaDe(const ColCarac& c);

}  // namespace kstr
