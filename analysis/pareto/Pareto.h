#pragma once
// The two Pareto windows on the analysis frame, one instance each: chart 26 ranks the
// characteristics of the sheet by their nonconforming values (ParetoProc), chart 27 the
// values of a key column (ParetoLProc); both draw the same page and open DialPare.
#include "analysis/frame/MarcoAnalisis.h"
#include "analysis/pareto/PaginaPareto.h"

namespace kstr {

class VentanaPareto : public MarcoAnalisis {
    Q_OBJECT
public:
    VentanaPareto(KstrContexto& ctx, QWidget* principal, int numero, const char* ventana);

    // What the last draw ranked.
    std::vector<CategoriaPareto> Categorias;
    int Dibujos = 0;

protected:
    bool AbreOpciones() override;
    uint32_t GrisBarras() const override { return RGBVB(128, 128, 128); }
    // Draws the page of `Categorias`; `col` heads it when given.
    void Pagina(Salida& s, const ColCarac* col);
};

class Pareto : public VentanaPareto {
    Q_OBJECT
public:
    Pareto(KstrContexto& ctx, QWidget* principal, int numero) : VentanaPareto(ctx, principal, numero, "Pareto") {}

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("DibujaPareto"); }
};

class ParetoL : public VentanaPareto {
    Q_OBJECT
public:
    ParetoL(KstrContexto& ctx, QWidget* principal, int numero) : VentanaPareto(ctx, principal, numero, "ParetoL") {}
    QString Clave;   // key column of the last draw

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("DibujaParetoL"); }
};

// Puts the makers of charts 26 and 27 into the launcher's table.
void RegistraPareto(TablaGraficas& t);

}  // namespace kstr
