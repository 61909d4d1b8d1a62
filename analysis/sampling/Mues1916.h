#pragma once
// The MIL-STD-1916 sampling window (chart 24) on the analysis frame; its options button opens
// DialMue1916. Each draw, DibujaMues1916, hands an attributes characteristic (kind "A" or
// "D") to Mues1916Atr and a variables one ("V") to Mues1916Var: the plan from the table file,
// the sample window of the newest n values up to the grid's row, the verdict and the OC
// curve of the zero-acceptance plan (Mues1916Proc).
#include "analysis/frame/MarcoAnalisis.h"
#include "analysis/sampling/Mues1916Proc.h"

namespace kstr {

class Mues1916 : public MarcoAnalisis {
    Q_OBJECT
public:
    Mues1916(KstrContexto& ctx, QWidget* principal, int numero);

    // What the last draw that reached a verdict left, of its kind.
    ResultadoMues1916Atr ResAtr;
    ResultadoMues1916Var ResVar;
    int Dibujos = 0;
    // The rows of the last sample read and the selection naming them in the header; the data
    // selection of the other windows is never changed.
    std::vector<FilaMuestra> Filas;
    SeleDataRec SeleMuestra;

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("DibujaMues1916"); }
    bool AbreOpciones() override;

private:
    void Mues1916Atr(Salida& s, const ColCarac& col);
    void Mues1916Var(Salida& s, const ColCarac& col);
    DibujoMues1916 Dibujo(Salida& s, const ColCarac& col, const SeleDataRec& sel);
    // The sample of a plan of n values: the query on its own window (`abierta` false when it
    // failed), then the window's rows, the newest `ultimos` when above 0; `sel` the rows'
    // selection for the header.
    std::vector<FilaMuestra> Muestra(const ColCarac& col, long n, long ultimos, SeleDataRec& sel, bool& abierta);
};

}  // namespace kstr
