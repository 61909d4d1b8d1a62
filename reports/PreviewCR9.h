#pragma once
// The report preview: one report shown page by page with page navigation and zoom, printed
// to a PDF file and exported as tab-separated text. The caller sets the members and calls
// Muestra (modal). Pages are laid out as they are shown; the page count is shown once every
// row has been read.
#include "reports/PreviewCR9Proc.h"

#include <QDialog>
#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kstr {

struct KstrContexto;

class PreviewCR9 : public QDialog {
    Q_OBJECT
public:
    explicit PreviewCR9(KstrContexto& ctx, QWidget* parent = nullptr);
    ~PreviewCR9() override;

    // Members, as the caller sets them. `Reporte` is the report file path; its base name less
    // the ending of the connection kind names the definition. The selection is a tree whose
    // values are bound, joined to the report's own selection with "and".
    QString Reporte, TipoCnx, DataSource, UserName, Password, ICatalog;
    std::array<QString, 10> FormulaNom, FormulaVal;   // 1..9
    rep::Seleccion FormulaSelReg;
    QString SortCampo1, SortDir1, SortCampo2, SortDir2;
    bool HabilitarPrint = false, HabilitarExport = false;

    // Opens the report (Form_Load); false after a message when it cannot be shown.
    bool Carga();
    // Carga, then shows the window modally when it succeeded.
    void Muestra();

    // Navigation and zoom (percent); out-of-range pages are refused quietly.
    void IrA(int pagina);
    void Primera() { IrA(1); }
    void Anterior() { IrA(pagina_ - 1); }
    void Siguiente() { IrA(pagina_ + 1); }
    void Ultima();
    void PonZoom(int porciento);
    int Pagina() const { return pagina_; }
    int Zoom() const { return zoom_; }
    const QImage& ImagenPagina() const { return imagen_; }
    rep::Paginador* Paginas() { return paginador_.get(); }

    // Print to a PDF file and export as tab-separated text, asking for the file.
    void Imprime();
    void Exporta();

    QPushButton *cmdPrimero, *cmdAnterior, *cmdSiguiente, *cmdUltimo, *cmdImprimir, *cmdExportar;
    QComboBox* cboZoom;
    QLabel *lblPagina, *Imagen;
    QScrollArea* Marco;

private:
    void Pinta();
    // Asks for a file and writes it with `escribe`; failures are shown as `rutina`'s.
    void Guarda(const QString& rutina, const QString& filtro, const QString& extension,
                const std::function<void(const QString&)>& escribe);
    void Error(const QString& rutina, const std::exception& e);
    QString Formula(const QString& nombre) const;

    KstrContexto& ctx_;
    ado::Connection cnx_;
    const rep::Definicion* def_ = nullptr;
    std::unique_ptr<rep::Paginador> paginador_;
    QImage imagen_;
    int pagina_ = 1;
    int zoom_ = 100;
};

}  // namespace kstr
