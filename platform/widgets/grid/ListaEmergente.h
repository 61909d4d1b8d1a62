#pragma once
// The pop-up table that the drop-down lists open: the rows of a FuenteFilas in chosen
// fields, with captions and widths in twips, a current row, and callbacks for choosing,
// closing, moving, header clicks and keys. Building block of DBDropDown and DBCombo.
#include "platform/widgets/grid/FuenteFilas.h"

#include <QFrame>
#include <functional>
#include <memory>
#include <vector>

class QTableView;

namespace kstr {

namespace detalle {
class ModeloLista;
}

class ListaEmergente : public QFrame {
public:
    explicit ListaEmergente(QWidget* parent = nullptr);
    ~ListaEmergente() override;

    void PonFuente(FuenteFilas* f);
    FuenteFilas* Fuente() const { return fuente_; }
    // Fields shown, in order; empty shows every field.
    void PonCampos(const std::vector<int>& campos);
    int Columnas() const;
    int CampoDeColumna(int c) const;
    void PonTitulo(int c, const QString& t);
    QString Titulo(int c) const;
    void PonAnchoColumna(int c, double twips);
    void PonTitulosVisibles(bool v);
    void PonTamano(double anchoTwips, double altoTwips);
    // The height given is a most: the list is as high as its rows need.
    void PonAltoSegunFilas(bool v) { altoSegunFilas_ = v; }

    int FilaActual() const { return actual_; }
    // Moves the current row; raises AlMover when it changed.
    void PonFilaActual(int f);
    void Recarga();

    // Shows the list with its top-left corner at `global`, at least `anchoMinimo` pixels
    // wide and wider, within the screen, when its columns need it. Columns without a width of
    // their own fit their texts; the last one takes the room left.
    void Muestra(const QPoint& global, int anchoMinimo = 0);
    void Oculta();
    bool Abierta() const { return isVisible(); }

    std::function<void(int fila)> AlElegir;     // click or Enter on a row; the list closes after it
    std::function<void()> AlCerrar;             // every close, chosen or not
    std::function<void(int fila)> AlMover;      // the current row moved
    std::function<void(int col)> AlClicTitulo;
    std::function<void(int& caracter)> AlTecla; // character keys; 0 discards

    QTableView* Vista() const { return vista_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    bool Filtra(QObject* o, QEvent* e);
    int Px(double twips) const;
    FuenteFilas* fuente_ = nullptr;
    int observador_ = 0;
    std::unique_ptr<detalle::ModeloLista> modelo_;
    QTableView* vista_;
    std::vector<double> anchos_;
    int actual_ = -1;
    double ancho_ = 4935, alto_ = 3240;
    bool altoSegunFilas_ = false;
};

}  // namespace kstr
