#pragma once
// The run-rule editor: for each of the four rule classes (one tab each) the twelve tests
// switched on or off with their k of m, and the four options of the alarm road (restart the
// run count after an alarm, open the logbook by itself on the newest point, require a
// signature, require an entry). Every change goes into the chart parameters at once; there
// is no cancel. The options dialog writes them to GRAFPARM.ZUL when saved.
#include "charts/WecoProc.h"
#include "mainwin/Contexto.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace kstr {

class CuadroImagen;

// The common look of the chart option dialogs: modal, fixed, a close box that leaves them as
// Escape does (nothing applied), all texts in Tahoma 8.25 bold.
void PreparaDialogoOpciones(QDialog& d, const char* nombre);
// Their window flags.
constexpr Qt::WindowFlags kMarcoDialogoOpciones =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
    Qt::WindowCloseButtonHint;

class Weco : public QDialog {
    Q_OBJECT
public:
    explicit Weco(KstrContexto& ctx, QWidget* parent = nullptr);

    QTabBar* SSTab1;
    // Rows 1..12 (index 0 unused).
    std::array<QLineEdit*, kPruebasRegla + 1> txtRuleN1{}, txtRuleM1{};
    std::array<QCheckBox*, kPruebasRegla + 1> chkRule{};
    QLabel* Label2;
    CuadroImagen* Picture1;
    QCheckBox *chkRC, *chkUP, *chkVB, *chkBI;
    QPushButton* bAceptar;

    // The rule class of the selected tab.
    int Clase() const;
    // Selects the tab of rule class `clase` (1..4) and shows its values.
    void PonClase(int clase);
    // Shows the values of the selected tab's class.
    void CargaPestana();
    // Draws the marks of the tests beside the rows.
    void DibujaMarcas();

private:
    KstrContexto& ctx_;
    bool cargando_ = false;
};

}  // namespace kstr
