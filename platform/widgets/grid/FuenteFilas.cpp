#include "platform/widgets/grid/FuenteFilas.h"

#include "platform/ErrorVB.h"

#include <algorithm>

namespace kstr {

FuenteFilas::~FuenteFilas() { Avisa({CambioFuente::Destruida}); }

int FuenteFilas::IndiceCampo(const QString& nombre) const {
    const QString n = nombre.trimmed();
    for (int i = 0; i < Campos(); ++i)
        if (NombreCampo(i).compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void FuenteFilas::TraeTodo() {
    while (HayMasFilas()) {
        const int antes = Filas();
        TraeMasFilas();
        if (Filas() == antes) break;
    }
}

int FuenteFilas::Observa(std::function<void(const CambioFuente&)> f) {
    const int id = siguiente_++;
    observadores_[id] = std::move(f);
    return id;
}

void FuenteFilas::DejaDeObservar(int id) { observadores_.erase(id); }

void FuenteFilas::Avisa(const CambioFuente& c) const {
    // A copy: an observer may stop observing while it is told.
    const auto obs = observadores_;
    for (const auto& [id, f] : obs) f(c);
}

FuenteMemoria::FuenteMemoria(std::vector<Campo> campos) : campos_(std::move(campos)) {}

FuenteMemoria::FuenteMemoria(std::initializer_list<QString> nombres) {
    for (const QString& n : nombres) campos_.push_back({n, TipoDato::Texto});
}

QString FuenteMemoria::NombreCampo(int campo) const {
    return campo >= 0 && campo < Campos() ? campos_[size_t(campo)].nombre : QString();
}

TipoDato FuenteMemoria::Tipo(int campo) const {
    return campo >= 0 && campo < Campos() ? campos_[size_t(campo)].tipo : TipoDato::Otro;
}

Marcador FuenteMemoria::Agrega(const std::vector<QVariant>& valores) {
    Fila f{siguienteId_++, valores};
    f.v.resize(campos_.size());
    filas_.push_back(std::move(f));
    if (!filtro_ || filtro_(filas_.back().v)) {
        vista_.push_back(int(filas_.size()) - 1);
        Avisa({CambioFuente::FilaAgregada, int(vista_.size()) - 1, -1});
    }
    return filas_.back().id;
}

void FuenteMemoria::Vacia() {
    filas_.clear();
    vista_.clear();
    actual_ = -1;
    Avisa({CambioFuente::Todo});
}

void FuenteMemoria::PonFiltro(Filtro f) {
    filtro_ = std::move(f);
    Filtra();
    Avisa({CambioFuente::Todo});
}

void FuenteMemoria::Filtra() {
    const Marcador enCurso = actual_ >= 0 && actual_ < Filas() ? MarcadorDe(actual_) : -1;
    vista_.clear();
    for (int i = 0; i < int(filas_.size()); ++i)
        if (!filtro_ || filtro_(filas_[size_t(i)].v)) vista_.push_back(i);
    actual_ = enCurso >= 0 ? FilaDe(enCurso) : -1;
    if (actual_ < 0 && !vista_.empty()) actual_ = 0;
}

QVariant FuenteMemoria::Valor(int fila, int campo) const {
    if (fila < 0 || fila >= Filas() || campo < 0 || campo >= Campos()) return {};
    return filas_[size_t(vista_[size_t(fila)])].v[size_t(campo)];
}

QVariant FuenteMemoria::ValorTotal(int i, int campo) const {
    if (i < 0 || i >= FilasTotales() || campo < 0 || campo >= Campos()) return {};
    return filas_[size_t(i)].v[size_t(campo)];
}

Marcador FuenteMemoria::MarcadorDe(int fila) const {
    if (fila < 0 || fila >= Filas()) throw ErrorVB(ado::err::SinFilaActual, "No current record", "kstr");
    return filas_[size_t(vista_[size_t(fila)])].id;
}

int FuenteMemoria::FilaDe(Marcador m) const {
    for (int i = 0; i < Filas(); ++i)
        if (filas_[size_t(vista_[size_t(i)])].id == m) return i;
    return -1;
}

void FuenteMemoria::PonValor(int fila, int campo, const QVariant& v) {
    if (soloLectura_) throw ErrorVB(ado::err::SoloLectura, "Cannot update. Database or object is read-only", "kstr");
    if (fila < 0 || fila >= Filas()) throw ErrorVB(ado::err::SinFilaActual, "No current record", "kstr");
    if (campo < 0 || campo >= Campos()) throw ErrorVB(ado::err::ElementoNoEncontrado, "Item not found in this collection", "kstr");
    if (AlGrabar) AlGrabar(fila, campo, v);
    filas_[size_t(vista_[size_t(fila)])].v[size_t(campo)] = v;
    Avisa({CambioFuente::Valor, fila, campo});
}

int FuenteMemoria::AgregaFila() {
    if (soloLectura_) throw ErrorVB(ado::err::SoloLectura, "Cannot update. Database or object is read-only", "kstr");
    // A new row is shown even when the filter would hide it, until the next filter.
    filas_.push_back(Fila{siguienteId_++, std::vector<QVariant>(campos_.size())});
    vista_.push_back(int(filas_.size()) - 1);
    const int f = int(vista_.size()) - 1;
    Avisa({CambioFuente::FilaAgregada, f, -1});
    return f;
}

void FuenteMemoria::BorraFila(int fila) {
    if (soloLectura_) throw ErrorVB(ado::err::SoloLectura, "Cannot update. Database or object is read-only", "kstr");
    if (fila < 0 || fila >= Filas()) throw ErrorVB(ado::err::SinFilaActual, "No current record", "kstr");
    const int real = vista_[size_t(fila)];
    filas_.erase(filas_.begin() + real);
    vista_.erase(vista_.begin() + fila);
    for (int& i : vista_)
        if (i > real) --i;
    if (actual_ >= Filas()) actual_ = Filas() - 1;
    Avisa({CambioFuente::FilaBorrada, fila, -1});
}

void FuenteMemoria::Reconsulta() {
    Filtra();
    Avisa({CambioFuente::Todo});
}

}  // namespace kstr
