#pragma once
// What a router's main window does without its widgets: loads the channel grid from the
// acquisition configuration database that TavDirec.ZUL names first (the router's channels
// joined with their clocks), and stores the grid's edits into the channel and clock tables.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/grid/EnlaceDatos.h"
#include "routers/RuteadorContexto.h"

#include <memory>

namespace kstr {

// The channel grid's rows: the joined record set, whose cells are stored into the channel
// table (found by its channel number) or the clock table (by its clock number). Rows are
// neither added nor deleted here. After a store the rows are read again and the grid stays
// on the row it was on.
class FuenteCanales : public FuenteRecordset {
public:
    explicit FuenteCanales(const DatosRuteador& d) : d_(d) {}
    void PonOrigen(ado::Connection* cnx, ado::Recordset* rs) {
        cnx_ = cnx;
        PonRecordset(rs);
    }
    void PonValor(int fila, int campo, const QVariant& v) override;
    int AgregaFila() override;
    void BorraFila(int fila) override;
    bool SoloLectura() const override { return !Recordset() || !Recordset()->IsOpen(); }

private:
    const DatosRuteador& d_;
    ado::Connection* cnx_ = nullptr;
};

class TavRuteadorProc {
public:
    explicit TavRuteadorProc(RuteadorContexto& ctx);
    ~TavRuteadorProc();

    // Loads the channels. True when RsConfig, RsCanales and the grid's rows hold the channels
    // of the database TavDirec.ZUL names now (its router tables made when it lacks them);
    // false after the failure has been told, the previous load kept. A wrong database
    // password is asked (an empty answer gives up silently) and a damaged file repaired by the
    // core's road, then the load runs again. A database that does not exist is told with the
    // path hint and FinEstacion is thrown: the router ends.
    bool Reinicia();

    // Runs `consulta` on the connection of the last load and makes its rows the grid's
    // (RsCanales stays). Throws on failure; the grid then shows no rows.
    void Vista(const QString& consulta);
    // RsCanales becomes a copy of the rows the grid shows now.
    void CopiaCanales();

    // The record set of the last load and a clone of it; null before the first.
    ado::Recordset* RsConfig() const { return rsConfig_.get(); }
    ado::Recordset* RsCanales() const { return rsCanales_.get(); }
    FuenteCanales& Fuente() { return fuente_; }
    // The connection string of the last load attempt (with the password).
    const QString& CadenaData1() const { return cadena_; }

    // The caption of the chooser button: the database's file name after its last "\" or "/".
    static QString NombreArchivo(const QString& ruta);

private:
    RuteadorContexto& ctx_;
    FuenteCanales fuente_;
    QString cadena_;
    std::unique_ptr<ado::Connection> cnx_;
    std::unique_ptr<ado::Recordset> rsConfig_, rsCanales_;
};

}  // namespace kstr
