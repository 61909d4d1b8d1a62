#pragma once
// A list of allowed values attached to grid columns: while such a cell is edited, F4,
// Alt+Down or the cell's button drops the list open under the cell, positioned on the row
// whose value matches the cell; choosing a row puts the value of its data field into the
// cell as a typed edit would. The rows come from a FuenteFilas (a lookup query).
#include "platform/widgets/grid/ListaEmergente.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace kstr {

class DBDropDown : public ListaEmergente {
public:
    explicit DBDropDown(QWidget* parent = nullptr);

    // The field whose value a choice puts into the cell; the first field by default.
    void PonCampoDatos(const QString& nombre);
    QString CampoDatos() const { return campoDatos_; }
    int IndiceCampoDatos() const;
    // Row whose data field equals the text (trimmed, case-insensitive), -1 for none.
    int FilaDeValor(const QString& texto) const;

    // Opens under `celdaGlobal` (a cell's rectangle on the screen) and calls `elegido` with
    // the chosen value.
    void AbrePara(const QRect& celdaGlobal, const QString& texto, std::function<void(const QVariant&)> elegido);

private:
    QString campoDatos_;
    std::function<void(const QVariant&)> elegido_;
};

}  // namespace kstr
