#pragma once
// The box-and-whisker window (chart 17, "WBCOL": one box per chosen variable or attribute
// column against its specification limits; chart 18, "WBEST": one box of its column per
// stratum on a common scale) on the shared window frame, with the six frame buttons only.
// Its options are the histogram options dialog, reached through the seam Opciones.
#include "charts/GVarColProc.h"
#include "charts/MarcoBase.h"
#include "charts/WBoxColProc.h"

#include <functional>

namespace kstr {

class WBoxCol : public MarcoBase {
    Q_OBJECT
public:
    WBoxCol(KstrContexto& ctx, QWidget* principal, int numero, const QString& tipGra);

    QString TipGra;
    // What the last draw left: the boxes drawn (by column or stratum, in order) and their names.
    std::vector<CajaValores> Cajas;
    QStringList Nombres;
    RejillaPaneles Rejilla;
    int Dibujos = 0;

    // The options dialog of the box views (set by the program); unset, bConf opens nothing.
    static inline std::function<void(WBoxCol&)> Opciones;

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("WBoxColProc"); }
    bool AbreOpciones() override;
    bool ComparaConsigo() const override;
    QString ClavePagina() const override { return TipGra == "WBCOL" ? windowTitle() : MarcoBase::ClavePagina(); }
    void PaletaBlancoNegro(PaletaRec& p) override;

private:
    void PorColumnas(Salida& s);
    void PorEstratos(Salida& s);
};

// The text of the notice when no stratum reaches the boxes' least count.
QString TextoSinEstratos(const QString& expresion, int tsubg);

// Puts the makers of the box windows (charts 17 and 18) into the launcher's table.
void RegistraCajas(TablaGraficas& t);

}  // namespace kstr
