#pragma once
// The normal probability plot of one characteristic (chart 21) on the analysis frame; the
// work is EstNormProc's. The options button opens DialHCol for "HNOR".
#include "analysis/frame/MarcoAnalisis.h"
#include "analysis/normal/EstNormProc.h"

namespace kstr {

class EstNorm : public MarcoAnalisis {
    Q_OBJECT
public:
    EstNorm(KstrContexto& ctx, QWidget* principal, int numero);
    ResultadoNormal Res;   // what the last draw left

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("DibujaEstNorm"); }
    bool AbreOpciones() override;
    uint32_t GrisBarras() const override { return RGBVB(128, 128, 128); }
};

}  // namespace kstr
