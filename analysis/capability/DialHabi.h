#pragma once
// The options dialog of the capability summary: the scope (formats, machines, products, each
// chosen in the multi-selection list), the three periods, the data selection, the minimum of
// values, the out-of-control class and the chart language. "Aceptar" stores them (and, with
// "Guardar" ticked, writes GRAFPARM.ZUL and SELEDATA.ZUL); a minimum that is not a whole
// number keeps it open with a message. Closing it otherwise stores nothing.
#include "analysis/capability/DialHabiProc.h"
#include "mainwin/Contexto.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kstr {

class DialHabi : public QDialog {
    Q_OBJECT
public:
    explicit DialHabi(KstrContexto& ctx, QWidget* parent = nullptr);

    QGroupBox *Frame1, *Frame2, *Frame3, *Frame4;   // scope, periods, subgroups, language
    QPushButton *bFormatos, *bMaquinas, *bProductos, *bSelDato, *cmdAceptar;
    std::array<QDateEdit*, 4> FecI{}, FecF{};        // 1..3
    QLabel *lblInicial, *lblFinal, *lblMinimo;
    QLineEdit* txtMinimo;
    QCheckBox *chkFuera, *chkGuardar;
    QListWidget* lstIdioma;

    // Fills the controls (once, when first shown).
    void Form_Load();
    // A scope button: its list reset when it holds at most one key, the multi-selection list
    // shown, the new count in the caption.
    void Alcance_Click(const QString& tipo);
    void bSelDato_Click();
    void cmdAceptar_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Captions();
    void MuestraFechas(int desde, int hasta);

    KstrContexto& ctx_;
    bool cargada_ = false;
};

// A scope button of a window over the plant: the list of `tipo` ("FORMA", "MAQUI", "PRODU")
// holding at most one key becomes the current selection's key alone, then the user chooses it
// in SelForm; a failure is shown under `lugar` + " SelForm.".
void EligeAlcance(KstrContexto& ctx, QWidget* padre, const QString& tipo, const QString& lugar);

}  // namespace kstr
