// The analysis frame as each window stands on it: caption and palette from its table entry,
// no data-selection button where the window has none, the progress label of the collective
// capability, the bar grey of a black-and-white print, and the one line of a text column.
#include "analysis/frame/MarcoAnalisis.h"
#include "core/LienzoPrueba.h"
#include "support/Planta.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

class Ventana : public MarcoAnalisis {
public:
    Ventana(KstrContexto& ctx, const char* nombre, uint32_t gris = 0)
        : MarcoAnalisis(ctx, nullptr, 14, *EntradaAnalisisDe(nombre)), gris_(gris) {}
    using MarcoAnalisis::LineaNoNumerica;
    using MarcoAnalisis::PaletaBlancoNegro;

protected:
    void Dibuja(Salida&) override {}
    QString NombreDibujo() const override { return "Prueba"; }
    bool AbreOpciones() override { return false; }
    uint32_t GrisBarras() const override { return gris_; }

private:
    uint32_t gris_;
};

struct MarcoDeAnalisis : ::testing::Test {
    MarcoDeAnalisis() {
        ctx.Dir.DirParam = planta.Zul();
        ctx.Lang.Dimensiona(1, 100, 60);
        for (int t = 0; t <= 60; ++t)
            for (int i = 0; i <= 100; ++i) ctx.Lang.Pon(1, i, t, QString("[%1.%2]").arg(t).arg(i));
    }
    test::PlantaTemporal planta;
    InteraccionGuion ui;
    KstrContexto ctx{ui};
};

TEST_F(MarcoDeAnalisis, EachWindowTakesItsCaptionPaletteAndButtons) {
    struct Caso { const char* nombre; const char* titulo; int paleta; bool sele, proc; } casos[] = {
        {"Histo", "[28.0]", 1, true, false},     {"HistoCon", "[28.45]", 10, true, false},
        {"EstNorm", "[28.53]", 11, true, false}, {"HabilCol", "[47.0]", 12, false, true},
        {"Pareto", "[32.0]", 4, true, false},    {"Mues105", "[30.0]", 6, false, false},
        {"MuesZ19", "[31.36]", 8, false, false}, {"Mues1916", "[55.0]", 6, false, false},
    };
    for (const Caso& c : casos) {
        Ventana v(ctx, c.nombre);
        EXPECT_EQ(v.windowTitle(), c.titulo) << c.nombre;
        EXPECT_EQ(v.NumPaleta, c.paleta) << c.nombre;
        EXPECT_EQ(v.bSele->isVisibleTo(&v), c.sele) << c.nombre;
        EXPECT_EQ(v.lblProc->isVisibleTo(&v), c.proc) << c.nombre;
        // The other five buttons stand at their places whatever the first one does.
        EXPECT_EQ(v.BClip->x() - v.bConf->x(), 4 * v.bConf->width()) << c.nombre;
    }
    EXPECT_EQ(EntradaAnalisisDe("GrVar"), nullptr);
}

TEST_F(MarcoDeAnalisis, BlackAndWhitePrintGreysTheBarsOnly) {
    PaletaRec p;
    Ventana gris(ctx, "Histo", RGBVB(160, 160, 160));
    gris.PaletaBlancoNegro(p);
    EXPECT_EQ(p.Color[11], RGBVB(160, 160, 160));
    EXPECT_EQ(p.Color[10], 0u);
    PaletaRec q;
    Ventana sin(ctx, "Regre");
    sin.PaletaBlancoNegro(q);
    EXPECT_EQ(q.Color[11], 0u);
}

TEST_F(MarcoDeAnalisis, ATextColumnDrawsItsKeyAndTheTextOnly) {
    test::LienzoPrueba l;
    ctx.GrafParm.IdiomaGraf = 1;
    Ventana v(ctx, "Histo");
    ColCarac c;
    c.Clave = "COLOR ";
    for (const char* a : {"D", "L", ""}) {
        l.obj->RegistroPropio.clear();
        c.Anali = a;
        EXPECT_TRUE(v.LineaNoNumerica(l.s, c));
        ASSERT_EQ(l.Textos().size(), 1u);
        EXPECT_EQ(l.Textos()[0].texto, "COLOR: [13.18]");
        EXPECT_EQ(l.Textos()[0].x1, 0);
        EXPECT_EQ(l.Textos()[0].y1, 0);
    }
    for (const char* a : {"V", "A"}) {
        l.obj->RegistroPropio.clear();
        c.Anali = a;
        EXPECT_FALSE(v.LineaNoNumerica(l.s, c));
        EXPECT_TRUE(l.R().empty());
    }
}

}  // namespace
