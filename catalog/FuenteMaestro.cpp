#include "catalog/FuenteMaestro.h"

#include "platform/ado/Error.h"

namespace kstr {

namespace {

// The bookmark of the held new row, and afterwards of the row it became.
constexpr Marcador kMarcaNueva = -1;

bool EsTexto(ado::Tipo t) {
    return t == ado::adVarChar || t == ado::adLongVarChar || t == ado::adVarWChar || t == ado::adLongVarWChar;
}

// An empty text stored in a field that is not text is stored as Null, as the grid's own
// source does.
QVariant ParaCampo(ado::Recordset& rs, int campo, const QVariant& v) {
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty() && !EsTexto(rs.Fields(campo).Type()))
        return QVariant();
    return v;
}

ado::Recordset& Rs(FuenteRecordset& f) {
    if (!f.Recordset() || !f.Recordset()->IsOpen())
        throw ErrorVB(ado::err::ObjetoCerrado, "Operation is not allowed when the object is closed.", "kstr");
    return *f.Recordset();
}

}  // namespace

FuenteMaestro::FuenteMaestro(FuenteRecordset& base) : base_(base) {
    observador_ = base_.Observa([this](const CambioFuente& c) {
        if (avisando_) return;
        if (c.tipo == CambioFuente::Todo || c.tipo == CambioFuente::Destruida) {
            nueva_ = false;
            valores_.clear();
        }
        Avisa(c);
    });
}

FuenteMaestro::~FuenteMaestro() { base_.DejaDeObservar(observador_); }

void FuenteMaestro::Abandona() {
    if (!nueva_) return;
    const int f = base_.Filas();
    nueva_ = false;
    valores_.clear();
    Avisa({CambioFuente::FilaBorrada, f, -1});
}

QVariant FuenteMaestro::Valor(int fila, int campo) const {
    if (EsNueva(fila)) return campo >= 0 && size_t(campo) < valores_.size() ? valores_[size_t(campo)] : QVariant();
    return base_.Valor(fila, campo);
}

Marcador FuenteMaestro::MarcadorDe(int fila) const { return EsNueva(fila) ? kMarcaNueva : base_.MarcadorDe(fila); }

int FuenteMaestro::FilaDe(Marcador m) const {
    if (m == kMarcaNueva) {
        if (nueva_) return base_.Filas();
        // The row the new row became, while the record set stands on it.
        return base_.FilaActual();
    }
    return base_.FilaDe(m);
}

int FuenteMaestro::FilaActual() const { return nueva_ && actual_ == base_.Filas() ? actual_ : base_.FilaActual(); }

void FuenteMaestro::PonFilaActual(int fila) {
    if (EsNueva(fila)) {
        actual_ = fila;
        return;
    }
    actual_ = -1;
    if (nueva_) Abandona();
    base_.PonFilaActual(fila);
}

QVariantMap FuenteMaestro::FilaComoMapa(int fila) const {
    QVariantMap m;
    for (int c = 0; c < Campos(); ++c) m.insert(NombreCampo(c), Valor(fila, c));
    return m;
}

int FuenteMaestro::AgregaFila() {
    Rs(base_);
    if (nueva_) Abandona();
    valores_.assign(size_t(std::max(0, Campos())), QVariant());
    if (AlAgregar)
        for (const auto& [nombre, v] : AlAgregar()) {
            const int c = IndiceCampo(nombre);
            if (c >= 0) valores_[size_t(c)] = v;
        }
    nueva_ = true;
    const int f = base_.Filas();
    actual_ = f;
    Avisa({CambioFuente::FilaAgregada, f, -1});
    return f;
}

void FuenteMaestro::Escribe(ado::Recordset& rs, const std::function<void()>& pon) {
    avisando_ = true;
    try {
        pon();
        rs.Update();
    } catch (...) {
        if (rs.EditMode() != ado::adEditNone) rs.CancelUpdate();
        avisando_ = false;
        throw;
    }
    avisando_ = false;
}

void FuenteMaestro::GrabaNueva() {
    ado::Recordset& rs = Rs(base_);
    QVariantMap m;
    for (int c = 0; c < Campos(); ++c) m.insert(NombreCampo(c), valores_[size_t(c)]);
    if (AntesGrabar) AntesGrabar(m, true);
    Escribe(rs, [&] {
        rs.AddNew();
        for (int c = 0; c < Campos(); ++c) {
            const QVariant v = ParaCampo(rs, c, m.value(NombreCampo(c)));
            if (v.isValid() && !rs.Fields(c).AutoIncrement()) rs.Fields(c).SetValue(v);
        }
    });
    const int f = base_.Filas() - 1;
    nueva_ = false;
    valores_.clear();
    actual_ = -1;
    base_.PonFilaActual(f);
    Avisa({CambioFuente::Valor, f, -1});
}

void FuenteMaestro::PonValor(int fila, int campo, const QVariant& v) {
    if (EsNueva(fila)) {
        if (campo < 0 || size_t(campo) >= valores_.size()) return;
        const QVariant antes = valores_[size_t(campo)];
        valores_[size_t(campo)] = v;
        try {
            GrabaNueva();
        } catch (...) {
            if (nueva_) valores_[size_t(campo)] = antes;
            throw;
        }
        return;
    }
    ado::Recordset& rs = Rs(base_);
    QVariantMap m = FilaComoMapa(fila);
    const QVariantMap original = m;
    m.insert(NombreCampo(campo), v);
    if (AntesGrabar) AntesGrabar(m, false);
    Escribe(rs, [&] {
        if (rs.AbsolutePosition() != fila + 1) rs.SetAbsolutePosition(fila + 1);
        for (int c = 0; c < Campos(); ++c) {
            const QString n = NombreCampo(c);
            if (c == campo || m.value(n) != original.value(n)) rs.Fields(c).SetValue(ParaCampo(rs, c, m.value(n)));
        }
    });
    Avisa({CambioFuente::Valor, fila, campo});
}

void FuenteMaestro::BorraFila(int fila) {
    if (EsNueva(fila)) {
        Abandona();
        return;
    }
    base_.BorraFila(fila);
}

void FuenteMaestro::Reconsulta() {
    nueva_ = false;
    valores_.clear();
    base_.Reconsulta();
}

}  // namespace kstr
