#pragma once
// What every chart and analysis window stands on: the picture G1 with its 640 x 480 page, the
// row of six buttons under it (data selection, options, colours, font, print, clipboard), the
// colour readout, and the handlers they share: rights on the buttons, colour-edit mode, the
// window's font, printing into the cells of the printed page, the clipboard, the resize and
// focus protocol that draws a shown window once, the header click, and the analysis query
// of the window's characteristic. A window derives from it (through the chart frame or the
// analysis frame) and gives its draw.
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
#include <vector>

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

class MarcoBase : public QWidget, public VentanaGrafica {
    Q_OBJECT
public:
    // Window of chart `numero` captioned `titulo` (its font is kept under that caption),
    // drawing with palette record `numPaleta`.
    MarcoBase(KstrContexto& ctx, QWidget* principal, int numero, int numPaleta, const QString& titulo);
    ~MarcoBase() override;

    QWidget* Ventana() override { return this; }
    void Muestra() override;

    CuadroImagen* G1;
    QPushButton *bSele, *bConf, *BColor, *BFuen, *BImpr, *BClip;
    QFrame* shpRGB;
    QLabel* lblRGB;
    int NumPaleta;

    // Handlers; page coordinates in the 640 x 480 page.
    void Redibuja();
    virtual void G1_GotFocus();
    void G1_MouseDown(Qt::MouseButton boton, double x, double y);
    void G1_MouseMove(double x, double y);
    void bSele_Click();
    void bConf_Click();
    void BColor_Click();
    void BFuen_Click();
    void BImpr_Click();
    void BClip_Click();
    // Ends the printed document when one is open and tells the user its file.
    void TerminaImpresion();

    // The analysis query of the last draw, click, drop or fix (open while the handler runs on).
    ado::Connection CnxDatos;
    ado::Recordset RsDatos;
    Renglones Ren;

    // The program's records the window works on.
    KstrContexto& Contexto() const { return ctx_; }

protected:
    // The window's draw on `s` (the picture or the printer's cell), query included.
    virtual void Dibuja(Salida& s) = 0;
    // The name its failures are reported under ("GVarProc", "HistoBil" ...).
    virtual QString NombreDibujo() const = 0;
    // The options dialog; false when none was opened (no redraw follows).
    virtual bool AbreOpciones() = 0;
    // The stored choice compares the window's column with itself: the first showing, for a
    // user who may change the options, opens them before anything is drawn.
    virtual bool ComparaConsigo() const { return false; }
    // The key an empty page is told under ("DIAM: no rows ..."): the window's column; a window
    // of several columns answers its caption.
    virtual QString ClavePagina() const;
    // A left click outside colour-edit mode.
    virtual void ClicEnPagina(double x, double y) { (void)x, (void)y; }
    // The palette of a black-and-white print (record 0 loaded) before it is used.
    virtual void PaletaBlancoNegro(PaletaRec& p) { (void)p; }
    // After every screen draw.
    virtual void TrasDibujo() {}
    // Enabled states from the user's rights: selection, options, print.
    virtual void Habilita();

    // Adds a button (or another control) to the row, right of the last one; the colour
    // readout moves right of it.
    QPushButton* AgregaBoton(const char* nombre, int consejo, const QString& texto);
    void AgregaEnFila(QWidget* w, int ancho);

    // The slice and query of ColAbs reopened into CnxDatos/RsDatos; false when it fails
    // (the user has been told) or has no rows (SinFilas set: the page then says so).
    bool AbreConsulta(const QString& columnas);
    // The last query of the draw ran and selected no row; reset before every draw.
    bool SinFilas = false;
    void CierraConsulta();
    const ColCarac& Columna() const;
    QPointF Pagina(const QPointF& px) const;
    KstrContexto& ctx_;

    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Form_Activate: the colour readout as the mode is, the print legend anew.
    void Activada();
    void ColocaMuestra();
    // Dibuja, and the reason under the window's key when its query selected no row.
    void DibujaPagina(Salida& s);
    QWidget* principal_;
    std::vector<QWidget*> fila_;   // the row under the picture, left to right
    int xFila_ = 0;
    long dibujos_ = 0;   // screen draws begun
    bool mostrada_ = false;    // shown at least once
    bool eligiendo_ = false;   // the first options are open: nothing is drawn meanwhile
};

}  // namespace kstr
