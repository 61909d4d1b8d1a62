#pragma once
// The capability summary across the plant (chart 19) on the analysis frame, shown modally:
// its draw, HabiliProc, walks the formats, machines and products of the scope (HabilColProc)
// and draws the two stacked-bar charts; a click on a bar segment lists the characteristics
// counted in it; the options button opens DialHabi. While it walks, the progress label shows
// each sheet and period and the window's events are served, but the page is not drawn again,
// resized or closed until the walk is over.
#include "analysis/capability/HabilColProc.h"
#include "analysis/frame/MarcoAnalisis.h"

namespace kstr {

class HabilCol : public MarcoAnalisis {
    Q_OBJECT
public:
    HabilCol(KstrContexto& ctx, QWidget* principal);

    // What the last draw left.
    ResultadoHabil Res;
    PeriodosHabil Periodos;
    bool Global = false;
    int Dibujos = 0;   // draws that reached the walk

    // Shown once, then only brought to the front: the refresh of the open windows does not
    // walk the plant again.
    void Muestra() override;
    void G1_GotFocus() override;
    bool Calculando() const { return calculando_; }

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("HabiliProc"); }
    bool AbreOpciones() override;
    void ClicEnPagina(double x, double y) override;
    uint32_t GrisBarras() const override { return RGBVB(128, 128, 128); }

    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool calculando_ = false;
    bool redimensionar_ = false, cerrar_ = false;   // asked for while walking
};

// Shows the summary modally and returns when it has closed.
void MuestraHabilCol(KstrContexto& ctx, QWidget* principal);
// Puts chart 19 into the launcher's table.
void RegistraHabilCol(TablaGraficas& t);

}  // namespace kstr
