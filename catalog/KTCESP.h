#pragma once
// The limit history editor: the ESP rows of one characteristic of one product on one machine
// in date order, in a bound grid whose edits go straight to the table. A new row starts with
// the keys and the limits 0.0 / 0.5 / 1.0 and is stored once it has a date; the key columns
// lose the characters keys may not hold, with a warning for each.
#include "catalog/FuenteMaestro.h"
#include "mainwin/Contexto.h"
#include "platform/widgets/grid/DBGrid.h"
#include "platform/widgets/grid/EnlaceDatos.h"

#include <QDialog>
#include <memory>

namespace kstr {

class KTCESP : public QDialog {
    Q_OBJECT
public:
    KTCESP(KstrContexto& ctx, const QString& maquina, const QString& proceso, const QString& caracteristica,
           QWidget* parent = nullptr);
    ~KTCESP() override;

    const QString Maquina, Proceso, Caracteristica;
    DBGrid* DBGrid1;
    EnlaceDatos Data1;

    // Binds the grid to the rows again, with `col` the current column; failures are shown.
    void FormatoGrid(int col);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void AntesGrabar(QVariantMap& fila, bool nueva);
    KstrContexto& ctx_;
    std::unique_ptr<FuenteMaestro> fuente_;
    bool mostrada_ = false;
};

}  // namespace kstr
