#include "platform/ado/Filas.h"

#include "platform/ado/Fecha.h"
#include "platform/ado/Motor.h"

#include <QDateTime>
#include <algorithm>

namespace kstr::ado::detalle {

void ValorCelda(Tipo t, Clase k, Celda c, const char* p, qsizetype n, QVariant& destino) {
    switch (k) {
    case Clase::Nulo: destino = QVariant(); return;
    case Clase::Entero: {
        const qint64 v = c.i;
        switch (t) {
        case adBoolean: destino.setValue(v != 0); return;
        case adDouble:
        case adSingle: destino.setValue(double(v)); return;
        case adDate: destino.setValue(FechaDeSerie(double(v))); return;
        case adSmallInt:
        case adInteger:
            if (v >= INT32_MIN && v <= INT32_MAX) destino.setValue(int(v));
            else destino.setValue(qlonglong(v));
            return;
        default: destino.setValue(qlonglong(v)); return;
        }
    }
    case Clase::Real:
        if (t == adDate) destino.setValue(FechaDeSerie(c.d));
        else destino.setValue(c.d);
        return;
    case Clase::Texto:
        if (t == adDate) {
            QDateTime f = FechaDeTexto(p, int(n));
            if (f.isValid()) {
                destino.setValue(std::move(f));
                return;
            }
        }
        destino.setValue(QString::fromUtf8(p, n));
        return;
    case Clase::Binario: destino.setValue(n > 0 ? QByteArray(p, n) : QByteArray()); return;
    case Clase::Variante: break;
    }
    destino = QVariant();
}

namespace {

// Set once this thread's store is destroyed (at its end, possibly before objects that still
// hold blocks): from then on blocks go straight back to the system.
thread_local bool terminado = false;

// Free blocks by size. Sizes are few: page blocks depend on the column count, byte buffers
// are powers of two.
class Reciclaje {
public:
    static constexpr size_t kMaximo = size_t(32) << 20;
    ~Reciclaje() {
        terminado = true;
        for (auto& [tam, libres] : libres_)
            for (char* p : libres) delete[] p;
    }
    char* Toma(size_t tam) {
        for (auto& [t, libres] : libres_)
            if (t == tam && !libres.empty()) {
                char* p = libres.back();
                libres.pop_back();
                total_ -= tam;
                return p;
            }
        return new char[tam];
    }
    void Devuelve(size_t tam, char* p) {
        if (total_ + tam > kMaximo) {
            delete[] p;
            return;
        }
        for (auto& [t, libres] : libres_)
            if (t == tam) {
                libres.push_back(p);
                total_ += tam;
                return;
            }
        libres_.push_back({tam, {p}});
        total_ += tam;
    }

private:
    std::vector<std::pair<size_t, std::vector<char*>>> libres_;
    size_t total_ = 0;
};

Reciclaje& Reciclados() {
    thread_local Reciclaje r;
    return r;
}

}  // namespace

void Devolucion::operator()(char* p) const {
    if (!p) return;
    if (terminado) delete[] p;
    else Reciclados().Devuelve(tam, p);
}

Bloque TomaBloque(size_t tam) { return Bloque(terminado ? new char[tam] : Reciclados().Toma(tam), Devolucion{tam}); }

void Bytes::Reserva(size_t k) {
    if (k <= cap_) return;
    size_t cap = 4096;
    while (cap < k) cap *= 2;
    Bloque d = TomaBloque(cap);
    if (n_ > 0) std::memcpy(d.get(), d_.get(), n_);
    d_ = std::move(d);
    cap_ = cap;
}

void Bytes::Crece(size_t k) { Reserva(n_ + k); }

bool Cursor::SiguienteFila(EscritorFila& destino) {
    const size_t n = Columnas().size();
    if (fila_.size() != n) fila_.resize(n);
    if (!Siguiente(fila_.data())) return false;
    for (size_t i = 0; i < n; ++i) destino.Variante(int(i), fila_[i]);
    return true;
}

void EscritorFila::Variante(int i, const QVariant& v) {
    if (k_[i] == Clase::Variante) {
        p_->variantes[size_t(c_[i].lugar)] = v;
        return;
    }
    k_[i] = Clase::Variante;
    c_[i].lugar = p_->variantes.size();
    p_->variantes.push_back(v);
}

void Filas::NuevaPagina(size_t pagina) {
    size_t celdas = size_t(kFilasPagina) * n_;
    if (pagina >= paginas_.size()) paginas_.resize(pagina + 1);
    PaginaFilas& p = paginas_[pagina];
    p.bloque = TomaBloque(celdas * (sizeof(Celda) + sizeof(Clase)));
    p.celdas = reinterpret_cast<Celda*>(p.bloque.get());
    p.clases = reinterpret_cast<Clase*>(p.bloque.get() + celdas * sizeof(Celda));
    std::memset(p.clases, 0, celdas * sizeof(Clase));  // all Nulo
    // Texts of a page are about as long as those of the page before it.
    if (pagina > 0 && paginas_[pagina - 1].celdas) p.bytes.Reserva(paginas_[pagina - 1].bytes.Tamano());
}

void Filas::LeeLento(const PaginaFilas& p, size_t k, Tipo t, QVariant& destino) const {
    const Clase clase = p.clases[k];
    if (clase == Clase::Variante) {
        destino = p.variantes[size_t(p.celdas[k].lugar)];
    } else if (clase == Clase::Texto || clase == Clase::Binario) {
        const char* b = p.bytes.Datos() + p.celdas[k].lugar;
        uint32_t largo;
        std::memcpy(&largo, b, sizeof largo);
        ValorCelda(t, clase, p.celdas[k], b + sizeof largo, qsizetype(largo), destino);
    } else {
        ValorCelda(t, clase, p.celdas[k], nullptr, 0, destino);
    }
}

void Filas::Pon(long f, int i, const QVariant& v) {
    PaginaFilas& p = paginas_[size_t(f / kFilasPagina)];
    EscritorFila(&p, Base(f)).Variante(i, v);
}

}  // namespace kstr::ado::detalle
