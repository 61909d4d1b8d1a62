#pragma once
// A drop-down list of two columns, key and description, over the rows of a FuenteFilas
// (fields 0 and 1 unless told otherwise). Closed, it shows its text; the program or the
// user drops it open (F4, Alt+Down, its button) and closes it (a click or Enter on a row,
// Esc, a click outside, Cierra()).
//
// Events are std::function members called synchronously on the window's thread:
//   AlRecibirFoco / AlPerderFoco   focus entering or leaving the list, by any road (tab, click,
//                                  the window's activation, a menu or other pop-up that closed);
//                                  the list's own pop-up and a window that came back with the
//                                  focus still in the list are no entry and no leaving
//   AlDesplegar                    before the list shows, by the user or by Abre()
//   TeclaPulsada(char&)            Enter (13), Esc (27) and character keys, closed or open;
//                                  0 discards the key
//   AlCambiarSeleccion             the current row moved (the text shows its key first)
//   AlElegir                       a row taken in the open list by a click or Enter (the
//                                  list closes after it)
//   AlCerrar                       every close, whatever closed it
//   ClicCabecera(col)              a click on a column caption of the open list
// Setting the text to a key positions the list on that key's row (keys compared trimmed,
// exact case first); a text that names no row is shown and leaves the current row alone.
#include "platform/widgets/grid/FuenteFilas.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLineEdit;
class QToolButton;

namespace kstr {

class ListaEmergente;

class DBCombo : public QWidget {
public:
    explicit DBCombo(QWidget* parent = nullptr);
    ~DBCombo() override;

    void PonFuente(FuenteFilas* f);
    FuenteFilas* Fuente() const;
    // Fields shown as the list's columns (the first is the key); {0, 1} by default.
    void PonCampos(const std::vector<int>& campos);
    void PonTituloColumna(int c, const QString& t);
    void PonAnchoColumna(int c, double twips);
    void PonTamanoLista(double anchoTwips, double altoTwips);
    void PonTitulosVisibles(bool v);
    // Rereads the rows (after the source ran its query again).
    void Refresca();

    QString Texto() const;
    void PonTexto(const QString& t);
    int Filas() const;
    int FilaActual() const;            // -1 for none
    void PonFilaActual(int f);         // clamped to the rows; -1 clears it
    MarcadorNulo MarcadorActual() const;
    QString TextoColumna(int c) const; // column c of the current row, "" without one
    // Row whose key equals the text, -1 for none.
    int FilaDeClave(const QString& clave) const;

    void Abre();
    void Cierra();
    bool Abierta() const;
    // Gives the list the focus as an entry: AlRecibirFoco runs exactly once, also when the
    // list already held the focus and when the window is not active (its later activation is
    // then no second entry).
    void Enfoca(Qt::FocusReason razon = Qt::OtherFocusReason);

    std::function<void()> AlRecibirFoco;
    std::function<void()> AlPerderFoco;
    std::function<void()> AlDesplegar;
    std::function<void(int& caracter)> TeclaPulsada;
    std::function<void()> AlCambiarSeleccion;
    std::function<void()> AlElegir;
    std::function<void()> AlCerrar;
    std::function<void(int col)> ClicCabecera;

    ListaEmergente* Lista() const { return lista_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool Filtra(QEvent* e);
    void Entra();
    QLineEdit* texto_;
    QToolButton* boton_;
    ListaEmergente* lista_;
    bool dentro_ = false;   // the focus is in the list since its last entry
    int entradas_ = 0;
};

}  // namespace kstr
