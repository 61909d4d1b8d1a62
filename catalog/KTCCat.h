#pragma once
// The lookup list editor: on the left the list names (for choosing), on the right the rows of
// the chosen list in a bound grid whose edits go straight to AXC. A row is cleaned before it
// is written (upper-case keys without the characters keys may not hold, each reported; the
// current list for an empty list name, ".." for an empty code, 1 for an empty value) and a
// row whose list name or code is left empty is refused. A row written into another list
// moves the left grid to that list after a pause of four seconds. A double click on a list
// name hands it back to the caller; the listing button opens the lookup list listing.
#include "catalog/FuenteMaestro.h"
#include "mainwin/Contexto.h"
#include "platform/widgets/grid/DBGrid.h"
#include "platform/widgets/grid/EnlaceDatos.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace kstr {

class VentanasPrograma;

inline const QString kVentanaListas = "KTCCat";

class KTCCat : public QDialog {
    Q_OBJECT
public:
    // `elegida` receives the list name of a double-clicked row of the left grid (the
    // characteristic editor puts it into its list box).
    KTCCat(KstrContexto& ctx, std::function<void(const QString&)> elegida, QWidget* parent = nullptr);
    ~KTCCat() override;

    DBGrid *DBGrid1, *DBGrid2;
    EnlaceDatos Data1, Data2;
    QLabel* Label2_0;
    QPushButton* cmdRepo;
    // The list a written row goes to, until the left grid has moved to it.
    QString TablaNueva() const { return tablaNueva_; }
    // The list current in the left grid, empty for none.
    QString ListaActual() const;

    void FormateaGrid1();
    void FormateaGrid2();
    void DBGrid1_RowColChange();
    void DBGrid1_DblClick();
    void DBGrid2_AfterUpdate();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void AntesGrabar(QVariantMap& fila);
    void ErrorDatos(bool valores, DBGrid* g, int& respuesta);

    KstrContexto& ctx_;
    std::function<void(const QString&)> elegida_;
    std::unique_ptr<FuenteMaestro> fuente2_;
    QString tablaNueva_;
    bool moviendo_ = false;
};

// Registers the editor in the program's window registry (KTCCat; member "Editor", the
// characteristic editor whose txtCatal takes a double-clicked list name).
void RegistraListas(VentanasPrograma& v);

}  // namespace kstr
