/*
 * Checks LeeConf, which fills a KstrContexto from the settings files in the folder given by
 * Dir.DirParam, so that field is set before each call. A temporary plant supplies the files, and a
 * case may overwrite or remove one of them first. The InteraccionGuion behind the context records
 * what would be shown, so success means true with nothing recorded, and failure means false with a
 * message.
 */
#include "mainwin/Contexto.h"
#include "core/base/Rutinas.h"
#include "platform/ErrorVB.h"
#include "support/Planta.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kstr;

TEST(LeeConf, LoadsEverySettingsFileAndTheGridColours) {
    test::PlantaTemporal p;
    InteraccionGuion ui;
    KstrContexto ctx(ui);
    ctx.Dir.DirParam = p.Zul();
    // These values differ from the ones expected below, so the checks pass only if LeeConf has
    // overwritten them.
    ctx.GrafParm.MinimoHab = 9;
    ctx.GrafParm.OpcBitacora = {0, 0, 0, 1, 1};
    bool expandida = false;
    ctx.ExpandeColumnas = [&](KstrContexto&) { expandida = true; };
    ASSERT_TRUE(LeeConf(ctx));
    EXPECT_TRUE(ui.Mostrados.empty());
    EXPECT_TRUE(expandida);
    EXPECT_EQ(ctx.GrafParm.MinimoHab, 2);
    EXPECT_EQ(ctx.GrafParm.OpcBitacora[1], 1);
    EXPECT_EQ(ctx.GrafParm.OpcBitacora[4], 0);
    EXPECT_EQ(ctx.GrafParm.NivelCritico[1], 0);
    EXPECT_EQ(ctx.GrafParm.NivelCritico[3], 1);
    EXPECT_EQ(ctx.GrafParm.EscalaAuto, "S");
    EXPECT_EQ(ctx.ParamImpre.Graficas, 1);
    EXPECT_EQ(ctx.Paleta.Registro, 18);
    EXPECT_EQ(ctx.ColoresFondo[2], ColorVB(QColor(190, 242, 197)));
    EXPECT_EQ(ctx.ColoresFrente[2], ColorVB(QColor(0, 143, 0)));
    EXPECT_EQ(ctx.ColoresFrente[1], 0u);
    EXPECT_EQ(ctx.SeleData.SubgruposAtras, 25);
}

TEST(LeeConf, ShortOrMalformedFileNamesTheFile) {
    struct Caso { const char* archivo; QByteArray contenido; } casos[] = {
        {"GRAFPARM.ZUL", "\"E\"\r\nX\r\nD\r\n0\r\n"},
        {"GRAFPARM.ZUL", QByteArray()},
        {"SELEDATA.ZUL", "\"\"\r\n\"\"\r\nnueve\r\n"},
        {"KTIMPRE.ZUL", "7\r\n-1\r\n"},
        {"ColoresV.ZUL", QByteArray(222 * 17, ' ')},
    };
    for (const auto& c : casos) {
        test::PlantaTemporal p;
        p.Escribe(QString("ZUL/") + c.archivo, c.contenido);
        InteraccionGuion ui;
        KstrContexto ctx(ui);
        ctx.Dir.DirParam = p.Zul();
        EXPECT_FALSE(LeeConf(ctx)) << c.archivo;
        ASSERT_EQ(ui.Mostrados.size(), 1u) << c.archivo;
        const QString& t = ui.Mostrados[0].texto;
        EXPECT_TRUE(t.startsWith("Module1. LeeConf.\n\n")) << t.toStdString();
        EXPECT_TRUE(t.endsWith(p.Zul() + c.archivo + "\n\n")) << t.toStdString();
        // The mask 0x70 keeps only the icon part of the message style, so button flags do not
        // matter here.
        EXPECT_EQ(ui.Mostrados[0].estilo & 0x70, mb::Critical);
    }
    test::PlantaTemporal p;
    QFile::remove(p.Zul() + "KTIMPRE.ZUL");
    InteraccionGuion ui;
    KstrContexto ctx(ui);
    ctx.Dir.DirParam = p.Zul();
    EXPECT_FALSE(LeeConf(ctx));
    // 53 is the Visual Basic number for a file that is not found.
    EXPECT_TRUE(ui.Mostro("53.- "));
}
