#pragma once
// The server engines, reached through unixODBC with the driver set for each provider.
#include "platform/ado/DialectoServidor.h"
#include "platform/ado/Motor.h"

#include <QString>

namespace kstr::ado::detalle {

class MotorOdbc : public Motor {
public:
    // Connects with the items of a classic provider connection string translated to the
    // driver's keywords. Throws ErrorVB: -2147217843 login refused, -2147220999 driver not
    // loadable, -2147467259 server not reached.
    MotorOdbc(Proveedor p, const QString& driver, const QString& cadena);
    ~MotorOdbc() override;

    std::unique_ptr<Cursor> Abre(const QString& sql, const QVariantList& params) override;
    long long Ejecuta(const QString& sql, const QVariantList& params) override;
    long long UltimoId() override { return -1; }
    void Inicia() override;
    void Confirma() override;
    void Deshace() override;
    QStringList Tablas() override;
    std::vector<InfoColumna> Columnas(const QString& tabla) override;
    QString ColumnaFila() const override { return {}; }
    bool TieneIs() const override { return false; }

    // Throws the diagnostic of handle `h` (of kind `tipo`) as the provider numbers it.
    [[noreturn]] void Falla(short tipo, void* h) const;
    void* Dbc() const { return dbc_; }

private:
    // The statement as this engine takes it, shown to the statement observer first.
    SentenciaAdaptada Adapta(const QString& sql, const QVariantList& params) const;

    void* env_ = nullptr;
    void* dbc_ = nullptr;
    QString clave_;  // only to scrub it from driver messages
    QString servidor_, catalogo_;
    MotorServidor motorServidor_ = MotorServidor::Otro;
};

// The driver connection string for a classic provider connection string.
QString CadenaOdbc(Proveedor p, const QString& driver, const QString& cadena);

}  // namespace kstr::ado::detalle
