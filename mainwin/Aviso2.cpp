#include "mainwin/Aviso2.h"

#include "mainwin/VentanasCompartidasProc.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace kstr {

namespace {
int Px(double twips) { return int(std::lround(twips / 15.0)); }
}  // namespace

Aviso2::Aviso2(QWidget* parent) : QDialog(parent) {
    setObjectName("Aviso2");
    setModal(true);
    Grid1 = new QTableWidget(this);
    Grid1->setObjectName("Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->verticalHeader()->hide();
    auto* l = new QVBoxLayout(this);
    l->addWidget(Grid1);
    resize(Px(150 + 1050 + 1050 + 1800 + 1050 + 900 + 900) + 40, 300);
}

void Aviso2::showEvent(QShowEvent* e) {
    if (!cargado_) Carga();
    QDialog::showEvent(e);
}

void Aviso2::Carga() {
    cargado_ = true;
    setWindowTitle(Titulo + "  ");
    const double anchos[kColumnasAviso2] = {150, 1050, 1050, 1800, 1050, 900, 900};
    const auto filas = FilasAviso2(Mensaje);
    Grid1->clear();
    Grid1->setColumnCount(kColumnasAviso2);
    // Row 0 is the fixed header row.
    Grid1->setRowCount(int(filas.size()) - 1);
    for (int c = 0; c < kColumnasAviso2; ++c) {
        Grid1->setColumnWidth(c, Px(anchos[c]));
        auto* cabecera = new QTableWidgetItem(filas[0][size_t(c)]);
        if (c == 5 || c == 6) cabecera->setTextAlignment(Qt::AlignCenter);
        Grid1->setHorizontalHeaderItem(c, cabecera);
        for (size_t f = 1; f < filas.size(); ++f) {
            auto* celda = new QTableWidgetItem(filas[f][size_t(c)]);
            if (c == 5 || c == 6) celda->setTextAlignment(Qt::AlignCenter);
            Grid1->setItem(int(f) - 1, c, celda);
        }
    }
    Grid1->setCurrentCell(Grid1->rowCount() > 0 ? 0 : -1, 0);
}

}  // namespace kstr
