// Report markup files of a few lines laid out into the model of their drawn pages (labels,
// positions of fields and decimal points, running headers, page breaks, fixed pitch, centred
// lines, boxes and pictures, the faults), and their tab-separated form.
#include "platform/Interaccion.h"
#include "platform/Texto.h"
#include "reports/RepoMarkup.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using rep::ElementoMarca;
using rep::HojaMarca;
using rep::MaquetaMarca;
using rep::PedidoMarca;

// A letter sheet at 96 dots an inch: 12240 x 15840 twips.
class Marcas : public ::testing::Test {
protected:
    // 816 x 1056 pixels at 96 dots an inch are 8.5 x 11 inches. The 3780 dots a metre state that
    // resolution, and the figures in twips expected by the tests rest on it.
    Marcas() : img(816, 1056, QImage::Format_RGB32), o(&img) {
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
    }
    // Ends the last line with CR LF too, as it does the others, and passes the text through A1252.
    // The same name gives the same path, so a test that lays out several files one after another
    // writes over the one before.
    QString Archivo(const QStringList& lineas, const QString& nombre = "R") {
        const QString ruta = dir.path() + "/" + nombre;
        GrabaArchivo(ruta, A1252(lineas.join("\r\n") + "\r\n"));
        return ruta;
    }
    // Writes the lines as file R and lays out one page of them; the defaults are the first page,
    // first horizontal page, 66 lines of 90 columns. PreparaSalida comes before every layout
    // because o is shared and Ancho leaves its own font set on it.
    MaquetaMarca Compone(const QStringList& lineas, int pagina = 1, int horizontal = 1, int renglones = 66,
                         int columnas = 90) {
        PedidoMarca p;
        p.archivo = Archivo(lineas);
        p.pagina = pagina;
        p.horizontal = horizontal;
        p.renglones = renglones;
        p.columnas = columnas;
        p.dirImagen = dir.path() + "/";
        rep::PreparaSalida(o);
        return rep::ComponeMarca(p, o);
    }
    // The texts of a page (its label left out), top to bottom.
    static QStringList Textos(const HojaMarca& h) {
        // Keeps the order of h.elementos without sorting, so the comparisons also check the order
        // in which the layout emits its lines. The label is told apart by its text alone: a body
        // line reading "P.1A" on page P.1A would be left out as well.
        QStringList r;
        for (const ElementoMarca& e : h.elementos)
            if (e.tipo == ElementoMarca::Tipo::Texto && e.texto != h.etiqueta) r << e.texto.trimmed();
        return r;
    }
    // Gives the first match, or null. The pointer goes into h.elementos, so the layout must be
    // held in a variable for as long as the result is used.
    static const ElementoMarca* Busca(const HojaMarca& h, const QString& texto) {
        for (const ElementoMarca& e : h.elementos)
            if (e.tipo == ElementoMarca::Tipo::Texto && e.texto.trimmed() == texto) return &e;
        return nullptr;
    }
    // Measures t in the element's own font, so that expected positions come from the same metrics
    // as the output. The font stays set on o afterwards, which Renglon relies on.
    double Ancho(const ElementoMarca& e, const QString& t) {
        o.FontName = e.fuente;
        o.FontSize = e.puntos;
        o.FontBold = e.negrita;
        o.FontItalic = e.cursiva;
        return o.TextWidth(t);
    }
    // Ancho is called for its side effect alone: it sets the element's font, in which the line
    // height is then taken.
    double Renglon(const ElementoMarca& e) {
        Ancho(e, "A");
        return o.TextHeight("A");
    }

    QTemporaryDir dir;
    // Must be declared before o: members are built in this order and destroyed in reverse, so the
    // picture exists for as long as the output drawing on it.
    QImage img;
    ObjSalida o;
};

TEST_F(Marcas, HorizontalPagesWithoutTextAreSkippedAndKeepTheirLetter) {
    // 200 characters cut at 90 columns: letters in 1 to 90, blanks in 91 to 180, the c's from 181
    // to 200, which is the third horizontal page. The fourth lies past the end of the line.
    const QString ancha = QString(90, 'a') + QString(90, ' ') + QString(20, 'c');
    struct Caso {
        int horizontal;
        QString etiqueta;   // empty: nothing drawn
        QString texto;
    } casos[] = {{1, "P.1A", QString(90, 'a')}, {2, "", ""}, {3, "P.1C", QString(20, 'c')}, {4, "", ""}};
    for (const Caso& c : casos) {
        const MaquetaMarca m = Compone({"Texto", ancha}, 1, c.horizontal);
        ASSERT_FALSE(m.falla) << c.horizontal;
        if (c.etiqueta.isEmpty()) {
            EXPECT_TRUE(m.hojas.empty()) << c.horizontal;
            continue;
        }
        ASSERT_EQ(m.hojas.size(), 1u);
        const HojaMarca& h = m.hojas[0];
        // The third horizontal page is still "P.1C" although the second one is not drawn: the
        // letter follows the position and not the count of drawn pages.
        EXPECT_EQ(h.etiqueta, c.etiqueta);
        EXPECT_TRUE(Textos(h).contains(c.texto)) << c.horizontal;
        // The label at 0.9 W, on top, in 8 points scaled to the picture.
        const ElementoMarca* e = Busca(h, c.etiqueta);
        ASSERT_TRUE(e);
        EXPECT_DOUBLE_EQ(e->x, 0.9 * m.W);
        EXPECT_DOUBLE_EQ(e->y, 0);
        // The points are scaled by 15840 / 16650, so 8 points become about 7.61.
        EXPECT_DOUBLE_EQ(e->puntos, 8 * 15840.0 / 16650.0);
    }
}

TEST_F(Marcas, HeaderLinesRepeatFromTheNextPageAndEmptyOnesOnlyAddRoom) {
    // Two lines a page: the header read on page 3 stands there and tops pages 4 on.
    const QStringList f = {"a1", "a2", "b1", "b2", "@CABEZA", "c1", "d1", "d2", "e1"};
    // The header counts as one of the two lines, so from page 3 on there is room for a single body
    // line beside it: c1, d1, d2 and e1 take a page apiece.
    const std::vector<QStringList> esperado = {{"a1", "a2"}, {"b1", "b2"}, {"CABEZA", "c1"},
                                               {"CABEZA", "d1"}, {"CABEZA", "d2"}, {"CABEZA", "e1"}};
    for (int pag = 1; pag <= 6; ++pag) {
        const MaquetaMarca m = Compone(f, pag, 1, 2);
        ASSERT_EQ(m.hojas.size(), 1u) << pag;
        EXPECT_EQ(Textos(m.hojas[0]), esperado[size_t(pag - 1)]) << pag;
        EXPECT_EQ(m.hojas[0].etiqueta, "P." + QString::number(pag) + "A");
    }
    // e1 ends the file on page 6, so asking for page 7 gives no sheet, and this is no fault.
    EXPECT_TRUE(Compone(f, 7, 1, 2).hojas.empty());

    // Two empty header lines: two blank lines on top of every page, the body still two lines.
    const QStringList g = {"@", "@", "x1", "x2", "x3"};
    // Unlike CABEZA above, the empty headers do not count against the two lines: x1 and x2 both
    // fit on page 1.
    const MaquetaMarca p1 = Compone(g, 1, 1, 2), p2 = Compone(g, 2, 1, 2);
    ASSERT_EQ(p1.hojas.size(), 1u);
    ASSERT_EQ(p2.hojas.size(), 1u);
    EXPECT_EQ(Textos(p1.hojas[0]), QStringList({"x1", "x2"}));
    EXPECT_EQ(Textos(p2.hojas[0]), QStringList({"x3"}));
    const ElementoMarca* x1 = Busca(p1.hojas[0], "x1");
    const ElementoMarca* x3 = Busca(p2.hojas[0], "x3");
    ASSERT_TRUE(x1 && x3);
    // The first body line starts two line heights down, measured in its own font, on both pages.
    EXPECT_NEAR(x1->y, 2 * Renglon(*x1), 1e-6);
    EXPECT_NEAR(x3->y, 2 * Renglon(*x3), 1e-6);
}

// Each case lists the texts of its pages in order for a given number of lines a page. They pin
// down which lines count towards a full page and which do not.
TEST_F(Marcas, PagesBreakCountAndEndEvenWhenHeadersFillThem) {
    struct Caso {
        const char* nombre;
        QStringList archivo;
        int renglones;
        std::vector<QStringList> paginas;
    } casos[] = {
        {"page break", {"a", "&", "b", "c"}, 10, {{"a"}, {"b", "c"}}},
        {"break after a full page: only the headers", {"@H", "a", "&", "b"}, 2, {{"H", "a"}, {"H"}, {"H", "b"}}},
        {"commands and templates take no line", {"[FONTBOLD=0]", "!", "a", "!---", "b", "c"}, 2, {{"a", "b"}, {"c"}}},
        {"headers that fill the page: one body line each", {"@H1", "@H2", "b1", "b2", "b3"}, 2,
         {{"H1", "H2", "b1"}, {"H1", "H2", "b2"}, {"H1", "H2", "b3"}}},
        {"header rest beginning with @ draws nothing and is not counted", {"@@oculto", "a", "b"}, 2, {{"a", "b"}}},
    };
    for (const Caso& c : casos) {
        // Each page is laid out by a call of its own, so the state carried over from earlier
        // pages, such as headers and templates, has to be rebuilt from the start of the file.
        for (size_t pag = 1; pag <= c.paginas.size(); ++pag) {
            const MaquetaMarca m = Compone(c.archivo, int(pag), 1, c.renglones);
            ASSERT_FALSE(m.falla) << c.nombre;
            ASSERT_EQ(m.hojas.size(), 1u) << c.nombre << " page " << pag;
            EXPECT_EQ(Textos(m.hojas[0]), c.paginas[pag - 1]) << c.nombre << " page " << pag;
        }
        // Page 99 lies past the end of these files, so the layout runs through the whole file: no
        // sheet comes back, but paginas holds the total.
        const MaquetaMarca fin = Compone(c.archivo, 99, 1, c.renglones);
        EXPECT_TRUE(fin.hojas.empty()) << c.nombre;
        EXPECT_EQ(fin.paginas, int(c.paginas.size())) << c.nombre;
    }
}

TEST_F(Marcas, FieldsStandAtTheirColumnsAndDecimalPointsLineUp) {
    // No template: one field from X0 + w on the first horizontal page, from X0 on later ones.
    {
        // "lejos" starts at character 97, the seventh of the second horizontal page. Without a
        // template the rest of the line is one field, so its x is X0 and not the place of its
        // first letter; Busca trims the blanks before it.
        const QString l = "Nombre" + QString(90, ' ') + "lejos";
        const MaquetaMarca m1 = Compone({l}, 1, 1), m2 = Compone({l}, 1, 2);
        ASSERT_EQ(m1.hojas.size(), 1u);
        ASSERT_EQ(m2.hojas.size(), 1u);
        EXPECT_DOUBLE_EQ(Busca(m1.hojas[0], "Nombre")->x, m1.X0 + m1.w);
        EXPECT_DOUBLE_EQ(Busca(m2.hojas[0], "lejos")->x, m2.X0);
        // With W at 12240 the margin X0 is 367.2 and a column w is 11872.8 / 93, about 127.66
        // twips.
        EXPECT_DOUBLE_EQ(m1.X0, m1.W * 3 / 100);
        EXPECT_DOUBLE_EQ(m1.w, (m1.W - m1.X0) / 93);
    }
    // A decimal column at 12: 12.5 and 125 end their whole part at the same x, the point
    // ending at column 12; a field without a point starts at its column.
    {
        // In the template the decimal point is character 12 and the second field starts at 16. The
        // rows are typed with their points at 12 and their words at 16; 125 has no point and ends
        // at 11.
        const MaquetaMarca m = Compone({"!----------.---!-----", "         12.5  Uno", "        125    Dos",
                                        "          0.25 Tres"});
        ASSERT_EQ(m.hojas.size(), 1u);
        const HojaMarca& h = m.hojas[0];
        // The right edge of column 12, since column n starts at X0 + n * w less one column of
        // margin only for the first page's cells counted from 1; the checks below take it as the
        // end of the point.
        const double punto = m.X0 + 12 * m.w;
        std::vector<double> fines;
        for (const QString v : {"12.5", "125", "0.25"}) {
            const ElementoMarca* e = Busca(h, v);
            ASSERT_TRUE(e) << v.toStdString();
            const qsizetype p = e->texto.indexOf('.');
            const QString entero = p >= 0 ? e->texto.left(p) : e->texto;
            fines.push_back(e->x + Ancho(*e, entero));
            // For 125 a point is added to the measured text, as if it were written "125.", so it
            // must end at the same place as 12.5 and 0.25.
            EXPECT_NEAR(e->x + Ancho(*e, p >= 0 ? e->texto.left(p + 1) : e->texto + "."), punto, 1e-6);
        }
        EXPECT_NEAR(fines[0], fines[1], 1e-6);
        EXPECT_NEAR(fines[0], fines[2], 1e-6);
        for (const QString t : {"Uno", "Dos", "Tres"}) EXPECT_DOUBLE_EQ(Busca(h, t)->x, m.X0 + 16 * m.w);
    }
    // A header template governs the header lines after it; the last body template is put back
    // after the repeated headers, so it governs the body at the top of the next page.
    {
        // The header template starts its second field at column 4, where CD stands, and the body
        // template at column 9, where y1 and y2 stand. If the header's stayed in force on page 2,
        // y2 would fall in the field of column 4.
        const QStringList f = {"!--!", "@!--!", "@AB CD", "!-------!", "x1      y1", "&", "x2      y2"};
        for (int pag = 1; pag <= 2; ++pag) {
            const MaquetaMarca m = Compone(f, pag);
            ASSERT_EQ(m.hojas.size(), 1u) << pag;
            const HojaMarca& h = m.hojas[0];
            EXPECT_DOUBLE_EQ(Busca(h, "CD")->x, m.X0 + 4 * m.w) << pag;
            const QString y = pag == 1 ? "y1" : "y2";
            ASSERT_TRUE(Busca(h, y)) << pag;
            EXPECT_DOUBLE_EQ(Busca(h, y)->x, m.X0 + 9 * m.w) << pag;
        }
    }
    // Fixed pitch: every character in its own cell; a centred line centred on W without its
    // marker.
    {
        // "!*" turns fixed pitch on and the lone "!" ends it, so the centred line comes out as one
        // text. The blank at column 3 leaves D in column 4.
        const MaquetaMarca m = Compone({"!*", "AB D", "!", "~Centro"});
        ASSERT_EQ(m.hojas.size(), 1u);
        const HojaMarca& h = m.hojas[0];
        EXPECT_DOUBLE_EQ(Busca(h, "A")->x, m.X0 + m.w);
        EXPECT_DOUBLE_EQ(Busca(h, "B")->x, m.X0 + 2 * m.w);
        EXPECT_DOUBLE_EQ(Busca(h, "D")->x, m.X0 + 4 * m.w);
        const ElementoMarca* c = Busca(h, "Centro");
        ASSERT_TRUE(c);
        // The width subtracted is that of the text with its "~", although the element found holds
        // the text without it.
        EXPECT_NEAR(c->x, (m.W - Ancho(*c, "~Centro")) / 2, 1e-6);
        EXPECT_GT(c->y, Busca(h, "A")->y);
    }
}

TEST_F(Marcas, FontCommandsTakeEffectOnTheNextLineAndCarryOver) {
    const double k = 15840.0 / 16650.0;
    // The commands are given in small and capital letters alike. "8,25" counts as 8, the name
    // comes out in capitals, 0 turns bold off and -1 turns italics on. "cuatro" is on the second
    // page and plays no part here.
    const MaquetaMarca m = Compone({"uno", "[fontsize=8,25]", "[fontname=arial]", "[FONTBOLD=0]", "[FONTITAL=-1]",
                                    "dos", "[FONTSIZE=0]", "[FONTNAME=]", "tres", "&", "cuatro"});
    ASSERT_EQ(m.hojas.size(), 1u);
    const ElementoMarca* uno = Busca(m.hojas[0], "uno");
    const ElementoMarca* dos = Busca(m.hojas[0], "dos");
    const ElementoMarca* tres = Busca(m.hojas[0], "tres");
    ASSERT_TRUE(uno && dos && tres);
    // Before any command the font is Courier New, 10 points, bold and upright.
    EXPECT_EQ(uno->fuente, "Courier New");
    EXPECT_DOUBLE_EQ(uno->puntos, 10 * k);
    EXPECT_TRUE(uno->negrita);
    EXPECT_FALSE(uno->cursiva);
    EXPECT_EQ(dos->fuente, "ARIAL");
    EXPECT_DOUBLE_EQ(dos->puntos, 8 * k);
    EXPECT_FALSE(dos->negrita);
    EXPECT_TRUE(dos->cursiva);
    // Size 0 and an empty name leave the font as it was.
    EXPECT_EQ(tres->fuente, "ARIAL");
    EXPECT_DOUBLE_EQ(tres->puntos, 8 * k);
    // The next page starts in the font the last one left.
    const MaquetaMarca p2 = Compone({"uno", "[FONTSIZE=12]", "&", "cuatro"}, 2);
    ASSERT_EQ(p2.hojas.size(), 1u);
    EXPECT_DOUBLE_EQ(Busca(p2.hojas[0], "cuatro")->puntos, 12 * k);
}

TEST_F(Marcas, BoxesAndPicturesInPercentOfTheOutput) {
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // Saved in the folder that Compone gives as dirImagen, so the command below can name it
    // without a path.
    ASSERT_TRUE(logo.save(dir.path() + "/logo.png"));
    // Gives the boxes in the order they were laid out; the pointers last as long as the sheet they
    // came from.
    auto cajas = [](const HojaMarca& h) {
        std::vector<const ElementoMarca*> r;
        for (const ElementoMarca& e : h.elementos)
            if (e.tipo == ElementoMarca::Tipo::Caja) r.push_back(&e);
        return r;
    };
    struct Caso {
        const char* comando;
        size_t cajas;
        int pluma;
    } casos[] = {
        {"[BOX 0,0,50,50,2,2,3]", 4, 3},
        {"[box 10,10,20,10,4,1,1]", 4, 1},
        // A step of nothing, or no columns at all: one box over the whole rectangle.
        {"[BOX 10,10,1,1,1000,1000,2]", 1, 2},
        {"[BOX 10,10,30,30,0,0,1]", 1, 1},
    };
    for (const Caso& c : casos) {
        const MaquetaMarca m = Compone({"texto", c.comando, "mas"});
        ASSERT_FALSE(m.falla) << c.comando;
        ASSERT_EQ(m.hojas.size(), 1u);
        const auto b = cajas(m.hojas[0]);
        ASSERT_EQ(b.size(), c.cajas) << c.comando;
        EXPECT_EQ(b[0]->pluma, c.pluma);
        // Neither moves the text: "mas" is on the second line.
        EXPECT_GT(Busca(m.hojas[0], "mas")->y, 0);
    }
    const MaquetaMarca g = Compone({"[BOX 0,0,50,50,2,2,3]"});
    // The box command alone has no text: nothing is drawn.
    EXPECT_TRUE(g.hojas.empty());
    const MaquetaMarca m = Compone({"x", "[BOX 0,0,50,50,2,2,3]"});
    const auto b = cajas(m.hojas[0]);
    // Half of 15840 in two rows is 3960 a row, so the second box is the one below the first: boxes
    // go down a column before across. Half of 12240 in two columns is 3060.
    EXPECT_DOUBLE_EQ(b[1]->y, 3960);
    EXPECT_DOUBLE_EQ(b[1]->x2 - b[1]->x, 3060);

    const MaquetaMarca p = Compone({"x", "[PICTURE logo.png,10,20,30,40]"});
    ASSERT_FALSE(p.falla);
    const ElementoMarca* pic = nullptr;
    for (const ElementoMarca& e : p.hojas[0].elementos)
        if (e.tipo == ElementoMarca::Tipo::Imagen) pic = &e;
    ASSERT_TRUE(pic);
    // Percent of 12240 across and of 15840 down: 10 and 30 give 1224 and 3672, 20 and 40 give 3168
    // and 6336. x2 and y2 are the far corner, and the image keeps its own 20 x 10 pixels.
    EXPECT_DOUBLE_EQ(pic->x, 1224);
    EXPECT_DOUBLE_EQ(pic->y, 3168);
    EXPECT_DOUBLE_EQ(pic->x2, 1224 + 3672);
    EXPECT_DOUBLE_EQ(pic->y2, 3168 + 6336);
    EXPECT_EQ(pic->imagen.size(), QSize(20, 10));
}

TEST_F(Marcas, FaultsStopTheLayoutNamingTheFileAndKeepWhatCameBefore) {
    // nombrado is the file that the message must name: the markup file for a command that cannot
    // be used, the picture itself when it is missing.
    struct Caso {
        const char* nombre;
        QStringList archivo;
        long numero;
        QString nombrado;
    } casos[] = {
        {"box with words", {"antes", "[BOX a,b,10,10,1,1,1]", "despues"}, 13, "R"},
        {"box short of numbers", {"antes", "[BOX 1,2,3]", "despues"}, 13, "R"},
        {"picture with words", {"antes", "[PICTURE logo.png,x,1,1,1]", "despues"}, 13, "R"},
        {"picture missing", {"antes", "[PICTURE falta.png,1,1,1,1]", "despues"}, 53, "falta.png"},
        // A picture name may not leave the picture folder.
        {"picture above its folder", {"antes", "[PICTURE ../R,1,1,1,1]", "despues"}, 75, "R"},
        {"picture by an absolute name", {"antes", "[PICTURE /etc/passwd,1,1,1,1]", "despues"}, 75, "R"},
    };
    for (const Caso& c : casos) {
        const MaquetaMarca m = Compone(c.archivo);
        ASSERT_TRUE(m.falla) << c.nombre;
        EXPECT_EQ(m.falla->Numero(), c.numero) << c.nombre;
        EXPECT_TRUE(m.falla->Descripcion().contains(dir.path() + "/" + c.nombrado)) << c.nombre;
        ASSERT_EQ(m.hojas.size(), 1u) << c.nombre;
        // "despues" is absent because the layout stops at the fault, while the sheet begun before
        // it is still returned.
        EXPECT_EQ(Textos(m.hojas[0]), QStringList{"antes"}) << c.nombre;
    }
    // A file that is not there, or cannot be read (a folder stands for a locked file).
    PedidoMarca p;
    p.archivo = dir.path() + "/no-existe";
    MaquetaMarca m = rep::ComponeMarca(p, o);
    ASSERT_TRUE(m.falla);
    EXPECT_EQ(m.falla->Numero(), 53);
    ASSERT_TRUE(QDir(dir.path()).mkdir("carpeta"));
    // A folder exists but does not open as a file, so it gives 75 where the missing name gave 53.
    p.archivo = dir.path() + "/carpeta";
    m = rep::ComponeMarca(p, o);
    ASSERT_TRUE(m.falla);
    EXPECT_EQ(m.falla->Numero(), 75);

    // FiletoSalida tells the failure as the window's and keeps the picture drawn so far.
    InteraccionGuion ui;
    p.archivo = Archivo({"antes", "[BOX a,1,1,1,1,1,1]"});
    // The sheet starts black, so the white pixel looked for below shows that FiletoSalida cleared
    // it before drawing.
    img.fill(Qt::black);
    const MaquetaMarca d = rep::FiletoSalida(p, o, ui, "Preview");
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Preview. FiletoSalida.")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains(p.archivo));
    EXPECT_EQ(d.hojas.size(), 1u);
    o.Termina();
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
    bool tinta = false;
    // Only the left half is searched. The page label starts at 0.9 of the width, pixel 734 of 816,
    // so ink to the left of 408 must come from "antes".
    for (int y = 0; y < img.height() && !tinta; ++y)
        for (int x = 0; x < img.width() / 2 && !tinta; ++x) tinta = img.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(tinta) << "the text before the fault is drawn";
}

class Tabulado : public ::testing::Test {
protected:
    // Writes over the same file R for each case, so a case has to be checked before the next one
    // is written.
    QString Archivo(const QStringList& lineas) {
        const QString ruta = dir.path() + "/R";
        GrabaArchivo(ruta, A1252(lineas.join("\r\n") + "\r\n"));
        return ruta;
    }
    QTemporaryDir dir;
};

// Fields start at the columns marked "!". With "!     !" those are 1 and 7, so "ABCDE 12.5" splits
// into "ABCDE " and "12.5"; the blank stays in the first field. The line "x" under three columns
// still gets its two tabs.
TEST_F(Tabulado, TemplatesMakeTabColumnsAndMarkupLinesAreDropped) {
    struct Caso {
        const char* nombre;
        QStringList archivo;
        QByteArray bytes;
    } casos[] = {
        {"name and value", {"!     !", "ABCDE 12.5"}, "ABCDE \t12.5\r\n"},
        {"commands and breaks dropped, header marker stripped",
         {"[FONTSIZE=8]", "@Titulo", "&", "@[FONTBOLD=0]", "@&", "texto"}, "Titulo\r\ntexto\r\n"},
        {"three fields, blanks kept", {"!---!---!", "ab  cd  ef", "x"}, "ab  \tcd  \tef\r\nx\t\t\r\n"},
        {"fixed pitch keeps the columns", {"!  !", "!*", "abcd"}, "abc\td\r\n"},
        {"centred line with its marker, header template", {"@!  !", "~Centro"}, "~Ce\tntro\r\n"},
        {"a lone ! clears the columns", {"!  !", "!", "abcd"}, "abcd\r\n"},
        {"empty lines stay", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"Windows-1252 letters", {QString::fromUtf8("Año º")}, QByteArray("A\xf1o \xba\r\n")},
    };
    InteraccionGuion ui;
    for (const Caso& c : casos) {
        const QString src = Archivo(c.archivo);
        EXPECT_EQ(rep::TextoTabulado(src), c.bytes) << c.nombre;
        // The extension makes no difference: both files must hold the very bytes that
        // TextoTabulado returns.
        ASSERT_TRUE(rep::FiletoExcel(src, dir.path() + "/x.XLS", ui, "Preview"));
        ASSERT_TRUE(rep::FiletoExcel(src, dir.path() + "/x.TXT", ui, "Preview"));
        EXPECT_EQ(LeeArchivo(dir.path() + "/x.XLS"), c.bytes) << c.nombre;
        EXPECT_EQ(LeeArchivo(dir.path() + "/x.TXT"), c.bytes) << c.nombre;
    }
    // Checked once after the loop, since a message from any of the cases would still be there.
    EXPECT_TRUE(ui.Textos().isEmpty());
}

TEST_F(Tabulado, AFailureIsToldAndWritesNothing) {
    InteraccionGuion ui;
    EXPECT_FALSE(rep::FiletoExcel(dir.path() + "/falta", dir.path() + "/x.XLS", ui, "Preview"));
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Preview. FiletoExcel."));
    EXPECT_TRUE(ui.Textos()[0].contains(dir.path() + "/falta"));
    // The source fails before the destination is made, so no empty file is left behind.
    EXPECT_FALSE(QFile::exists(dir.path() + "/x.XLS"));
    // A destination in a folder that is not there.
    ui.Limpia();
    EXPECT_FALSE(rep::FiletoExcel(Archivo({"a"}), dir.path() + "/no/x.XLS", ui, "Preview"));
    // The messages were cleared before this second failure, so the count of 1 is its own.
    EXPECT_EQ(ui.Textos().size(), 1);
}

}  // namespace
}  // namespace kstr
