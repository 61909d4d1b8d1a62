#include "routers/TavRuteadorProc.h"

#include "acquisition/station/Tav.h"
#include "core/db/BaseDatos.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"

namespace kstr {

namespace {

// The model column named `campo` (case aside) of table `tabla`, or null.
const ColumnaModelo* ColumnaDe(const QString& tabla, const QString& campo) {
    const TablaModelo* t = TablaDelModelo(tabla);
    if (!t) return nullptr;
    for (const auto& c : t->columnas)
        if (c.nombre.compare(campo, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const ErrorVB kNoPermitido(ado::err::OperacionNoPermitida, "Channels are not added or deleted in this grid.", "kstr");

}  // namespace

void FuenteCanales::PonValor(int fila, int campo, const QVariant& v) {
    ado::Recordset* rs = Recordset();
    if (!rs || !rs->IsOpen() || !cnx_)
        throw ErrorVB(ado::err::ObjetoCerrado, "Operation is not allowed when the object is closed.", "kstr");
    const QString nombre = rs->Fields(campo).Name();
    // A clock column goes to the clock row, any other to the channel row.
    QString tabla = d_.modelo->relojes, clave = "CLAVE";
    const ColumnaModelo* col = ColumnaDe(tabla, nombre);
    if (!col) {
        tabla = d_.modelo->canales;
        clave = "PUERT";
        col = ColumnaDe(tabla, nombre);
    }
    if (!col) throw ErrorVB(ado::err::OperacionNoPermitida, "Field '" + nombre + "' cannot be updated.", "kstr");
    const QVariant llave = rs->ValorEn(fila + 1, rs->IndiceCampo(clave));
    if (llave.isNull() || !llave.isValid())
        throw ErrorVB(ado::err::FilaNoEncontrada, "The channel has no row of " + tabla + " to store " + nombre + " in.",
                      "kstr");
    QVariant valor = v;
    if (valor.typeId() == QMetaType::QString && valor.toString().trimmed().isEmpty() && col->tipo != TipoModelo::Texto)
        valor = QVariant();
    if (cnx_->Execute("UPDATE [" + tabla + "] SET [" + col->nombre + "] = ? WHERE [" + clave + "] = ?", {valor, llave}) ==
        0)
        throw ErrorVB(ado::err::FilaNoEncontrada,
                      "Row cannot be located for updating. Some values may have been changed since it was last read.",
                      "kstr");
    Reconsulta();
    TraeTodo();
    if (fila < Filas()) PonFilaActual(fila);
}

int FuenteCanales::AgregaFila() { throw kNoPermitido; }
void FuenteCanales::BorraFila(int) { throw kNoPermitido; }

TavRuteadorProc::TavRuteadorProc(RuteadorContexto& ctx) : ctx_(ctx), fuente_(ctx.Datos) {}

TavRuteadorProc::~TavRuteadorProc() { fuente_.PonOrigen(nullptr, nullptr); }

void TavRuteadorProc::Vista(const QString& consulta) {
    if (!cnx_) throw ErrorVB(ado::err::ObjetoCerrado, "Operation is not allowed when the object is closed.", "kstr");
    fuente_.PonOrigen(nullptr, nullptr);
    rsConfig_.reset();
    auto rs = std::make_unique<ado::Recordset>();
    rs->Open(consulta, *cnx_);
    rsConfig_ = std::move(rs);
    fuente_.PonOrigen(cnx_.get(), rsConfig_.get());
}

void TavRuteadorProc::CopiaCanales() {
    if (rsConfig_) rsCanales_ = std::make_unique<ado::Recordset>(rsConfig_->Clone());
}

QString TavRuteadorProc::NombreArchivo(const QString& ruta) {
    const qsizetype k = std::max(ruta.lastIndexOf('\\'), ruta.lastIndexOf('/'));
    return k < 0 ? ruta : ruta.mid(k + 1);
}

bool TavRuteadorProc::Reinicia() {
    Interaccion& ui = *ctx_.ui;
    const DatosRuteador& d = ctx_.Datos;
    QString ruta;
    // A repaired file or a typed password loads again; a file that stays damaged is told.
    for (int intento = 0;; ++intento) {
        try {
            PunteroOcupado ocupado(ui);
            ruta = RutaTavConf(ctx_);
            ConexionRec jet = ctx_.Cnx;
            cadena_ = ConnStr(jet, kJet4, BuscaArchivo(ruta));
            auto cnx = std::make_unique<ado::Connection>();
            cnx->Open(cadena_);
            AseguraTablasRuteadores(*cnx);
            auto rs = std::make_unique<ado::Recordset>();
            rs->Open(ConsultaCanales(d), *cnx);
            // Every row is read now: damage in the file shows at the load, not in the grid.
            if (!rs->Eof()) {
                rs->MoveLast();
                rs->MoveFirst();
            }
            auto clon = std::make_unique<ado::Recordset>(rs->Clone());
            fuente_.PonOrigen(nullptr, nullptr);
            rsCanales_ = std::move(clon);
            rsConfig_ = std::move(rs);
            cnx_ = std::move(cnx);
            fuente_.PonOrigen(cnx_.get(), rsConfig_.get());
            ctx_.RutaConfTav = ruta;
            return true;
        } catch (const std::exception& e) {
            const auto* vb = dynamic_cast<const ErrorVB*>(&e);
            const ErrorVB error = vb ? *vb : ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), d.programa);
            const QString texto = TextoError(d.ventana + ". Reinicia.", error, MascaraClave(cadena_)) + "\n\n";
            switch (error.Numero()) {
            case ado::err::ClaveIncorrecta:
            case ado::err::ArchivoDanado:
            case ado::err::FormatoNoReconocido: {
                if (intento >= 2) {
                    ui.Mensaje(texto, mb::Exclamation);
                    return false;
                }
                // The core asks for the password (kept in ClaveBD) or repairs the file beside
                // itself; then the load runs again.
                ado::Connection prueba;
                if (!OpenDBOK(cadena_, prueba, ctx_.Cnx, ui, ctx_.Lang)) return false;
                continue;
            }
            case ado::err::FalloNoEspecificado:
                ui.Mensaje(texto + "Si la ruta de acceso está equivocada por favor " + d.corrijala + " en el archivo " +
                               ctx_.Dir.DirParam + "TavDirec.ZUL\n",
                           mb::Critical);
                throw FinEstacion{salidaTav::Error};
            case ado::err::ProveedorNoCarga: ui.Mensaje(texto + ctx_.Lang.T(13, 4) + "\n\n", mb::Exclamation); return false;
            default: ui.Mensaje(texto, mb::Exclamation); return false;
            }
        }
    }
}

}  // namespace kstr
