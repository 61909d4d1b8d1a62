#pragma once
// Internal to platform/ado: the rows a record set has fetched, held compactly.
//
// Each cell is a one-byte kind and eight bytes: an integer, a real, or the place of a text or
// blob in its page's byte buffer. Only values an engine hands over already built (and edits)
// are kept as QVariant. A cell becomes the QVariant the caller sees only when it is read, by
// the one conversion every read goes through (ValorCelda), so a value read now and a value
// read later are the same. Pages hold a fixed number of rows, so fetching more never moves the
// rows already held.
#include "platform/ado/Tipos.h"

#include <QVariant>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace kstr::ado::detalle {

enum class Clase : uint8_t { Nulo = 0, Entero, Real, Texto, Binario, Variante };

union Celda {
    qint64 i;
    double d;
    quint64 lugar;   // Texto, Binario: offset in the page's bytes; Variante: index
};

// Sets `destino` to the value that a cell of kind `k` gives for a column of type `t`, reusing
// its storage when it holds a value of the same type. `p`/`n` are the bytes of a Texto (UTF-8)
// or Binario cell. Not for Variante cells.
void ValorCelda(Tipo t, Clase k, Celda c, const char* p, qsizetype n, QVariant& destino);
inline QVariant ValorCelda(Tipo t, Clase k, Celda c, const char* p, qsizetype n) {
    QVariant v;
    ValorCelda(t, k, c, p, n, v);
    return v;
}

// Memory blocks for pages. Blocks of record sets that closed are kept for the next ones of
// the same thread, up to a bound, so that reading large results again and again does not ask
// the system for fresh memory each time.
struct Devolucion {
    size_t tam = 0;
    void operator()(char* p) const;
};
using Bloque = std::unique_ptr<char[], Devolucion>;
// A block of `tam` bytes, not cleared.
Bloque TomaBloque(size_t tam);

// A growing byte buffer whose contents are addressed by offset.
class Bytes {
public:
    char* Agrega(size_t k) {
        if (n_ + k > cap_) Crece(k);
        char* p = d_.get() + n_;
        n_ += k;
        return p;
    }
    const char* Datos() const { return d_.get(); }
    size_t Tamano() const { return n_; }
    void Reserva(size_t k);

private:
    void Crece(size_t k);
    Bloque d_;
    size_t n_ = 0, cap_ = 0;
};

struct PaginaFilas {
    Bloque bloque;                    // the cells, then their kinds
    Celda* celdas = nullptr;
    Clase* clases = nullptr;
    Bytes bytes;                      // each text or blob: its length (4 bytes), its bytes
    std::vector<QVariant> variantes;
};

// Writes the cells of one row. Valid until the store reserves another page.
class EscritorFila {
public:
    EscritorFila(PaginaFilas* p, size_t base) : p_(p), c_(p->celdas + base), k_(p->clases + base) {}
    void Nulo(int i) { k_[i] = Clase::Nulo; }
    void Entero(int i, qint64 v) {
        k_[i] = Clase::Entero;
        c_[i].i = v;
    }
    void Real(int i, double v) {
        k_[i] = Clase::Real;
        c_[i].d = v;
    }
    void Texto(int i, const char* p, qsizetype n) { PonBytes(i, Clase::Texto, p, n); }
    void Binario(int i, const void* p, qsizetype n) { PonBytes(i, Clase::Binario, static_cast<const char*>(p), n); }
    void Variante(int i, const QVariant& v);

private:
    void PonBytes(int i, Clase k, const char* p, qsizetype n) {
        auto& b = p_->bytes;
        size_t lugar = b.Tamano();
        uint32_t largo = uint32_t(n);
        char* d = b.Agrega(sizeof largo + size_t(n));
        std::memcpy(d, &largo, sizeof largo);
        if (n > 0) std::memcpy(d + sizeof largo, p, size_t(n));
        k_[i] = k;
        c_[i].lugar = lugar;
    }
    PaginaFilas* p_;
    Celda* c_;
    Clase* k_;
};

class Filas {
public:
    static constexpr long kFilasPagina = 512;

    explicit Filas(std::vector<Tipo> tipos = {}) : tipos_(std::move(tipos)), n_(std::max<size_t>(tipos_.size(), 1)) {}
    int Columnas() const { return int(tipos_.size()); }

    // Room for row `f`. Rows are reserved in order from either end, so pages between the two
    // may stay empty until the rows meet.
    EscritorFila Reserva(long f) {
        size_t pagina = size_t(f / kFilasPagina);
        if (pagina >= paginas_.size() || !paginas_[pagina].celdas) NuevaPagina(pagina);
        return EscritorFila(&paginas_[pagina], Base(f));
    }
    QVariant Valor(long f, int i) const {
        QVariant v;
        Lee(f, i, v);
        return v;
    }
    // Where the cells of row `f` stand; stays valid while the store lives (pages never move
    // their cells), the values in it until the row is replaced.
    struct Ubicacion {
        const Celda* celdas;
        const Clase* clases;
    };
    Ubicacion Ubica(long f) const {
        const PaginaFilas& p = Pagina(f);
        return {p.celdas + Base(f), p.clases + Base(f)};
    }
    // Valor into `destino`, reusing its storage when it can.
    void Lee(long f, int i, QVariant& destino) const {
        const PaginaFilas& p = Pagina(f);
        LeeLento(p, Base(f) + size_t(i), tipos_[size_t(i)], destino);
    }

    // For a caller that keeps beside a QVariant what it holds (`forma`), so that a number
    // overwrites a number of the same type in place: the common case of reading row after row.
    enum class Forma : uint8_t { Otra = 0, Entero32, Real };
    // The form cell `i` at `c`/`k` takes in a column of type `t` (Otra: through Lee).
    [[gnu::always_inline]] static bool EsReal(const Clase* k, int i, Tipo t) {
        return k[i] == Clase::Real && t != adDate;
    }
    [[gnu::always_inline]] static bool EsEntero32(const Celda* c, const Clase* k, int i, Tipo t) {
        return k[i] == Clase::Entero && (t == adInteger || t == adSmallInt) && c[i].i >= INT32_MIN &&
               c[i].i <= INT32_MAX;
    }
    static Forma FormaDe(const Celda* c, const Clase* k, int i, Tipo t) {
        return EsReal(k, i, t) ? Forma::Real : EsEntero32(c, k, i, t) ? Forma::Entero32 : Forma::Otra;
    }
    // True when cell `i` is a number of the form `destino` holds, now written in it.
    [[gnu::always_inline]] static bool LeeEnSitio(const Celda* c, const Clase* k, int i, Tipo t, QVariant& destino,
                                                  uint8_t forma) {
        if (forma == uint8_t(Forma::Real) && EsReal(k, i, t)) {
            *static_cast<double*>(const_cast<void*>(destino.constData())) = c[i].d;
            return true;
        }
        if (forma == uint8_t(Forma::Entero32) && EsEntero32(c, k, i, t)) {
            *static_cast<int*>(const_cast<void*>(destino.constData())) = int(c[i].i);
            return true;
        }
        return false;
    }
    // Lee of cell `i` of row `f`, whose cells stand at `u`; `t` is the column's type.
    [[gnu::always_inline]] void Lee(Ubicacion u, long f, int i, Tipo t, QVariant& destino, Forma& forma) const {
        if (LeeEnSitio(u.celdas, u.clases, i, t, destino, uint8_t(forma))) return;
        forma = FormaDe(u.celdas, u.clases, i, t);
        if (forma == Forma::Real) destino = QVariant(u.celdas[i].d);
        else if (forma == Forma::Entero32) destino = QVariant(int(u.celdas[i].i));
        else LeeLento(Pagina(f), Base(f) + size_t(i), t, destino);
    }
    // Replaces a cell by a value already converted for its column.
    void Pon(long f, int i, const QVariant& v);

private:
    void NuevaPagina(size_t pagina);
    void LeeLento(const PaginaFilas& p, size_t k, Tipo t, QVariant& destino) const;
    const PaginaFilas& Pagina(long f) const { return paginas_[size_t(f / kFilasPagina)]; }
    size_t Base(long f) const { return size_t(f % kFilasPagina) * n_; }

    std::vector<Tipo> tipos_;
    size_t n_;
    std::vector<PaginaFilas> paginas_;
};

}  // namespace kstr::ado::detalle
