#pragma once
// Helpers of the grid and list tests: readable QString failures, a window holding a grid,
// keys sent to whatever has the focus, and a source that never tells what changed (as a
// record set changed behind the grid's back).
#include "platform/widgets/grid/DBGrid.h"
#include "platform/widgets/grid/FuenteFilas.h"

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <ostream>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kstr::test {

// Keys go to the widget with the focus, as typed keys do.
inline QWidget* Foco(QWidget* respaldo) {
    QWidget* f = QApplication::focusWidget();
    return f ? f : respaldo;
}
inline void Pulsa(QWidget* respaldo, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(Foco(respaldo), k, m);
}
inline void Escribe(QWidget* respaldo, const QString& texto) {
    for (QChar c : texto) QTest::keyClick(Foco(respaldo), c.toLatin1());
}

// A top-level window holding one grid, shown offscreen and active.
struct VentanaGrid {
    QWidget ventana;
    DBGrid* grid;
    explicit VentanaGrid(int ancho = 800, int alto = 400) {
        grid = new DBGrid(&ventana);
        grid->setGeometry(0, 0, ancho, alto);
        ventana.resize(ancho, alto);
        ventana.show();
        ventana.activateWindow();
        (void)QTest::qWaitForWindowExposed(&ventana);
        grid->setFocus();
        QApplication::processEvents();
    }
};

// Rows in a plain vector; no change is ever announced.
class FuenteMuda : public FuenteFilas {
public:
    explicit FuenteMuda(std::vector<QString> campos) : campos_(std::move(campos)) {}
    std::vector<std::vector<QVariant>> filas;
    std::vector<Marcador> ids;
    Marcador siguiente = 100;
    int lecturas = 0;
    void Agrega(std::vector<QVariant> v) {
        v.resize(campos_.size());
        filas.push_back(std::move(v));
        ids.push_back(siguiente++);
    }
    int Campos() const override { return int(campos_.size()); }
    QString NombreCampo(int c) const override { return campos_[size_t(c)]; }
    int Filas() const override { return int(filas.size()); }
    QVariant Valor(int f, int c) const override {
        ++const_cast<FuenteMuda*>(this)->lecturas;
        return filas[size_t(f)][size_t(c)];
    }
    Marcador MarcadorDe(int f) const override { return ids[size_t(f)]; }
    int FilaDe(Marcador m) const override {
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == m) return int(i);
        return -1;
    }
    void PonValor(int f, int c, const QVariant& v) override { filas[size_t(f)][size_t(c)] = v; }
    int AgregaFila() override {
        Agrega({});
        return Filas() - 1;
    }
    void BorraFila(int f) override {
        filas.erase(filas.begin() + f);
        ids.erase(ids.begin() + f);
    }
    void Reconsulta() override {}
    // Moves the position silently, as a record set's MoveLast would.
    void Mueve(int f) { actual_ = f; }

private:
    std::vector<QString> campos_;
};

}  // namespace kstr::test
