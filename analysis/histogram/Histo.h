#pragma once
// The histogram and capability window of one characteristic (chart 14) on the analysis frame:
// its draw, HistoBil, reads the characteristic's values from the slice (or from the caller's
// record set in a report mode), computes the page and paints it (HistoProc); a limit kind
// "S" or "I" gives the one-sided page, HistoUni. The options button opens DialHCol.
#include "analysis/frame/MarcoAnalisis.h"
#include "analysis/histogram/HistoProc.h"

namespace kstr {

class Histo : public MarcoAnalisis {
    Q_OBJECT
public:
    Histo(KstrContexto& ctx, QWidget* principal, int numero);

    // What the last draw left.
    ResultadoHisto Res;
    int Dibujos = 0;   // draws that reached the computation

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("HistoBil"); }
    bool AbreOpciones() override;
    uint32_t GrisBarras() const override;
};

// Puts the makers of this library's analysis windows into the launcher's table.
void RegistraAnalisis(TablaGraficas& t);

}  // namespace kstr
