#pragma once
// The rows a grid or a list shows: an abstract source fetched on demand. A grid asks only
// for the rows it paints, so a source may read its rows lazily (HayMasFilas/TraeMasFilas)
// and a large one opens as fast as a small one.
//
// Rows are numbered 0..Filas()-1 in the order shown; a bookmark names a row for as long as
// it exists, across inserts, deletes, filters and requeries that keep it. A value is a
// QVariant; a null QVariant is the database Null. Sources report refusals as ErrorVB.
// A source tells its observers what changed; a source that cannot (rows changed behind
// its back) leaves it to the caller to refresh the grid.
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kstr {

using Marcador = qint64;
using MarcadorNulo = std::optional<Marcador>;   // std::nullopt is the Null bookmark

enum class TipoDato { Texto, Entero, Doble, Fecha, Booleano, Otro };

struct CambioFuente {
    enum Tipo { Todo, Valor, FilaAgregada, FilaBorrada, Posicion, Destruida } tipo = Todo;
    int fila = -1;
    int campo = -1;
};

class FuenteFilas {
public:
    // Observers hear Destruida and let go of the source.
    virtual ~FuenteFilas();

    virtual int Campos() const = 0;
    virtual QString NombreCampo(int campo) const = 0;
    virtual TipoDato Tipo(int /*campo*/) const { return TipoDato::Texto; }
    // Rows known now; with HayMasFilas() more may follow.
    virtual int Filas() const = 0;
    virtual bool HayMasFilas() const { return false; }
    virtual void TraeMasFilas() {}

    virtual QVariant Valor(int fila, int campo) const = 0;
    virtual Marcador MarcadorDe(int fila) const = 0;
    virtual int FilaDe(Marcador m) const = 0;   // -1 when the row is gone

    // Stores a value in a row (the row is saved); ErrorVB when refused.
    virtual void PonValor(int fila, int campo, const QVariant& v) = 0;
    // Appends an empty row, saved, and answers its number; ErrorVB when refused.
    virtual int AgregaFila() = 0;
    virtual void BorraFila(int fila) = 0;
    // Reads the rows again (a query runs again).
    virtual void Reconsulta() = 0;
    virtual bool SoloLectura() const { return false; }

    // The source's own current row (a record set's position), -1 for none. A grid keeps it
    // on its current row and follows it when someone else moves it.
    virtual int FilaActual() const { return actual_; }
    virtual void PonFilaActual(int fila) {
        if (fila == actual_) return;
        actual_ = fila;
        Avisa({CambioFuente::Posicion, fila, -1});
    }

    // Field number by name, case-insensitive; -1 when absent.
    int IndiceCampo(const QString& nombre) const;
    // Every row, fetching what is left.
    void TraeTodo();

    int Observa(std::function<void(const CambioFuente&)> f);
    void DejaDeObservar(int id);

protected:
    void Avisa(const CambioFuente& c) const;
    int actual_ = -1;

private:
    std::map<int, std::function<void(const CambioFuente&)>> observadores_;
    int siguiente_ = 1;
};

// Rows held in memory: fields given at construction, an optional row filter that selects
// among the rows (the hidden rows are kept), bookmarks that survive filters and deletes.
class FuenteMemoria : public FuenteFilas {
public:
    struct Campo {
        QString nombre;
        TipoDato tipo = TipoDato::Texto;
    };
    explicit FuenteMemoria(std::vector<Campo> campos);
    FuenteMemoria(std::initializer_list<QString> nombres);

    // Appends a row with the given values (missing ones Null); answers its bookmark.
    Marcador Agrega(const std::vector<QVariant>& valores);
    void Vacia();

    // Only rows for which `f` answers true are shown; an empty function shows all.
    using Filtro = std::function<bool(const std::vector<QVariant>& fila)>;
    void PonFiltro(Filtro f);
    // A refusal hook for tests and callers that validate: throwing from it refuses a store.
    std::function<void(int fila, int campo, const QVariant& v)> AlGrabar;

    int Campos() const override { return int(campos_.size()); }
    QString NombreCampo(int campo) const override;
    TipoDato Tipo(int campo) const override;
    int Filas() const override { return int(vista_.size()); }
    QVariant Valor(int fila, int campo) const override;
    Marcador MarcadorDe(int fila) const override;
    int FilaDe(Marcador m) const override;
    void PonValor(int fila, int campo, const QVariant& v) override;
    int AgregaFila() override;
    void BorraFila(int fila) override;
    void Reconsulta() override;
    void PonSoloLectura(bool s) { soloLectura_ = s; }
    bool SoloLectura() const override { return soloLectura_; }

    // Values of every stored row, filtered or not, in insertion order.
    int FilasTotales() const { return int(filas_.size()); }
    QVariant ValorTotal(int i, int campo) const;

private:
    struct Fila {
        Marcador id;
        std::vector<QVariant> v;
    };
    void Filtra();
    std::vector<Campo> campos_;
    std::vector<Fila> filas_;
    std::vector<int> vista_;   // indexes into filas_ of the rows shown
    Filtro filtro_;
    Marcador siguienteId_ = 1;
    bool soloLectura_ = false;
};

}  // namespace kstr
