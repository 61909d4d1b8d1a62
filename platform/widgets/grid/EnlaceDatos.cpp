#include "platform/widgets/grid/EnlaceDatos.h"

#include "platform/ado/Error.h"

namespace kstr {

namespace {

bool EsTexto(ado::Tipo t) {
    return t == ado::adVarChar || t == ado::adLongVarChar || t == ado::adVarWChar || t == ado::adLongVarWChar;
}

}  // namespace

// ---------------------------------------------------------------- FuenteRecordset

namespace {
constexpr int kLote = 256;
}

void FuenteRecordset::Empieza() {
    conocidas_ = 0;
    fin_ = false;
    // A record set that knows its count without reading shows every row at once.
    if (Listo() && rs_->ConteoConocido()) fin_ = true;
    else if (Listo()) TraeMasFilas();
}

void FuenteRecordset::Conoce(long posicion) const {
    if (posicion > conocidas_) conocidas_ = int(posicion);
}

void FuenteRecordset::PonRecordset(ado::Recordset* rs) {
    rs_ = rs;
    Empieza();
    Avisa({CambioFuente::Todo});
}

int FuenteRecordset::Campos() const { return Listo() ? rs_->FieldCount() : 0; }

QString FuenteRecordset::NombreCampo(int campo) const {
    if (!Listo() || campo < 0 || campo >= rs_->FieldCount()) return {};
    return rs_->Fields(campo).Name();
}

TipoDato FuenteRecordset::Tipo(int campo) const {
    if (!Listo() || campo < 0 || campo >= rs_->FieldCount()) return TipoDato::Otro;
    switch (rs_->Fields(campo).Type()) {
    case ado::adSmallInt: case ado::adInteger: case ado::adBigInt: return TipoDato::Entero;
    case ado::adSingle: case ado::adDouble: return TipoDato::Doble;
    case ado::adDate: return TipoDato::Fecha;
    case ado::adBoolean: return TipoDato::Booleano;
    case ado::adVarChar: case ado::adLongVarChar: case ado::adVarWChar: case ado::adLongVarWChar: return TipoDato::Texto;
    default: return TipoDato::Otro;
    }
}

int FuenteRecordset::Filas() const {
    if (!Listo()) return 0;
    // Once everything is read the count costs nothing and follows rows added or deleted.
    if (fin_) return int(rs_->RecordCount());
    // A record set run again behind our back may hold fewer rows.
    if (conocidas_ > 0 && !rs_->BookmarkEn(conocidas_).isValid()) {
        fin_ = true;
        return int(rs_->RecordCount());
    }
    return conocidas_;
}

bool FuenteRecordset::HayMasFilas() const {
    if (!Listo() || fin_) return false;
    if (rs_->BookmarkEn(conocidas_ + 1).isValid()) return true;
    fin_ = true;
    return false;
}

void FuenteRecordset::TraeMasFilas() {
    if (!Listo() || fin_) return;
    for (int i = 0; i < kLote; ++i) {
        if (!rs_->BookmarkEn(conocidas_ + 1).isValid()) {
            fin_ = true;
            return;
        }
        ++conocidas_;
    }
}

QVariant FuenteRecordset::Valor(int fila, int campo) const {
    if (!Listo()) return {};
    return rs_->ValorEn(fila + 1, campo);
}

Marcador FuenteRecordset::MarcadorDe(int fila) const {
    const QVariant b = Listo() ? rs_->BookmarkEn(fila + 1) : QVariant();
    if (!b.isValid()) throw ErrorVB(ado::err::SinFilaActual, "No current record: row " + QString::number(fila + 1), "kstr");
    return b.toLongLong();
}

int FuenteRecordset::FilaDe(Marcador m) const {
    if (!Listo()) return -1;
    const long p = rs_->PosicionDe(QVariant(qlonglong(m)));
    Conoce(p);
    return p > 0 ? int(p - 1) : -1;
}

int FuenteRecordset::FilaActual() const {
    if (!Listo()) return -1;
    const long p = rs_->AbsolutePosition();
    Conoce(p);
    return p > 0 ? int(p - 1) : -1;
}

void FuenteRecordset::PonFilaActual(int fila) {
    if (!Listo() || fila < 0 || fila == FilaActual() || !rs_->BookmarkEn(fila + 1).isValid()) return;
    Conoce(fila + 1);
    rs_->SetAbsolutePosition(fila + 1);
    Avisa({CambioFuente::Posicion, fila, -1});
}

void FuenteRecordset::PonValor(int fila, int campo, const QVariant& v) {
    if (!Listo()) throw ErrorVB(ado::err::ObjetoCerrado, "Operation is not allowed when the object is closed.", "kstr");
    QVariant valor = v;
    if (valor.typeId() == QMetaType::QString && valor.toString().trimmed().isEmpty() &&
        !EsTexto(rs_->Fields(campo).Type()))
        valor = QVariant();
    if (rs_->AbsolutePosition() != fila + 1) rs_->SetAbsolutePosition(fila + 1);
    try {
        Escribe([&] {
            rs_->Fields(campo).SetValue(valor);
            rs_->Update();
        });
    } catch (...) {
        rs_->CancelUpdate();
        throw;
    }
    Avisa({CambioFuente::Valor, fila, campo});
}

int FuenteRecordset::AgregaFila() {
    if (!Listo()) throw ErrorVB(ado::err::ObjetoCerrado, "Operation is not allowed when the object is closed.", "kstr");
    try {
        Escribe([&] {
            rs_->AddNew();
            rs_->Update();
        });
    } catch (...) {
        rs_->CancelUpdate();
        throw;
    }
    const int f = int(rs_->AbsolutePosition()) - 1;
    Conoce(f + 1);
    Avisa({CambioFuente::FilaAgregada, f, -1});
    return f;
}

void FuenteRecordset::BorraFila(int fila) {
    if (!Listo()) throw ErrorVB(ado::err::ObjetoCerrado, "Operation is not allowed when the object is closed.", "kstr");
    rs_->SetAbsolutePosition(fila + 1);
    rs_->Delete();
    Avisa({CambioFuente::FilaBorrada, fila, -1});
}

void FuenteRecordset::Reconsulta() {
    if (!Listo()) return;
    rs_->Requery();
    Empieza();
    Avisa({CambioFuente::Todo});
}

bool FuenteRecordset::SoloLectura() const { return !Listo() || !rs_->Updatable(); }

// ---------------------------------------------------------------- EnlaceDatos

EnlaceDatos::EnlaceDatos() = default;

EnlaceDatos::~EnlaceDatos() {
    fuente_.PonRecordset(nullptr);
}

void EnlaceDatos::Refresca() {
    if (tipo_ != ComandoTexto)
        throw ErrorVB(ado::err::ArgumentoInvalido, "Only text commands are supported (command type " + QString::number(tipo_) + ").", "kstr");
    Suelta();
    if (!cnx_.IsOpen() || cadenaAbierta_ != cadena_) {
        cadenaAbierta_.clear();
        cnx_.Open(cadena_);
        cadenaAbierta_ = cadena_;
    }
    auto rs = std::make_unique<ado::Recordset>();
    rs->Open(origen_, cnx_, parametros_, cola_);
    rs_ = std::move(rs);
    fuente_.PonRecordset(rs_.get());
}

ado::Recordset& EnlaceDatos::Recordset() {
    if (!rs_) throw ErrorVB(ado::err::ObjetoCerrado, "Operation is not allowed when the object is closed.", "kstr");
    return *rs_;
}

void EnlaceDatos::Suelta() {
    if (!rs_) return;
    fuente_.PonRecordset(nullptr);
    rs_->Close();
    rs_.reset();
}

}  // namespace kstr
