/*
 * Shows a message and an icon in a modal dialog of fixed size that ends by timer, click or key.
 * The public fields have to be set before the box is shown, because the first showEvent calls
 * Carga, which reads them once to size, fill, place and time the box. The timer, a click and a
 * character key all end in accept, so the result does not tell them apart.
 */
#include "mainwin/MensaBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <cmath>

namespace kstr {

namespace {
constexpr double kTwipsPorPixel = 15.0;
// At 15 twips a pixel, 6630 twips become 442 pixels.
int Px(double twips) { return int(std::lround(twips / kTwipsPorPixel)); }
}  // namespace

MensaBox::MensaBox(QWidget* parent, Interaccion* ui)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui_(ui) {
    setObjectName("MensaBox");
    setModal(true);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setFixedSize(32, 32);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setFixedSize(Px(5550), Px(2850));
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &QDialog::accept);
    auto* l = new QHBoxLayout(this);
    l->addWidget(Image1, 0, Qt::AlignTop);
    l->addWidget(Label1, 1);
}

double MensaBox::AltoTwips(qsizetype largo) { return 1200.0 + double(largo) / 60.0 * 300.0; }

void MensaBox::Carga() {
    setFixedSize(Px(6630), Px(AltoTwips(Mensaje.size())));
    // The label follows the box but stays between 20 and 190 pixels: an empty message gives a box
    // of 80 pixels and a label of 60.
    Label1->setFixedHeight(std::min(Px(2850), std::max(20, height() - 20)));
    Label1->setText(Mensaje);
    QStyle::StandardPixmap icono;
    bool hayIcono = true;
    switch (Icono) {
        case 16: icono = QStyle::SP_MessageBoxCritical; break;
        case 32: icono = QStyle::SP_MessageBoxQuestion; break;
        case 48: icono = QStyle::SP_MessageBoxWarning; break;
        case 64: icono = QStyle::SP_MessageBoxInformation; break;
        default: hayIcono = false; icono = QStyle::SP_MessageBoxInformation; break;
    }
    if (hayIcono) Image1->setPixmap(style()->standardIcon(icono).pixmap(32, 32));
    else Image1->clear();
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    if (ui_) ui_->Beep();
    else QApplication::beep();
    if (Duracion > 0) Timer1->start(std::max(1, int(std::lround(Duracion * 1000))));
}

void MensaBox::showEvent(QShowEvent* e) {
    // A later show of the same box keeps its first text and size, without a beep or a new timer
    // start.
    if (!cargado_) {
        cargado_ = true;
        Carga();
    }
    QDialog::showEvent(e);
}

void MensaBox::keyPressEvent(QKeyEvent* e) {
    // Keys without text, such as Shift or an arrow, are left to QDialog.
    if (!e->text().isEmpty()) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void MensaBox::mouseReleaseEvent(QMouseEvent*) { accept(); }

}  // namespace kstr
