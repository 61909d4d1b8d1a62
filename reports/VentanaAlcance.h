#pragma once
// The window part of the scope reports: the scope buttons (formats, machines, products through
// SelForm), the data-range button (SeleDato), the report language list, the font button, the
// progress label, the report button and, in "AUTO" mode, the unattended run. A report window
// derives from it, adds its own inputs to `Propias` and answers its report (MarcoAlcance).
//
// The report button runs the report into a page (HazInforme), opens it with the desktop's
// program and hands it to the mail window; in "AUTO" mode (set Modo before exec()) the first
// activation chooses every format, machine and product, takes the date window from the start of
// the command line's period (field 3) to now, runs the report, mails the page to field 2 of the
// command line and closes the window 5 s later (the keys SelForm chose are then the scope, one
// key included: no sheet is open in that mode). The page is deleted when the next one is made
// and when the window closes. The open sheet of the main program is never touched.
//
// An unattended run that fails (no configuration database, a page that cannot be written, the
// mail refused) sets ctx.EstadoModo to salida::Error; the messages go through ctx.ui, which
// the start-up points at standard error in that mode.
#include "core/base/Rutinas.h"
#include "mainwin/Contexto.h"
#include "reports/MarcoAlcance.h"

#include <QDialog>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace kstr {

class VentanaAlcance : public QDialog {
    Q_OBJECT
public:
    // `nombre` the window's name (object name and failure places), `tablaCaption` the table
    // whose text 0 is the caption.
    VentanaAlcance(KstrContexto& ctx, QWidget* padre, const QString& nombre, int tablaCaption);
    ~VentanaAlcance() override;

    QString Modo;                 // "AUTO": unattended
    FuenteVentana Fuente;         // the report font (FuenteFont, FuentePtos, FuenteNegr, FuenteItal)
    QString RutaReporte;          // the page of the last run

    QGroupBox *FrameAlcance, *FrameSubgrupo, *FrameIdioma;
    QPushButton *bFormato, *bMaquina, *bProceso, *bSelDato;
    QListWidget* lstIdioma;
    QPushButton *Letra, *BPreparar;
    QLabel* Label3;               // progress line
    QTimer* Timer1;               // unload timer of the unattended run

    // How the page is shown and mailed; a test may put its own. Envia answers whether the mail
    // went (the interactive window's answer is not asked: true).
    std::function<void(const QString& ruta)> Muestra;
    std::function<bool(const QString& ruta, const QString& para, bool automatico)> Envia;

    // The scope buttons: the list reset rule, SelForm of `tipo` ("FORMA", "MAQUI", "PRODU"),
    // the new count on the caption.
    void EligeAlcance(const QString& tipo);
    // The report button; false when no page was made or (unattended) the mail was refused.
    bool BPreparar_Click();
    // The report language 1..7 (the program language without a choice).
    int IdiomaInforme() const;
    bool Automatico() const { return Modo == "AUTO"; }
    // The date window of this run.
    QDateTime Desde() const { return desde_; }
    QDateTime Hasta() const { return hasta_; }

protected:
    // The report of this run, made when the report button is pressed.
    virtual std::unique_ptr<InformeAlcance> Informe() = 0;
    // Before the report runs (a report stores its own choices).
    virtual void AntesDeInforme() {}
    // The layout for the report's own inputs.
    QVBoxLayout* Propias;
    KstrContexto& ctx_;

    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void Activa();
    void Captions();
    void Fin(int estado);

    QString nombre_;
    bool activado_ = false;
    QDateTime desde_, hasta_;
};

// Shows a scope report window modally with Modo `modo` (the registered windows' body).
template <class V>
void MuestraInformeAlcance(KstrContexto& ctx, const QString& modo) {
    V v(ctx, nullptr);
    v.Modo = modo;
    v.exec();
}

}  // namespace kstr
