#pragma once
// Grids and lists over record sets.
//
// FuenteRecordset shows the rows of an open ado::Recordset as a FuenteFilas: values are read
// at their positions without moving the cursor, and rows are fetched in batches as the grid
// needs them (never counted ahead), so a large result opens as fast as a small one;
// bookmarks are the record set's, the source's current row is the record set's cursor, and
// a value stored from the grid moves the cursor to its row, sets the field and updates the
// row at once. An empty text stored in a field that is not text is stored as Null.
// Changes made on the record set directly are not announced: refresh or synchronise the
// grid afterwards (the grid synchronises itself after each of its event handlers).
//
// EnlaceDatos is the data-binding control: a connection string, a command type (text), a
// record source (a query); Refresca() runs it and exposes the resulting record set, and
// the grids and lists bound to its Fuente() reread their rows.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/grid/FuenteFilas.h"

#include <QString>
#include <functional>
#include <memory>

namespace kstr {

class FuenteRecordset : public FuenteFilas {
public:
    FuenteRecordset() = default;
    explicit FuenteRecordset(ado::Recordset* rs) : rs_(rs) { Empieza(); }
    // Shows another record set (nullptr: none); bound grids reread.
    void PonRecordset(ado::Recordset* rs);
    ado::Recordset* Recordset() const { return rs_; }
    // Runs each write of a stored value or a new row (the owner may try it again while the
    // database is busy); by default the write runs once.
    using Escritura = std::function<void(const std::function<void()>&)>;
    void PonEscritura(Escritura e) { escritura_ = std::move(e); }

    int Campos() const override;
    QString NombreCampo(int campo) const override;
    TipoDato Tipo(int campo) const override;
    int Filas() const override;
    bool HayMasFilas() const override;
    void TraeMasFilas() override;
    QVariant Valor(int fila, int campo) const override;
    Marcador MarcadorDe(int fila) const override;
    int FilaDe(Marcador m) const override;
    void PonValor(int fila, int campo, const QVariant& v) override;
    int AgregaFila() override;
    void BorraFila(int fila) override;
    void Reconsulta() override;
    bool SoloLectura() const override;
    int FilaActual() const override;
    void PonFilaActual(int fila) override;

private:
    bool Listo() const { return rs_ && rs_->IsOpen(); }
    void Conoce(long posicion) const;
    void Empieza();
    void Escribe(const std::function<void()>& f) { escritura_ ? escritura_(f) : f(); }
    ado::Recordset* rs_ = nullptr;
    Escritura escritura_;
    mutable int conocidas_ = 0;   // rows known to exist
    mutable bool fin_ = false;    // every row has been read
};

class EnlaceDatos {
public:
    EnlaceDatos();
    ~EnlaceDatos();
    EnlaceDatos(const EnlaceDatos&) = delete;
    EnlaceDatos& operator=(const EnlaceDatos&) = delete;

    void PonCadenaConexion(const QString& c) { cadena_ = c; }
    const QString& CadenaConexion() const { return cadena_; }
    static constexpr int ComandoTexto = 1;
    // Only text commands (1) are served; another type fails at Refresca with 3001.
    void PonTipoComando(int t) { tipo_ = t; }
    int TipoComando() const { return tipo_; }
    void PonOrigenRegistros(const QString& sql) { origen_ = sql; }
    const QString& OrigenRegistros() const { return origen_; }
    // Values bound to the "?" markers of the record source, in order (kept for Refresca).
    void PonParametros(const QVariantList& p) { parametros_ = p; }
    const QVariantList& Parametros() const { return parametros_; }
    // Queries that let the record set reach its last rows without reading those before them
    // (ado::ConsultasCola); empty ones read forward only.
    void PonOrigenCola(const ado::ConsultasCola& c) { cola_ = c; }

    // Opens the connection (again when its string changed or it was closed) and runs the
    // record source; the bound controls reread. Failures throw ErrorVB and leave no record set.
    void Refresca();
    // The record set of the last refresh; ErrorVB 3704 when there is none.
    ado::Recordset& Recordset();
    bool TieneRecordset() const { return rs_ && rs_->IsOpen(); }
    // Closes the record set; the bound controls show no rows.
    void Suelta();
    ado::Connection& Conexion() { return cnx_; }
    // What grids and lists bind to; the same object across refreshes.
    FuenteRecordset& Fuente() { return fuente_; }

private:
    QString cadena_;
    QString cadenaAbierta_;
    int tipo_ = ComandoTexto;
    QString origen_;
    QVariantList parametros_;
    ado::ConsultasCola cola_;
    ado::Connection cnx_;
    std::unique_ptr<ado::Recordset> rs_;
    FuenteRecordset fuente_;
};

}  // namespace kstr
