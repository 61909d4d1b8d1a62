#pragma once
// The frame the three HTML reports of the open sheet share: data range, report language,
// font, and the make button, which writes the page into the data folder
// (<caption>_yymmdd_hhnnss.HTM), opens it with the desktop's program and then offers it in
// the mail window. At most one page of a window remains: the previous one goes when a new
// one is made and when the window closes. Each report writes its own body.
#include "core/base/Rutinas.h"
#include "mainwin/DialogoHoja.h"

#include <QTextStream>
#include <functional>

class QGroupBox;
class QListWidget;
class QVBoxLayout;

namespace kstr {

class ReporteHoja : public DialogoHoja {
    Q_OBJECT
public:
    ReporteHoja(KstrContexto& ctx, KSTRMain& principal, const char* nombre, int tablaTitulo);
    ~ReporteHoja() override;

    QGroupBox *FrameRango, *FrameIdioma;
    QPushButton* cmdRango;
    QListWidget* ListIdioma;
    QPushButton *Letra, *Preparar;
    int ColAbs = 0;              // the characteristic of the grid's current column; 0 none
    QString RutaReporte;         // the page last made
    FuenteVentana Fuente;
    // How the page is shown and offered for mailing (the desktop's program and the mail
    // window unless a caller puts its own).
    std::function<void(const QString&)> Muestra, Envia;

    void Preparar_Click();
    // Makes the page; false when nothing was made (the user has been told why).
    bool HazReporte();

protected:
    // The layout where a report adds its own frames, above the buttons.
    QVBoxLayout* Propias;
    int Idioma() const;          // the report language 1..7
    QString Texto(int item, int tabla) const;
    // What a report decides before anything is made (its characteristic's kind ...).
    virtual bool Puede() { return true; }
    virtual bool ConColumna() const { return true; }
    virtual QString Columnas() const { return "*"; }
    // Writes the body from the first row of `rs`; `sinFilas` when the selection is empty.
    virtual void Cuerpo(QTextStream& f, ado::Recordset& rs) = 0;
    void closeEvent(QCloseEvent* e) override;

private:
    int tabla_;
};

void RegistraReportesHoja(VentanasPrograma& v);

}  // namespace kstr
