#pragma once
// The multi-selection list of formats, machines or products: fills the shared key list of its
// kind (ListaFormatos, ListaMaquinas, ListaProductos) with the rows the user selects, for the
// database-wide reports and analyses. Set Tipo and Modo, then exec(); with Modo "AUTO" every
// row is taken without showing anything.
#include "mainwin/Contexto.h"
#include "platform/widgets/grid/DBGrid.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QLabel;
class QPushButton;

namespace kstr {

class SelForm : public QDialog {
    Q_OBJECT
public:
    explicit SelForm(KstrContexto& ctx, QWidget* parent = nullptr);
    ~SelForm() override;

    QString Tipo;   // "FORMA", "MAQUI" or "PRODU"
    QString Modo;   // "AUTO": select everything and accept unseen

    DBGrid* Table1;
    QLabel* Label1;       // caption of the count
    QLabel* lblCuenta;    // number of rows selected
    QPushButton* cmdAceptar;
    QPushButton* cmdTodo;

    // Loads the rows (database errors reach the caller), then runs unseen ("AUTO") or shows
    // the window until it unloads.
    int exec() override;

    void cmdTodo_Click();
    void cmdAceptar_Click();

private:
    void Carga();
    void Table1_FilterChange();
    void Cuenta();

    KstrContexto& ctx_;
    std::unique_ptr<FuenteMemoria> filas_;
    QHash<Marcador, QString> claves_;
    QString campoClave_, campoDescripcion_;
};

}  // namespace kstr
