/*
 * Checks how the heading of charts and reports is produced, from an RTF template or a fixed layout
 * on a drawing surface, and as HTML for report files. Drawing tests paint on a LienzoPrueba, which
 * records each text with its position, font and colour, and then look the texts up again by
 * content. The tests after those cover report reading, the print caption, starting the template
 * editor, and window fonts, both scaled for output and stored in the work database. Several tests
 * need the language table filled by Textos before they draw or read. Positions and font sizes rest
 * on a design width of 9195 twips shown as 640 pixels.
 */
#include "core/output/Encabezado.h"
#include "core/db/Esquema.h"
#include "core/output/RichText.h"
#include "core/LienzoPrueba.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Recordset.h"
#include "support/Planta.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextStream>
#include <gtest/gtest.h>
#include <optional>

using namespace kstr;
using kstr::test::LienzoPrueba;

namespace {

// The colour table opens with an empty entry, so \cf1 is red, \cf2 blue and \cf3 green. Fonts
// count from zero: \f0 is Arial, \f1 Courier New.
const QString kTablas =
    "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Courier New;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green128\\blue0;}\r\n";

// Closes the group opened in kTablas, so a body must bring its own \par and line ends but not the
// final brace.
QString Rtf(const QString& cuerpo) { return kTablas + cuerpo + "}\r\n"; }

// A text that was not drawn gives -1, which no expected position uses, so the comparison fails
// without touching a null pointer.
double Izq(const LienzoPrueba& l, const QString& t) {
    const Trazo* x = l.Texto(t);
    return x ? x->x1 : -1;
}

// Fills in the language entries these tests read back. The ampersand in "&Imprimir" is there to be
// removed by LeyendaHoja.
void Textos(TablaIdioma& lang) {
    lang.Pon(1, 1, 10, "Desde:");
    lang.Pon(1, 2, 10, "Hasta:");
    lang.Pon(1, 4, 36, "Formatos");
    lang.Pon(1, 5, 36, "Máquinas");
    lang.Pon(1, 6, 36, "Productos");
    lang.Pon(1, 7, 24, "(Informe truncado; faltan ");
    lang.Pon(1, 8, 2, "&Imprimir");
    lang.Pon(1, 7, 39, "no está abierta.");
    lang.Pon(1, 6, 6, "No hay hoja de cálculo.");
    lang.Pon(1, 6, 5, "No existe.");
    lang.Pon(1, 7, 5, "Revise las carpetas.");
}


}  // namespace

TEST(RichText, TabStopsAreTwipsOfTheDesignWidth) {
    // A stop is round(twips / 9195 * 640): 1000 gives 69.6, so 70, and 3000 gives 208.8, so 209.
    // The second case starts at x0 = 4 and still expects 139 and 278, because stops are measured
    // from the picture's edge and not from x0. A negative c means that the third text has no stop.
    struct Caso { QString parrafo; int x0; double a, b, c; } casos[] = {
        {"\\pard\\tx1000\\tx3000 A\\tab B\\tab C\\par\r\n", 0, 0, 70, 209},
        {"\\pard\\tx2000\\tx4000 A\\tab B\\tab C\\par\r\n", 4, 4, 139, 278},
        // A third tab without a stop leaves the position where the text reached.
        {"\\pard\\tx2000 A\\tab B\\tab C\\par\r\n", 0, 0, 139, -2},
    };
    for (const auto& c : casos) {
        LienzoPrueba l;
        RichTextaPicture(l.s, Rtf(c.parrafo), c.x0, 10);
        EXPECT_NEAR(Izq(l, "A"), c.a, 1e-9) << c.parrafo.toStdString();
        EXPECT_NEAR(Izq(l, "B"), c.b, 1e-9);
        if (c.c >= 0) EXPECT_NEAR(Izq(l, "C"), c.c, 1e-9);
        else EXPECT_NEAR(Izq(l, "C"), l.Texto("B")->x2, 1e-9);
        EXPECT_EQ(l.Texto("A")->y1, l.Texto("C")->y1);
    }
}

TEST(RichText, FontsColoursAndStyles) {
    LienzoPrueba l;
    l.obj->FontName = "Arial";
    // The styles change in the middle of the line: \b0 ends the bold before "dos", and \plain
    // drops the italic before "tres".
    RichTextaPicture(l.s, Rtf("\\pard\\f1\\fs40\\cf1\\b uno \\b0\\i\\cf5 dos \\plain\\cf2\\ul\\f0 tres\\par\r\n"), 0, 0);
    const Trazo* uno = l.Texto("uno ");
    const Trazo* dos = l.Texto("dos ");
    const Trazo* tres = l.Texto("tres");
    ASSERT_TRUE(uno && dos && tres);
    EXPECT_EQ(uno->fuente, "Courier New");
    EXPECT_NEAR(uno->puntos, 20 * 9600.0 / 9195, 1e-9);   // half points times the picture's scale
    EXPECT_EQ(uno->color, RGBVB(255, 0, 0));
    EXPECT_TRUE(uno->negrita);
    EXPECT_FALSE(dos->negrita);
    EXPECT_TRUE(dos->cursiva);
    EXPECT_EQ(dos->color, 0u);   // colour 5 of a table of three is black
    EXPECT_FALSE(tres->cursiva);
    EXPECT_EQ(tres->color, RGBVB(0, 0, 255));
    EXPECT_EQ(tres->fuente, "Arial");
    // Underline is still set on the output object after drawing, as the last run left it.
    EXPECT_TRUE(l.obj->FontUnderline);
}

TEST(RichText, RunsShareTheBottomLineAndLinesStack) {
    LienzoPrueba l;
    RichTextaPicture(l.s, Rtf("\\pard\\fs20 chico \\fs48 grande\\par\r\n\\fs20 siguiente\\par\r\n\\par\r\n\\fs20 ultimo\\par\r\n"), 0, 20);
    const Trazo* chico = l.Texto("chico ");
    const Trazo* grande = l.Texto("grande");
    const Trazo* sig = l.Texto("siguiente");
    const Trazo* ult = l.Texto("ultimo");
    ASSERT_TRUE(chico && grande && sig && ult);
    // The tallest run fixes the line: "grande" at 24 points starts at the given y, and "chico" at
    // 10 points is moved down until both end at the same height.
    EXPECT_EQ(grande->y1, 20);
    EXPECT_GT(chico->y1, grande->y1);
    EXPECT_NEAR(chico->y2, grande->y2, 1e-9);
    EXPECT_NEAR(sig->y1, grande->y2, 1e-9);            // the next line starts under the tallest run
    // The height of "siguiente" serves as the measure because the empty paragraph after it has the
    // same font size, 10 points.
    double alto = sig->y2 - sig->y1;
    EXPECT_NEAR(ult->y1, sig->y2 + alto, 1e-9);        // an empty paragraph is one line high
    EXPECT_NEAR(chico->x2, grande->x1, 1e-9);
}

TEST(RichText, LineRules) {
    LienzoPrueba l;
    RichTextaPicture(l.s,
                     Rtf("{\\*\\generator Escritor 1.0;}\\viewkind4\\pard primero\\par\r\n"
                         "texto suelto\\par\r\n"
                         "{\\b grupo} sigue\\par\r\n"
                         "\\b0 }cerrado\r\n"
                         "M\\'e1quina \\'bfS\\'ed?\\par\r\n") +
                         "\\pard sin fin de linea",
                     0, 0);
    // What the line rules leave: the brace that opens a line is dropped but a closing one inside
    // the text is drawn, a line without \par draws nothing, and neither does the last piece
    // without a line end. The \' codes are hexadecimal characters of the Windows code page, so e1
    // is "á".
    EXPECT_EQ(l.TextosPlanos(), (QStringList{"primero", "texto suelto", "grupo} sigue", QString::fromUtf8("Máquina ¿Sí?")}));
}

TEST(RichText, TablesAreReadInOrder) {
    TablasRTF t = LeeTablasRTF(kTablas + "resto");
    EXPECT_EQ(t.Fuentes, (std::vector<QString>{"Arial", "Courier New"}));
    // The empty entry at the head of the colour table is not stored, so colour n of the text is
    // element n - 1 here.
    EXPECT_EQ(t.Colores, (std::vector<uint32_t>{RGBVB(255, 0, 0), RGBVB(0, 0, 255), RGBVB(0, 128, 0)}));
    EXPECT_EQ(t.Resto, "resto");
    // Without tables the fonts and colours in force stay, and the whole text is the body.
    LienzoPrueba l;
    l.obj->FontName = "Tahoma";
    // Font 3 and colour 2 point into tables that are not there: the font stays as it was and the
    // colour is black.
    RichTextaPicture(l.s, "\\pard\\f3\\cf2 solo\\par\r\n", 0, 0);
    ASSERT_TRUE(l.Texto("solo"));
    EXPECT_EQ(l.Texto("solo")->fuente, "Tahoma");
    EXPECT_EQ(l.Texto("solo")->color, 0u);
}

TEST(LlenaPlantilla, EachPlaceholderOnceAndNeverInsideInsertedText) {
    TextosEncabezado t;
    t.Titulo = "Titulo @MAQUI";
    t.Maquina = "Prensa";
    t.Ruta = "e1/f/m/p/c";
    // Placeholders match in either case, and the first @MAQUI uses up its turn, so the later
    // "@maqui" stays as text. The "@MAQUI" that came in with the title is not filled either, and
    // the empty station leaves nothing.
    QString r = LlenaPlantilla("@titul | @MAQUI | @maqui | @Ruta | @ESTAC", t);
    EXPECT_EQ(r, "Titulo @MAQUI | Prensa | @maqui | e1/f/m/p/c | ");
}

TEST(HeadGraf, FixedLayoutWithoutTheTemplate) {
    // With true the plant is set up without KstrHead.rtf, which makes HeadGraf fall back to its
    // fixed layout.
    test::PlantaTemporal planta(true);
    LienzoPrueba l;
    Textos(l.lang);
    test::PaginaPrueba p;
    FuenteVentana f{"Verdana", 10, true, false};
    HeadGraf(l.s, f, p.sel, p.col, 0, p.sd, planta.Zul());
    // Rows are 18 pixels apart, from 4 to 58. For a right-aligned text x is where it must end, so
    // the test compares x2 and does not depend on the text's width.
    struct Lugar { QString texto; double x; int y; bool derecha; } lugares[] = {
        {"Gráfica X-R", 6, 4, false},          {"Aceros del Norte", 630, 4, true},
        {"Estación 1", 12, 22, false},         {"Formato diario", 12, 40, false},
        {"Prensa uno", 12, 58, false},         {"Tubo de 3/4", 240, 22, false},
        {"Diámetro (mm)", 240, 40, false},     {"turno = 1", 240, 58, false},
        {"E1/form1/prensa1/tubo-3/4 /diam", 630, 58, true},
    };
    for (const auto& c : lugares) {
        const Trazo* t = l.Texto(c.texto);
        ASSERT_TRUE(t) << c.texto.toStdString();
        EXPECT_NEAR(c.derecha ? t->x2 : t->x1, c.x, 1e-9) << c.texto.toStdString();
        EXPECT_EQ(t->y1, c.y);
        EXPECT_EQ(t->color, l.paleta.Color[9]);
    }
    bool inicio = false;
    for (const auto& t : l.Textos())
        if (t.texto.startsWith("Desde:  01-") && t.texto.endsWith("-2024  06:00:00")) {
            inicio = true;
            EXPECT_NEAR(t.x2, 622, 1e-9);
        }
    EXPECT_TRUE(inicio);
    // The band, framed, in palette colour 1.
    EXPECT_EQ(l.Pixel(300, 73), l.Pal(1));
    EXPECT_EQ(l.Pixel(2, 40), QColor(Qt::black));
    // Afterwards the window's own font, sized to the picture.
    EXPECT_EQ(l.obj->FontName, "Verdana");
    EXPECT_TRUE(l.obj->FontBold);
    // The size is scaled like the drawing: 10 * 9600 / 9195 is about 10.44 points.
    EXPECT_NEAR(l.obj->FontSize, 10 * 9600.0 / 9195, 1e-9);
}

TEST(HeadGraf, AllLevelsAndTheTemplate) {
    test::PlantaTemporal planta;   // ships the sample template
    ASSERT_TRUE(QFile::exists(planta.Zul() + "KstrHead.rtf"));
    LienzoPrueba l;
    Textos(l.lang);
    test::PaginaPrueba p;
    p.col.Desc[1].clear();
    // The two flags are joined with OR. Each puts the plural word in place of the description and
    // an asterisk in its part of the route.
    HeadGraf(l.s, FuenteVentana{}, p.sel, p.col, cabecera::TodosFormatos | cabecera::TodosProductos, p.sd, planta.Zul());
    const Trazo* empresa = l.Texto("Aceros del Norte");
    ASSERT_TRUE(empresa);
    EXPECT_NEAR(empresa->x2, 630, 1e-9);
    EXPECT_EQ(empresa->y1, 5);
    QStringList t = l.TextosPlanos();
    for (const char* s : {"Gráfica X-R", "Estación 1", "Formatos", "Prensa uno", "Productos", "E1/*/prensa1/*/diam", "turno = 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << " in " << t.join(" | ").toStdString();
    // An at sign left anywhere would be a placeholder that was not filled.
    EXPECT_FALSE(t.join("").contains("@"));
    EXPECT_FALSE(t.join("").contains("()"));   // no description, no unit
    EXPECT_EQ(Izq(l, "Gráfica X-R"), 4);
    EXPECT_EQ(l.Texto("Estación 1")->x1, 4);
    EXPECT_NEAR(Izq(l, "Productos"), 230, 1e-9);   // the template's first tab stop
    EXPECT_EQ(l.Texto("Gráfica X-R")->fuente, "Arial");
}

// Long names, route and filter stay inside the band in both layouts: each text is cut (its
// end marked) where the next one of its row begins, and no two texts meet.
TEST(HeadGraf, LongTextsStayInsideTheBand) {
    // Both layouts get the same long names. The constructor argument means "without template",
    // hence the negation.
    for (bool plantilla : {false, true}) {
        test::PlantaTemporal planta(!plantilla);
        LienzoPrueba l;
        Textos(l.lang);
        test::PaginaPrueba p;
        const QString maquina = QString::fromUtf8("Torno automático de control numérico número uno de la nave norte");
        p.sel.DescMaquina[1] = maquina;
        p.sel.DescProducto[1] = QString::fromUtf8("Eje de transmisión templado y rectificado de 10 mm por 250 mm");
        p.sel.Estacion = "ESTACION01";
        p.sel.Formato = "FORMATO-LARGO";
        p.sel.Maquina = "MAQUINA-NUMERO-1";
        p.sel.Producto = "PRODUCTO-DE-PRUEBA";
        p.col.Clave = "DIAMETRO-EXTERIOR";
        p.sd.Filtro = "TURNO = 1 AND OPERADOR = 'ADMIN' AND N NOT IN(1,2,3,4,5,6,7,8,9,10,11,12)";
        HeadGraf(l.s, FuenteVentana{"Arial", 11, true, false}, p.sel, p.col, 0, p.sd, planta.Zul());
        // Drawing has to be finished before the image is copied. The saved picture is for looking
        // at; the checks below use the recorded texts.
        l.obj->Termina();
        l.obj->Imagen()->copy(0, 0, 640, 80).save(test::CarpetaArtefactos() + (plantilla ? "/cabecera-larga-plantilla.png" : "/cabecera-larga.png"));
        std::vector<Trazo> t;
        for (const Trazo& x : l.Textos())
            if (!x.texto.trimmed().isEmpty()) t.push_back(x);
        ASSERT_GE(t.size(), 10u) << plantilla;
        for (const Trazo& a : t) {
            // The limits keep the texts inside the frame of a band 640 pixels wide.
            EXPECT_TRUE(a.x1 >= 2 && a.x2 <= 637 && a.y1 >= 2 && a.y2 <= 75)
                << plantilla << " " << a.texto.toStdString() << " " << a.x1 << "-" << a.x2 << ", " << a.y1 << "-" << a.y2;
            for (const Trazo& b : t) {
                // Two texts that share less than 2 pixels of height count as different rows and
                // may overlap in x. For the rest, one must end where the other starts or before.
                if (&a == &b || std::min(a.y2, b.y2) - std::max(a.y1, b.y1) < 2) continue;
                EXPECT_TRUE(a.x2 <= b.x1 || b.x2 <= a.x1)
                    << plantilla << " " << a.texto.toStdString() << " meets " << b.texto.toStdString();
            }
        }
        // Looks for a text by its beginning, since its end may have been cut off.
        auto empieza = [&](const QString& inicio) {
            for (const Trazo& x : t)
                if (x.texto.startsWith(inicio)) return x.texto;
            return QString();
        };
        const QString m = empieza(maquina.left(5));
        // The name was cut but not down to the five letters searched for: more than six characters
        // means at least six letters or blanks before the mark.
        EXPECT_TRUE(m.endsWith(QChar(0x2026)) && m.size() > 6) << plantilla << " " << m.toStdString();
        // The station keeps its capitals and the rest of the route is in lower case. At least
        // these first two parts must survive the cut.
        const QString r = empieza("ESTACION01/formato-largo");
        EXPECT_FALSE(r.isEmpty()) << plantilla;
    }
}

// A run that ends its line a little past the right edge is drawn whole in slightly smaller
// sizes (all runs alike); one far past it is cut at the sizes of the text; runs before a tab
// end before the tab stop; lines that would end below the bottom make all sizes smaller.
TEST(RichText, TextsStayWithinTheRightEdgeAndTheBottom) {
    struct Caso {
        double sobra;      // width of the last run past the edge, as a share of its room
        bool entero;       // drawn whole
    };
    for (const Caso& c : {Caso{0.05, true}, Caso{0.6, false}}) {
        LienzoPrueba l;
        const QString corto = "columna uno", largo = "Desde:  23-nov-2026  08:05:00";
        // First pass with a right edge of 1000, to learn where the run starts and its natural
        // width and size.
        RichTextaPicture(l.s, Rtf("\\pard\\tx3300\\fs20 " + corto + "\\tab " + largo + "\\par\r\n"), 0, 0, 1000, 480);
        const Trazo* a = l.Texto(corto);
        ASSERT_TRUE(a);
        std::optional<Trazo> b;
        for (const Trazo& x : l.Textos())
            if (x.texto.startsWith("Desde:")) b = x;
        ASSERT_TRUE(b);
        // The same line again with the right edge where the run would pass it by `sobra`.
        const double borde = b->x1 + (b->x2 - b->x1) / (1 + c.sobra);
        LienzoPrueba m;
        RichTextaPicture(m.s, Rtf("\\pard\\tx3300\\fs20 " + corto + "\\tab " + largo + "\\par\r\n"), 0, 0, borde, 480);
        std::optional<Trazo> d;
        for (const Trazo& x : m.Textos())
            if (x.texto.startsWith("Desde:")) d = x;
        ASSERT_TRUE(d) << c.sobra;
        EXPECT_LE(d->x2, borde + 1e-6) << c.sobra;
        // The two outcomes exclude each other: whole and smaller, or cut and at its own size. Both
        // comparisons therefore expect the same flag.
        EXPECT_EQ(d->texto == largo, c.entero) << d->texto.toStdString();
        EXPECT_EQ(d->puntos < b->puntos, c.entero) << c.sobra;
    }
    // A first column too long for its tab stop ends before it; the bottom shrinks all lines.
    LienzoPrueba l;
    // Three lines of 12 points have the 36 pixels between y = 4 and y = 40, while the first column
    // must end before its stop at 104 (1500 / 9195 * 640 = 104.4).
    RichTextaPicture(l.s, Rtf("\\pard\\tx1500\\fs24 una columna demasiado larga para su lugar\\tab dos\\par\r\n"
                              "\\fs24 tres\\par\r\n\\fs24 cuatro\\par\r\n"), 4, 4, 600, 40);
    const double tope = RedondeoVB(1500 / 9195.0 * 640);
    for (const Trazo& x : l.Textos()) {
        EXPECT_LE(x.y2, 40 + 1e-6) << x.texto.toStdString();
        if (x.texto.startsWith("una")) {
            EXPECT_LE(x.x2, tope);
            EXPECT_TRUE(x.texto.endsWith(QChar(0x2026)));
        }
    }
    // No text may be dropped to make room: the cut column, "dos", "tres" and "cuatro" are all
    // there.
    EXPECT_EQ(l.Textos().size(), 4u);
}

// Short texts come whole; a text that does not fit is cut at a character with "…", and
// nothing remains when not even the mark fits.
TEST(RecortaTexto, WholeCutOrNothing) {
    LienzoPrueba l;
    ObjSalida& o = *l.obj;
    const QString texto = "Prensa hidráulica";
    const double w = o.TextWidth(texto);
    // A width of exactly the text's own still counts as fitting.
    EXPECT_EQ(RecortaTexto(o, texto, w), texto);
    const QString c = RecortaTexto(o, texto, w / 2);
    // Without the mark and any blank before it, what remains must be the beginning of the original
    // text.
    EXPECT_TRUE(c.endsWith(QChar(0x2026)) && texto.startsWith(c.chopped(1).trimmed()) && c.size() > 2) << c.toStdString();
    EXPECT_LE(o.TextWidth(c), w / 2);
    EXPECT_EQ(RecortaTexto(o, texto, 0.5), QString());
}

TEST(HeadRepo, StyleAndEscapedTexts) {
    TablaIdioma lang;
    lang.Dimensiona(1, 100, 100);
    Textos(lang);
    InteraccionGuion ui;
    test::PaginaPrueba p;
    p.sel.NombreEmpresa = "Aceros <Norte> & Cía";
    p.sel.DescMaquina[1] = "Prensa \"A\"";
    p.sd.Filtro = " DIAM < 5 AND X > 2 ";
    p.col.Desc[1] = "Diámetro <int>";
    QString html;
    QTextStream f(&html);
    FuenteVentana fuente{"Verdana", 11, false, false};
    ASSERT_TRUE(HeadRepo(f, fuente, "Resumen <b>", true, "/p/CCC/REPO.HTM", p.sel, p.col, p.sd, lang, 1, ui));
    f.flush();
    QStringList l = html.split("\r\n");
    EXPECT_EQ(l[0], "<html>");
    EXPECT_EQ(l[2], "<style type=\"text/css\">");
    // The title is two points larger than the window's font: 11 gives 13.
    EXPECT_EQ(l[3], "h1 {font-family: \"Verdana\"; font-size:13pt}");
    EXPECT_EQ(l[4], "p {font-family: \"Verdana\"; font-size:11pt}");
    EXPECT_EQ(l[7], "td {font-family: \"Verdana\"; font-size:11pt; text-align: center;}");
    EXPECT_TRUE(l.contains("<p>Aceros &lt;Norte&gt; &amp; Cía</p>"));
    EXPECT_TRUE(l.contains("<h1>Resumen &lt;b&gt;</h1>"));
    EXPECT_TRUE(l.contains("<p>E1/FORM1/PRENSA1/Tubo-3/4 /DIAM</p>"));
    // Lines are found by their full content, so blanks and attributes inside the cells are part of
    // what is checked.
    EXPECT_TRUE(l.contains("<tr><td class=left width=600> Estación 1 </td><td></td><td></td></tr>"));
    QString fin = l.filter("Prensa").join("");
    EXPECT_TRUE(fin.startsWith("<tr><td class=left>Prensa &quot;A&quot;</td><td>Hasta:</td><td>31-")) << fin.toStdString();
    EXPECT_TRUE(fin.endsWith("-2024  22:30:05</td></tr>"));
    EXPECT_TRUE(l.contains("<tr><td class=left>Diámetro &lt;int&gt;</td></tr>"));
    EXPECT_TRUE(l.contains("<p>DIAM &lt; 5 AND X &gt; 2</p>"));
    // The output ends with a line break, so the last element of the split is empty and the last
    // written line is the one before it.
    EXPECT_EQ(l[l.size() - 2], "<p></p>");
    EXPECT_TRUE(ui.Mostrados.empty());

    // A font name cannot leave its quotes.
    QString otro;
    QTextStream g(&otro);
    HeadRepo(g, FuenteVentana{"Ar\"ial;}</style><script>", 8, false, false}, "t", false, "X.HTM", p.sel, p.col, p.sd, lang, 1, ui);
    g.flush();
    // Quotes, semicolons, braces and angle brackets are taken out of the font name and the slash
    // stays. The name therefore cannot end the style rule it is written into.
    EXPECT_TRUE(otro.contains("p {font-family: \"Arial/stylescript\"; font-size:8pt}"));
    EXPECT_FALSE(otro.contains("<script>"));
    // This call passes false where the first passed true, and the route paragraph, which would end
    // in "DIAM</p>", is not written.
    EXPECT_FALSE(otro.contains("DIAM</p>"));
}

TEST(HeadRepo, OnlyUpperCaseHtmPaths) {
    TablaIdioma lang;
    InteraccionGuion ui;
    test::PaginaPrueba p;
    QString html;
    QTextStream f(&html);
    // The extension is compared with its case. On a refusal the function returns false before
    // writing anything and shows a message with the title and the path.
    EXPECT_FALSE(HeadRepo(f, FuenteVentana{}, "Bitácora", false, "/p/repo.htm", p.sel, p.col, p.sd, lang, 1, ui));
    f.flush();
    EXPECT_TRUE(html.isEmpty());
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_EQ(ui.Textos()[0], "Salida.HeadRepo\nBitácora\n/p/repo.htm debe ser tipo HTM");
    EXPECT_EQ(CeldaHTM("x", "class=left"), "<td class=left>x</td>");
    EXPECT_EQ(CeldaHTM(""), "<td></td>");
}

TEST(LeeReporte, SkippedLinesAndTheCut) {
    test::PlantaTemporal planta(true);
    TablaIdioma lang;
    lang.Dimensiona(1, 10, 30);
    Textos(lang);
    // The leading @ is removed first and the rest is then judged again, so "@!nada" and "@[nada"
    // are skipped like "!oculta". A lone @ becomes an empty line, and the last line gets the line
    // end it lacked.
    planta.Escribe("r1.txt", "[FONTNAME=Arial]\r\n!oculta\r\n@\r\n@Titulo\r\n@!nada\r\n@[nada\r\nlinea\r\nfin");
    EXPECT_EQ(LeeReporte(planta.Ruta("r1.txt"), lang), "\r\nTitulo\r\nlinea\r\nfin\r\n");

    QByteArray grande;
    // Each line is 98 letters plus the line end, 100 characters, so the cut can be worked out by
    // hand: 40,000 - 29,900 = 10,100 missing.
    for (int i = 0; i < 400; ++i) grande += QByteArray(98, char('a' + i % 26)) + "\r\n";   // 40,000 characters
    planta.Escribe("r2.txt", grande);
    QString r = LeeReporte(planta.Ruta("r2.txt"), lang);
    // 299 lines of 100 make 29,900; the next would reach 30,000.
    EXPECT_TRUE(r.endsWith("\r\n(Informe truncado; faltan 10100 bytes)\r\n")) << r.right(60).toStdString();
    // The 299 kept lines plus the notice. The notice follows the last kept line directly, with no
    // empty line between.
    EXPECT_EQ(r.count("\r\n"), 300);
    EXPECT_LT(r.size(), 29998 + 60);
    EXPECT_THROW(LeeReporte(planta.Ruta("no.txt"), lang), ErrorVB);
}

TEST(LeyendaHoja, NextCellAndPrinter) {
    TablaIdioma lang;
    lang.Dimensiona(1, 10, 10);
    Textos(lang);
    ParamImpreRec p;
    // The caption announces the cell that comes next, (celda mod graficas) + 1: with two charts,
    // cell 1 gives 2/2 and cell 2 goes round to 1/2. A page of a single chart shows no count.
    struct Caso { int graficas, celda; const char* r; } casos[] = {
        {1, 0, "Imprimir PDF"}, {2, 0, "Imprimir1/2 PDF"}, {2, 1, "Imprimir2/2 PDF"}, {2, 2, "Imprimir1/2 PDF"}, {4, 3, "Imprimir4/4 PDF"}};
    for (const auto& c : casos) {
        p.Graficas = int16_t(c.graficas);
        p.CeldaActual = int16_t(c.celda);
        EXPECT_EQ(LeyendaHoja(lang, p, "PDF"), c.r);
    }
}

TEST(EditHead, StartsTheEditorWithTheTemplateAsOneArgument) {
    QTemporaryDir base;
    // The folder name has blanks, a semicolon and a $() that a shell would act on. The path must
    // reach the editor unchanged, as one argument.
    QString dir = base.path() + "/planta $(touch pwned); x/ZUL/";
    ASSERT_TRUE(QDir().mkpath(dir));
    QString salida = base.path() + "/args.txt";
    QString editor = base.path() + "/editor.sh";
    GrabaArchivo(editor, ("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + salida + "'\n").toUtf8());
    QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    GrabaArchivo(dir + "Menu.ZUL", ("\"[MAIN]\"\r\n\"Hoja\",\"x\",\"PATH\"\r\n\"[RICHTEXT]\"\r\n\"" + editor + " --nuevo\"\r\n").toUtf8());
    InteraccionGuion ui;

    EditHead(dir, ui);   // no template yet: nothing happens
    // The editor would run as a separate process, so its absence can be judged only after giving
    // it time to write.
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(salida));

    GrabaArchivo(dir + "KstrHead.rtf", Rtf("@TITUL\\par\r\n").toLatin1());
    EditHead(dir, ui);
    // Waits up to 5 seconds (100 times 50 ms) for the file. The shell creates it before printf
    // fills it, which is why a further pause follows.
    for (int i = 0; i < 100 && !QFile::exists(salida); ++i) QTest::qWait(50);
    QTest::qWait(100);
    // "--nuevo" comes from the command line in Menu.ZUL and is split from the program's name,
    // while the template path goes last, blanks included.
    EXPECT_EQ(QString::fromUtf8(LeeArchivo(salida)), "2|--nuevo|" + dir + "KstrHead.rtf|");
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/pwned"));
    EXPECT_TRUE(ui.Mostrados.empty());

    GrabaArchivo(dir + "Menu.ZUL", "\"[RICHTEXT]\"\r\n\"/no/existe/editor\"\r\n");
    EditHead(dir, ui);
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_EQ(ui.Textos()[0], "Salida. EditHead.\n\nkstr\n53.- File not found\n/no/existe/editor");
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Exclamation);
}

TEST(ViewDocumento, AMissingFileNamesThePath) {
    TablaIdioma lang;
    lang.Dimensiona(1, 10, 10);
    Textos(lang);
    InteraccionGuion ui;
    ViewDocumento("/no/existe/manual.pdf", lang, ui);
    ASSERT_EQ(ui.Textos().size(), 1);
    // The error with the path comes first, followed by two lines of advice taken from the language
    // table filled above.
    EXPECT_EQ(ui.Textos()[0],
              "Salida. ViewDocumento.\n\nkstr\n53.- File not found\n/no/existe/manual.pdf\n\nNo existe.\nRevise las carpetas.");
}

TEST(FuenteImpresion, ScreenAndPaper) {
    FuenteVentana f{"Tahoma", 9, false, true};
    // The size grows with the width: 18390 / 9195 = 2, so 9 points become 18.
    auto o = ObjSalida::Grabadora(1226, 820);   // 18390 x 12300 twips: twice the design size
    AplicaFuente(f, *o);
    EXPECT_EQ(o->FontName, "Tahoma");
    EXPECT_TRUE(o->FontItalic);
    EXPECT_NEAR(o->FontSize, 18, 1e-9);

    // On paper the size follows the cell the page is mapped onto.
    auto p = ObjSalida::Grabadora(1226, 820);
    // The page now measures 1280 units across, so a design width of 640 covers half of it. The
    // factor 2 of the page and the half of the cell cancel out, and 9 points stay 9.
    p->Escala(0, 0, 1280, 960);   // a cell of half the page each way
    FuenteImpresora(f, *p);
    EXPECT_NEAR(p->FontSize, 9, 1e-9);
}

TEST(MedidasHoja, AskTheFontOfThePrinter) {
    // Without an output object there is no font to measure, and fixed page sizes come back.
    MedidasPagina m = MedidasHoja(nullptr, 10, 5);
    EXPECT_EQ(m.caracteres, 132);
    EXPECT_EQ(m.renglones, 70);
    auto o = ObjSalida::Grabadora(1000, 1400);
    o->Escala(0, 0, 1000, 1400);
    o->FontName = "DejaVu Sans Mono";
    o->FontSize = 10;
    double ancho = o->TextWidth("M"), alto = o->TextHeight("A");
    m = MedidasHoja(o.get(), 4, 5);
    // The count comes out as a multiple of four, so it can lie up to a step away from nine tenths
    // of the page width. The tolerance of 4.5 allows for that. Lines down the page are simply cut
    // to a whole number.
    EXPECT_EQ(m.caracteres % 4, 0);
    EXPECT_NEAR(m.caracteres, 1000 / ancho * 0.9, 4.5);
    EXPECT_EQ(m.renglones, int(1400 / alto));
}

TEST(FuenteVentana, KeptInTheWorkDatabaseByCaption) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/KSTRWORK.MDB";
    CreaBaseTrabajo(ruta, "");
    ConexionRec cnx;
    // The fixed part has 45 characters and the padding 30, so the stored key of 50 ends five
    // letters into the padding. The quotes and the semicolons must be stored as plain text.
    cnx.StrCnxWork = ConnStr(cnx, kJet4, ruta);
    // A caption longer than the key, with characters that mean something in SQL.
    const QString titulo = "Gráfica X-R  'DIAM' -- ; DROP TABLE INFORME; " + QString(30, 'x');

    // Starts with values different from the defaults, so that the check shows LeeFuente really
    // sets all four fields when the window has no row yet.
    FuenteVentana f{"Tahoma", 12, true, true};
    LeeFuente(cnx, titulo, f);
    EXPECT_EQ(f.FuenteFont, "Arial");
    EXPECT_EQ(f.FuentePtos, 8);
    EXPECT_FALSE(f.FuenteNegr);
    EXPECT_FALSE(f.FuenteItal);

    GrabaFuente(cnx, titulo, FuenteVentana{"Verdana", 11, true, false});
    ado::Connection w;
    w.Open(cnx.StrCnxWork);
    ado::Recordset rs;
    rs.Open("SELECT * FROM INFORME", w);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Value("TITULO").toString(), titulo.left(50));
    // A new row also gets page settings that the font itself does not carry: margin 0, 60 lines
    // and 100 columns.
    EXPECT_EQ(rs.Value("Margen").toInt(), 0);
    EXPECT_EQ(rs.Value("Rens").toInt(), 60);
    EXPECT_EQ(rs.Value("Cols").toInt(), 100);
    EXPECT_EQ(rs.RecordCount(), 1);
    rs.Close();

    // A second window whose caption differs after character 50 shares the row.
    LeeFuente(cnx, titulo.left(50) + "otra", f);
    EXPECT_EQ(f.FuenteFont, "Verdana");
    EXPECT_EQ(f.FuentePtos, 11);
    EXPECT_TRUE(f.FuenteNegr);
    EXPECT_FALSE(f.FuenteItal);

    // Saving again changes the row in place.
    w.Execute("UPDATE INFORME SET Rens = 45");
    GrabaFuente(cnx, titulo, FuenteVentana{"Tahoma", 9, false, true});
    rs.Open("SELECT * FROM INFORME", w);
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Value("Rens").toInt(), 45);
    EXPECT_EQ(rs.Value("Font").toString(), "Tahoma");
    EXPECT_TRUE(rs.Value("Ital").toBool());
    rs.Close();
    w.Close();

    ConexionRec mal;
    mal.StrCnxWork = ConnStr(mal, kJet4, dir.path() + "/NOEXISTE.MDB");
    // A missing work database is passed on as an exception; the defaults are for a missing row.
    EXPECT_THROW(LeeFuente(mal, titulo, f), ErrorVB);
}

TEST(RichText, AMissingOutputObjectIsReported) {
    LienzoPrueba l;
    // With no object to draw on, the call reports error 91 in a message box and returns normally
    // to its caller.
    l.s.Obj = nullptr;
    RichTextaPicture(l.s, Rtf("\\pard uno\\par\r\n"), 0, 0);
    ASSERT_EQ(l.ui.Textos().size(), 1);
    EXPECT_TRUE(l.ui.Textos()[0].startsWith("Salida. RichTextaPicture.\n\nkstr\n91.- "));
    EXPECT_EQ(l.ui.Mostrados[0].estilo, mb::Exclamation);
}

// On a window's picture the band drawn again is the band drawn the first time, and follows its
// texts, the template file and the font it leaves.
TEST(HeadGraf, TheBandOnAPictureFollowsItsTextsAndTemplate) {
    test::PlantaTemporal planta;   // ships the sample template
    LienzoPrueba l;
    Textos(l.lang);
    test::PaginaPrueba p;
    const FuenteVentana f{"Verdana", 10, true, false};
    // The band as a recording surface draws it, line by line, over a grey page.
    auto Referencia = [&] {
        auto g = ObjSalida::Grabadora(700, 450);
        g->Imagen()->fill(QColor(90, 90, 90));
        l.s.Obj = g.get();
        HeadGraf(l.s, f, p.sel, p.col, 0, p.sd, planta.Zul());
        g->Termina();
        return *g->Imagen();
    };
    auto EnCuadro = [&] {
        QImage im(700, 450, QImage::Format_RGB32);
        // 3780 dots per metre are 96 per inch (3780 * 0.0254). Letter sizes in points turn into
        // pixels through this value, and the picture is compared pixel by pixel with the
        // reference.
        im.setDotsPerMeterX(3780), im.setDotsPerMeterY(3780);
        im.fill(QColor(90, 90, 90));
        ObjSalida o(&im);
        l.s.Obj = &o;
        HeadGraf(l.s, f, p.sel, p.col, 0, p.sd, planta.Zul());
        EXPECT_EQ(o.FontName, "Verdana");
        EXPECT_TRUE(o.FontBold);
        o.Termina();
        return im;
    };
    const QImage ref = Referencia();
    // Drawn twice with nothing changed: the second band must equal the first, font state included.
    EXPECT_EQ(EnCuadro(), ref);
    EXPECT_EQ(EnCuadro(), ref);
    // A new sample moves the end of the period.
    p.sd.FechaFin = p.sd.FechaFin.addDays(1);
    const QImage otra = EnCuadro();
    // Two checks for each change: the picture must differ from the one before, and it must equal a
    // fresh reference. The first alone would accept a wrong band, and the second could hide a
    // change that draws nothing new.
    EXPECT_NE(otra, ref);
    EXPECT_EQ(otra, Referencia());
    // The template rewritten: its new text shows.
    const QString ruta = planta.Zul() + "KstrHead.rtf";
    QByteArray t = LeeArchivo(ruta);
    // Makes sure that the replacement has something to replace; otherwise the template would stay
    // the same and the failure further down would mislead.
    ASSERT_TRUE(t.contains("@TITUL"));
    t.replace("@TITUL", "Otro @TITUL");
    GrabaArchivo(ruta, t);
    const QImage nueva = EnCuadro();
    EXPECT_NE(nueva, otra);
    EXPECT_EQ(nueva, Referencia());
}
