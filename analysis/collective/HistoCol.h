#pragma once
// The collective ("HCOL", chart 15) and stratified ("HEST", chart 16) histograms on the
// analysis frame; the work is HistoColProc's. The options button opens DialHCol with the
// window's TipGra; the collective page has the report modes.
#include "analysis/collective/HistoColProc.h"
#include "analysis/frame/MarcoAnalisis.h"

namespace kstr {

class HistoCol : public MarcoAnalisis {
    Q_OBJECT
public:
    HistoCol(KstrContexto& ctx, QWidget* principal, int numero);
    void Muestra() override;

    PaginaColectiva Res;   // what the last draw left
    bool Estratos() const { return TipGra.trimmed().toUpper() == "HEST"; }

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("DibujaHistoCol"); }
    bool AbreOpciones() override;
    bool ComparaConsigo() const override;
    QString ClavePagina() const override { return Estratos() ? MarcoAnalisis::ClavePagina() : windowTitle(); }
    uint32_t GrisBarras() const override { return RGBVB(128, 128, 128); }

private:
    void Colectiva(Salida& s);
    void Estratificada(Salida& s);
    // Panel statistics; a failure is told with the panel's arguments and the page goes on.
    void Calcula(Panel& q, const PasoValores& paso, const ColCarac& c, int indice, int filas);
    void Pinta(Salida& s, const QString& titulo, const ColCarac& col);
};

}  // namespace kstr
