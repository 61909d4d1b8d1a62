#pragma once
// The print layout dialog: how many charts share a printed sheet, where each one's cell lies
// and how wide its lines are, whether the printer moves to a new sheet after the last cell,
// and the colour mode. OK stores the program's print layout record and KTIMPRE.ZUL; closing
// otherwise discards the changes. Its work is in DialimprProc.
#include "reports/DialimprProc.h"

#include <QDialog>
#include <QImage>
#include <QPageLayout>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kstr {

struct KstrContexto;
class VentanasPrograma;

class Dialimpr : public QDialog {
    Q_OBJECT
public:
    // `orientacion`, when given, is the program printer's orientation: the printer set-up
    // reads and changes it.
    Dialimpr(KstrContexto& ctx, QPageLayout::Orientation* orientacion = nullptr, QWidget* parent = nullptr);

    // The printer set-up dialog: answers the orientation chosen, nothing when cancelled.
    std::function<std::optional<QPageLayout::Orientation>(QPageLayout::Orientation actual)> PreparaImpresora;

    void ComboGraficas_Click();
    void VerCelda(int i);
    void BImpresora_Click();
    // OK: stores and closes; a failed write is told and the dialog stays open.
    void Aceptar_Click();
    const impre::Diseno& Estado() const { return d_; }
    const QImage& Imagen() const { return imagen_; }

    QComboBox* ComboGraficas;
    QCheckBox* chkAvanzar;
    QPushButton *BImpresora, *Aceptar;
    std::array<QRadioButton*, 5> optCelda{};   // 1..4
    // Per cell 1..4: height, top, width, left, line width.
    std::array<std::array<QLineEdit*, 5>, 5> txt{};
    std::array<QRadioButton*, 3> optColor{};
    QLabel* Diseno;

private:
    void MuestraCelda(int i);
    void LeeCajas();
    void DibujaDiseno();
    void Cambio(int celda, impre::Campo c);

    KstrContexto& ctx_;
    QPageLayout::Orientation* orientacion_;
    impre::Diseno d_;
    std::array<QWidget*, 5> grupo_{};
    bool redibujar_ = false;
    QImage imagen_;
};

// Registers the dialog under the name the main window's menu opens.
void RegistraDialimpr(VentanasPrograma& v, QPageLayout::Orientation* orientacion = nullptr);

}  // namespace kstr
