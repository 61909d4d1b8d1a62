#pragma once
// The channel set-up editor of the shown port: the port's description and connection, and per
// channel its description and sequences, with a tree of the port's channels and sequences on
// the left and a pick list from the catalog below the fields. Shown modally by the station
// window, which renumbers the sequences when it has closed; readings go on meanwhile. What it
// does is CanalProc's.
#include "acquisition/station/CanalProc.h"
#include "platform/widgets/grid/EnlaceDatos.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kstr {

class DBGrid;
class VatProc;

// Shows list `l` of the catalog (`cadena`) in the pick grid: its columns as wide as given (or as
// their caption when wider), captioned, with their limits and check boxes, and the grid on the
// row whose key equals the list's text, or on none. Answers that row (from 1), or -1. Throws
// when the query fails.
long MuestraListaCatalogo(DBGrid& grid, EnlaceDatos& data, const ListaCanal& l, const QString& cadena);
// Reads a column of the pick grid's current row; an invalid value when there is none.
CanalProc::LectorFila LectorListaCatalogo(DBGrid& grid, EnlaceDatos& data);

class Canal : public QDialog {
    Q_OBJECT
public:
    Canal(TavContexto& ctx, VatProc& vat, int puerto, QWidget* parent = nullptr);
    ~Canal() override;

    QTreeWidget* Tree;
    QLabel *lblPuerto, *lblConex, *lblCanal, *lblSecue, *Label2;
    QLineEdit *txtPuerto, *txtConex, *txtCanal, *txtDescr, *txtSecue;
    // Operator, station, machine, product, format, characteristic: caption, key, description.
    std::array<QLabel*, clave::Cuantas> lblCampo{}, lblDesc{};
    std::array<QLineEdit*, clave::Cuantas> txtClave{};
    QLineEdit *&txtOpera = txtClave[clave::Opera], *&txtEstac = txtClave[clave::Estac];
    QLineEdit *&txtMaqui = txtClave[clave::Maqui], *&txtProdu = txtClave[clave::Produ];
    QLineEdit *&txtForma = txtClave[clave::Forma], *&txtCarac = txtClave[clave::Carac];
    QLabel *&lblOpera = lblDesc[clave::Opera];
    std::array<QLabel*, 3> lblEAdic{}, lblEAVal{};
    std::array<QLineEdit*, 3> txtEAdic{}, txtEAVal{};
    QLabel* lblD1;
    DBGrid* DBGrid1;
    EnlaceDatos Data1;
    QPushButton *cmdAceptar, *bEliminar, *cmdCancelar;

    // The pick list last opened ("CNX", "USU" ... "ADI3"), or "CANAL".
    QString SeccionActiva;
    CanalProc& Proc() { return proc_; }

    void Form_Load();
    void Prender(const QString& seccion);
    void ActPant(int c, int s);
    void Tree_EligeNodo(const QString& texto);
    void txtCanal_Change();
    void txtCanal_GotFocus();
    // A pick field took the focus: its list, on the row of its text.
    void Elige(const QString& seccion);
    void DBGrid1_EligeClave();
    void DBGrid1_EligeAdicional();
    void cmdAceptar_Click();
    void bEliminar_Click();
    void cmdCancelar_Click();

    // The page as the fields hold it, and back.
    PaginaCanal Pagina() const;
    void Muestra(const PaginaCanal& p);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ActArbol();
    CanalProc::LectorFila Lector();

    TavContexto& ctx_;
    CanalProc proc_;
    bool enlazando_ = false;
};

}  // namespace kstr
