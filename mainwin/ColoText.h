#pragma once
// The grid colour dialog: the five row backgrounds and five cell text colours with which the
// data-sheet grid marks the status of rows and values (palette record 18 of ColoresV.ZUL).
// A double click on a sample chooses its colour; OK stores the ten colours and the grid uses
// them at once.
#include "mainwin/Contexto.h"

#include <QDialog>
#include <array>
#include <exception>

class QGroupBox;
class QLabel;
class QPushButton;

namespace kstr {

class ColoText : public QDialog {
    Q_OBJECT
public:
    explicit ColoText(KstrContexto& ctx, QWidget* parent = nullptr);

    QGroupBox* Frame1;                   // row backgrounds
    QGroupBox* Frame2;                   // text colours
    std::array<QLabel*, 6> lblBack{};    // 1..5
    std::array<QLabel*, 6> lblFore{};    // 1..5
    QPushButton* cmdReset;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // A read or write error of the palette file, for the menu's handler to report; the
    // dialog closes after a write error.
    std::exception_ptr Fallo;

    // The colours the samples show now (index 0 unused).
    const std::array<uint32_t, 6>& Fondos() const { return fondos_; }
    const std::array<uint32_t, 6>& Frentes() const { return frentes_; }

    void cmdReset_Click();
    void cmdOK_Click();
    // The colour dialog for sample i of the backgrounds (fondo) or of the text colours.
    void EligeMuestra(bool fondo, int i);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Pinta();
    KstrContexto& ctx_;
    PaletaRec paleta_;
    int16_t degradado_ = 0;
    std::array<uint32_t, 6> fondos_{}, frentes_{};
};

}  // namespace kstr
