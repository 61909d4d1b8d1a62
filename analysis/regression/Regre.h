#pragma once
// The regression window of one characteristic (chart 28, one per characteristic) on the
// analysis frame: X is its characteristic, Y the one chosen in DialRegr; the work is in
// RegreProc.
#include "analysis/frame/MarcoAnalisis.h"
#include "analysis/regression/RegreProc.h"

namespace kstr {

class Regre : public MarcoAnalisis {
    Q_OBJECT
public:
    Regre(KstrContexto& ctx, QWidget* principal, int numero);

    ResultadoRegre Res;
    int Dibujos = 0;

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("DibujaRegre"); }
    bool AbreOpciones() override;
    bool ComparaConsigo() const override;
};

// Puts the maker of chart 28 into the launcher's table.
void RegistraRegre(TablaGraficas& t);

}  // namespace kstr
