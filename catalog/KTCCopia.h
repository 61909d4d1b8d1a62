#pragma once
// The paste dialog of characteristic settings: it shows the source and the target the
// program remembers (the context's copy and target keys) and, on its button, copies the
// stored settings of the source characteristic, or of every characteristic of the source
// machine and product, onto the target, with one limit history row dated today for each,
// then tells how many were copied and closes. A failure is shown, nothing is copied, and
// the dialog stays open; its close box closes it without copying.
#include "mainwin/Contexto.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kstr {

inline const QString kVentanaCopia = "KTCCopia";

class KTCCopia : public QDialog {
    Q_OBJECT
public:
    explicit KTCCopia(KstrContexto& ctx, QWidget* parent = nullptr);

    QLabel *lblOri, *lblDes;
    QCheckBox* chkTodas;
    QPushButton* bCopiar;

    void Mensaje();
    void bCopiar_Click();

private:
    KstrContexto& ctx_;
};

// Registers the dialog in the program's window registry (KTCCopia, no members).
void RegistraCopia(VentanasPrograma& v);

}  // namespace kstr
