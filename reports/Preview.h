#pragma once
// The text report preview: a report file in the suite's markup shown page by page on a
// picture of the sheet, with its horizontal pages, three zoom levels, the margin, lines and
// characters per page (kept per report title), printing of the shown page or of every page
// into one PDF file, and the tab-separated export handed on for mailing. The caller sets the
// members and calls Muestra (modal); the report file is never changed.
#include "reports/PreviewProc.h"
#include "reports/RepoMarkup.h"

#include <QDialog>
#include <QImage>
#include <QPageLayout>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QWidget;

namespace kstr {

struct KstrContexto;

class Preview : public QDialog {
    Q_OBJECT
public:
    explicit Preview(KstrContexto& ctx, QWidget* parent = nullptr);
    ~Preview() override;

    // Members, as the caller sets them before Muestra.
    QString PrevTit;                 // caption; its first 50 characters key the INFORME row
    QString PrevGlp;                 // the report file
    int PrevCxH = 90;                // characters per horizontal page without a row
    int PrevRxH = 66;                // lines per page without a row
    bool PrintOff = false, ExportOff = false;
    QString Modo;                    // "AUTO": exports, hands on and closes by itself
    QPageLayout::Orientation Orientacion = QPageLayout::Portrait;
    QString Documentos;              // folder of the exports; the user's documents when empty

    // Load: captions, buttons, the page settings, page 1A drawn at zoom level 2.
    void Carga();
    void Muestra();

    // Page and horizontal page shown (from 1), and zoom level.
    void IrA(int pagina, int horizontal);
    int Pagina() const { return pagina_; }
    int Horizontal() const { return horizontal_; }
    int NivelZoom() const { return zoom_; }
    void Zoom_Click();
    void Dibuja();
    // Print: the shown page, or with Todo ticked every page, into one PDF file.
    void Imprime_Click();
    // Export: 0 spreadsheet (".XLS"), 1 text (".TXT").
    void Exporta_Click(int indice);
    const QImage& ImagenPagina() const { return imagen_; }
    const rep::MaquetaMarca& Maqueta() const { return maqueta_; }
    vista::ConfPagina Conf() const;

    QWidget* Marco;
    QLabel* Imagen;
    QScrollBar *VScrollPag, *HScrollPag, *VPan, *HPan;
    QPushButton *cmdPagina, *cmdZoom, *cmdImprime, *cmdExcel, *cmdTexto;
    QSpinBox *spinMargen, *spinFilas, *spinColumnas;
    QCheckBox* chkTodo;

protected:
    void done(int r) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Acomoda();
    void Desplaza();
    rep::PedidoMarca Pedido() const;
    bool Apaisado() const { return Orientacion == QPageLayout::Landscape; }

    KstrContexto& ctx_;
    int pagina_ = 1, horizontal_ = 1, zoom_ = 2;
    bool cargada_ = false, activada_ = false, cambiando_ = false;
    vista::Acomodo acomodo_;
    rep::MaquetaMarca maqueta_;
    QImage imagen_;
};

}  // namespace kstr
