#pragma once
// The rows of an editable master list: the record set of its binding control, plus at most
// one new row. A new row lives in memory from the moment the grid starts it (with the values
// of AlAgregar) until its first value is stored: then AntesGrabar checks and completes the
// whole row (it may change values or refuse with ErrorVB) and the row is inserted with all its
// values in one write, so a master row is never stored without its key. A new row that the
// grid leaves before any value is stored is abandoned. A value stored in a saved row passes
// through AntesGrabar too and is written with whatever the check changed.
#include "platform/widgets/grid/EnlaceDatos.h"

#include <QVariantMap>
#include <functional>
#include <utility>
#include <vector>

namespace kstr {

namespace err {
// A save check refused the row; it has told the user why.
constexpr long GrabacionCancelada = 3712;
}  // namespace err

class FuenteMaestro : public FuenteFilas {
public:
    explicit FuenteMaestro(FuenteRecordset& base);
    ~FuenteMaestro() override;

    // Values a new row starts with, by field name (fields not in the list are ignored).
    std::function<std::vector<std::pair<QString, QVariant>>()> AlAgregar;
    // Runs before a row is written, with its values by field name (`nueva` for a row not yet
    // stored); throwing refuses the write and leaves the row as it was.
    std::function<void(QVariantMap& fila, bool nueva)> AntesGrabar;

    // True while a new row is held and not yet stored.
    bool TieneNueva() const { return nueva_; }
    // Drops the held new row.
    void Abandona();

    int Campos() const override { return base_.Campos(); }
    QString NombreCampo(int campo) const override { return base_.NombreCampo(campo); }
    TipoDato Tipo(int campo) const override { return base_.Tipo(campo); }
    int Filas() const override { return base_.Filas() + (nueva_ ? 1 : 0); }
    bool HayMasFilas() const override { return base_.HayMasFilas(); }
    void TraeMasFilas() override { base_.TraeMasFilas(); }
    QVariant Valor(int fila, int campo) const override;
    Marcador MarcadorDe(int fila) const override;
    int FilaDe(Marcador m) const override;
    void PonValor(int fila, int campo, const QVariant& v) override;
    int AgregaFila() override;
    void BorraFila(int fila) override;
    void Reconsulta() override;
    bool SoloLectura() const override { return base_.SoloLectura(); }
    int FilaActual() const override;
    void PonFilaActual(int fila) override;

private:
    bool EsNueva(int fila) const { return nueva_ && fila == base_.Filas(); }
    QVariantMap FilaComoMapa(int fila) const;
    void GrabaNueva();
    // Runs `pon` (which sets the values of one row) and updates the row; on failure the edit
    // is cancelled and the error goes on. The record set's own notices are not passed on.
    void Escribe(ado::Recordset& rs, const std::function<void()>& pon);

    FuenteRecordset& base_;
    int observador_ = 0;
    bool nueva_ = false;
    std::vector<QVariant> valores_;   // the held row, by field
    bool avisando_ = false;
};

}  // namespace kstr
