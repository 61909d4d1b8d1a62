#pragma once
// A two-dimensional array indexed [point, column] from 0 to the upper bounds given, as the
// chart series are kept (index 0 of each dimension exists and is unused by the series).
// Stored column by column, so one series is contiguous.
#include <algorithm>
#include <cassert>
#include <vector>

namespace kstr {

template <class T>
class Arreglo2D {
public:
    Arreglo2D() = default;
    // Valid indices 0..puntos and 0..columnas, every cell T{}.
    Arreglo2D(int puntos, int columnas) { Redimensiona(puntos, columnas); }

    void Redimensiona(int puntos, int columnas) {
        puntos_ = puntos < 0 ? -1 : puntos;
        columnas_ = columnas < 0 ? -1 : columnas;
        d_.assign(size_t(puntos_ + 1) * size_t(columnas_ + 1), T{});
    }
    void Limpia() { std::fill(d_.begin(), d_.end(), T{}); }

    int Puntos() const { return puntos_; }       // upper bound of the point dimension
    int Columnas() const { return columnas_; }   // upper bound of the column dimension

    T& operator()(int punto, int columna) { return d_[Indice(punto, columna)]; }
    const T& operator()(int punto, int columna) const { return d_[Indice(punto, columna)]; }
    // Points 0..Puntos() of one column.
    T* Columna(int columna) { return d_.data() + Indice(0, columna); }
    const T* Columna(int columna) const { return d_.data() + Indice(0, columna); }

private:
    size_t Indice(int punto, int columna) const {
        assert(punto >= 0 && punto <= puntos_ && columna >= 0 && columna <= columnas_);
        return size_t(columna) * size_t(puntos_ + 1) + size_t(punto);
    }
    int puntos_ = -1, columnas_ = -1;
    std::vector<T> d_;
};

}  // namespace kstr
