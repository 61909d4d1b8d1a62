#pragma once
// The multi-selection list of formats, machines or products over a configuration database:
// fills the caller's key list of that kind with the rows the user selects (a list accepted
// with no row selected stays as it was). Set Tipo and Modo, then exec(); with Modo "AUTO"
// every row is taken without showing anything.
#include "core/settings/Idioma.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"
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
    // `cnx`, `lang`, `ui` and `lista` outlive the window; `lista` holds the keys selected
    // before (they start selected) and receives the new ones.
    SelForm(ado::Connection& cnx, const TablaIdioma& lang, Interaccion& ui, QStringList& lista,
            QWidget* parent = nullptr);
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

    ado::Connection& cnx_;
    const TablaIdioma& lang_;
    Interaccion& ui_;
    QStringList& lista_;
    std::unique_ptr<FuenteMemoria> filas_;
    QHash<Marcador, QString> claves_;
    QString campoClave_, campoDescripcion_;
};

}  // namespace kstr
