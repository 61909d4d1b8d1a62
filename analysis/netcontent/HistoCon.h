#pragma once
// The net-content window of one characteristic (chart 20) on the analysis frame; the work is
// HistoConProc's. The options button opens DialHCol for "HCON".
#include "analysis/frame/MarcoAnalisis.h"
#include "analysis/netcontent/HistoConProc.h"

namespace kstr {

class HistoCon : public MarcoAnalisis {
    Q_OBJECT
public:
    HistoCon(KstrContexto& ctx, QWidget* principal, int numero);
    ResultadoCon Res;   // what the last draw left

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("DibujaHistoCon"); }
    bool AbreOpciones() override;
    uint32_t GrisBarras() const override { return RGBVB(128, 128, 128); }
};

}  // namespace kstr
