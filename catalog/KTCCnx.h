#pragma once
// The instrument connection editor: every INS row in one bound grid whose edits go straight to
// the table, sorted by a heading click. A new row starts with the serial defaults and is
// written once it has a key; a key with a character outside letters, digits, "_" and "-", or
// an empty one, is refused with a warning and the row stays in edit. A double click hands the
// current row's key back to the caller; the listing button opens the connections listing.
#include "catalog/FuenteMaestro.h"
#include "mainwin/Contexto.h"
#include "platform/widgets/grid/DBGrid.h"
#include "platform/widgets/grid/EnlaceDatos.h"

#include <QDialog>
#include <functional>
#include <memory>

class QPushButton;

namespace kstr {

class VentanasPrograma;

inline const QString kVentanaConexiones = "KTCCnx";

class KTCCnx : public QDialog {
    Q_OBJECT
public:
    // `elegida` receives the key of a double-clicked row (the characteristic editor puts it
    // into its connection box).
    KTCCnx(KstrContexto& ctx, std::function<void(const QString&)> elegida, QWidget* parent = nullptr);
    ~KTCCnx() override;

    DBGrid* DBGrid1;
    EnlaceDatos Data1;
    QPushButton* cmdRepo;
    // The sort clause of the query.
    QString Orden() const { return orden_; }

    // Reads the rows again and lays out the columns, with `col` the current column; failures
    // are shown (a table locked by another user may be retried).
    void FormatoGrid(int col);
    void DBGrid1_HeadClick(int col);
    void DBGrid1_DblClick();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void AntesGrabar(QVariantMap& fila);

    KstrContexto& ctx_;
    std::function<void(const QString&)> elegida_;
    std::unique_ptr<FuenteMaestro> fuente_;
    QString orden_;
    bool mostrada_ = false;
};

// Registers the editor in the program's window registry (KTCCnx; member "Editor", the
// characteristic editor whose txtConex takes a double-clicked key, with optCaptu(1) chosen).
void RegistraConexiones(VentanasPrograma& v);

}  // namespace kstr
