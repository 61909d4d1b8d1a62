// The workbook layer against workbooks made and read back by an independent reader and
// writer (openpyxl, in Debian's python).
#include "platform/ErrorVB.h"
#include "platform/office/FormatoNumero.h"
#include "platform/office/Libro.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;
using namespace kstr::office;

namespace {

// Runs a python script with openpyxl; its standard output is returned.
QByteArray Python(const QString& guion, const QStringList& args = {}) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), guion} + args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

QByteArray Suma(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

const char* const kPlantilla = R"(
import sys, datetime
from openpyxl import Workbook
from openpyxl.styles import Font, PatternFill
from openpyxl.workbook.defined_name import DefinedName
wb = Workbook()
h = wb.active
h.title = 'Hoja1'
h['A1'] = 'producto'
h['A1'].font = Font(bold=True)
h['B2'] = 0
h['B2'].fill = PatternFill('solid', fgColor='FFFF00')
h['C2'] = '=B2*2'
h['B6'] = 'queda'
h['B20'] = 12.345; h['B20'].number_format = '0.00'
h['B21'] = 0.125; h['B21'].number_format = '0.0%'
h['B22'] = 1234567.891; h['B22'].number_format = '#,##0.00'
h['B23'] = datetime.datetime(2024, 3, 5, 14, 7, 9); h['B23'].number_format = 'yyyy-mm-dd hh:mm:ss'
h['B24'] = 'texto'; h['B24'].number_format = '@'
h['B25'] = 42; h['B25'].number_format = 'General'
h['B26'] = -3.5; h['B26'].number_format = '0.00;(0.00)'
h['B27'] = 0.000123; h['B27'].number_format = '0.00E+00'
h['B28'] = datetime.datetime(2024, 3, 5); h['B28'].number_format = 'd-mmm-yy'
h['B29'] = 1.75; h['B29'].number_format = '[h]:mm'
h['B30'] = 7; h['B30'].number_format = '"N="0'
h['B31'] = True
o = wb.create_sheet('Mi hoja')
o['A1'] = 'otra'
o['A1'].font = Font(italic=True)
wb.create_sheet('Libro_C')
def nombre(n, ref):
    d = DefinedName(n, attr_text=ref)
    if hasattr(wb.defined_names, 'append'):
        wb.defined_names.append(d)
    else:
        wb.defined_names[n] = d
nombre('NP', 'Hoja1!$A$1')
nombre('AV_DIAM', 'Hoja1!$B$2')
nombre('HI_DIAM', 'Hoja1!$D$2:$F$10')
nombre('VR_DIAM', 'Hoja1!$B$5')
nombre('ROTO', '#REF!')
nombre('CONSTANTE', '5')
nombre('DOS', 'Hoja1!$A$1,Hoja1!$B$1')
nombre('CITADA', "'Mi hoja'!$A$1")
wb.save(sys.argv[1])
)";

const char* const kLectura = R"(
import sys, json
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
h = wb['Hoja1']
def v(c):
    x = c.value
    return x.isoformat() if hasattr(x, 'isoformat') else x
r = {
  'A1': v(h['A1']), 'A1bold': h['A1'].font.bold,
  'B2': v(h['B2']), 'B2fill': h['B2'].fill.fgColor.rgb,
  'C2': v(h['C2']),
  'B5': v(h['B5']), 'B6': v(h['B6']), 'B7': v(h['B7']),
  'B8': v(h['B8']), 'B8fmt': h['B8'].number_format,
  'B9': v(h['B9']),
  'otra': v(wb['Mi hoja']['A1']), 'otraItalic': wb['Mi hoja']['A1'].font.italic,
  'control': v(wb['Libro_C']['C3']),
  'imagenes': [[i.anchor._from.col, i.anchor._from.row, i.anchor.to.col, i.anchor.to.row] for i in h._images],
  'nombres': sorted(wb.defined_names.keys()) if hasattr(wb.defined_names, 'keys') else sorted(d.name for d in wb.defined_names.definedName),
}
print(json.dumps(r))
)";

class LibroTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        plantilla_ = dir_.filePath(QStringLiteral("CERT.xlsx"));
        Python(QString::fromUtf8(kPlantilla), {plantilla_});
        ASSERT_TRUE(QFile::exists(plantilla_));
    }
    QJsonObject LeeConOpenpyxl(const QString& ruta) {
        return QJsonDocument::fromJson(Python(QString::fromUtf8(kLectura), {ruta})).object();
    }
    static QByteArray Png(int w, int h) {
        QImage im(w, h, QImage::Format_RGB32);
        im.fill(Qt::blue);
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        im.save(&buf, "PNG");
        return b;
    }
    QTemporaryDir dir_;
    QString plantilla_;
};

TEST_F(LibroTest, NamesAreListedInOrderWithTheirRanges) {
    Libro l(plantilla_);
    EXPECT_EQ(l.Hojas(), (QStringList{"Hoja1", "Mi hoja", "Libro_C"}));
    std::map<QString, std::optional<Rango>> n;
    for (const NombreDefinido& d : l.Nombres()) n[d.Nombre] = d.Area;
    ASSERT_EQ(n.size(), 8u);
    EXPECT_EQ(*n["NP"], (Rango{"Hoja1", 1, 1, 1, 1}));
    EXPECT_EQ(*n["HI_DIAM"], (Rango{"Hoja1", 2, 4, 10, 6}));
    EXPECT_EQ(*n["CITADA"], (Rango{"Mi hoja", 1, 1, 1, 1}));
    // A reference that is no single block of cells has no range.
    EXPECT_FALSE(n["ROTO"].has_value());
    EXPECT_FALSE(n["CONSTANTE"].has_value());
    EXPECT_FALSE(n["DOS"].has_value());
}

TEST_F(LibroTest, FilledCopyKeepsWhatWasNotWrittenAndLeavesTheTemplate) {
    const QByteArray antes = Suma(plantilla_);
    const QString copia = dir_.filePath(QStringLiteral("CERT/P1_240305_1407.xlsx"));
    QDir().mkpath(dir_.filePath(QStringLiteral("CERT")));
    {
        Libro l(plantilla_);
        l.EscribeTexto("Hoja1", 1, 1, QStringLiteral("Ñandú <&> \"P1\""));
        l.EscribeNumero("Hoja1", 2, 2, 12.345);
        l.EscribeNumero("Hoja1", 5, 2, 1.5);      // B5 and B7 written, B6 left as it was
        l.EscribeNumero("Hoja1", 7, 2, 3.5);
        l.EscribeFecha("Hoja1", 8, 2, QDateTime(QDate(2024, 3, 5), QTime(14, 7)), QStringLiteral("yyyy-mm-d"));
        l.EscribeTexto("Hoja1", 9, 2, QString(5000, QChar('x')));   // long texts whole
        l.EscribeTexto("Libro_C", 3, 3, QStringLiteral("C"));
        l.AnclaImagen(Rango{"Hoja1", 2, 4, 10, 6}, Png(40, 30));
        l.GuardaComo(copia);
    }
    EXPECT_EQ(Suma(plantilla_), antes);
    const QJsonObject r = LeeConOpenpyxl(copia);
    EXPECT_EQ(r["A1"].toString(), QStringLiteral("Ñandú <&> \"P1\""));
    EXPECT_TRUE(r["A1bold"].toBool());
    EXPECT_DOUBLE_EQ(r["B2"].toDouble(), 12.345);
    EXPECT_EQ(r["B2fill"].toString(), QStringLiteral("00FFFF00"));
    EXPECT_EQ(r["C2"].toString(), QStringLiteral("=B2*2"));
    EXPECT_DOUBLE_EQ(r["B5"].toDouble(), 1.5);
    EXPECT_EQ(r["B6"].toString(), QStringLiteral("queda"));
    EXPECT_DOUBLE_EQ(r["B7"].toDouble(), 3.5);
    EXPECT_EQ(r["B8"].toString(), QStringLiteral("2024-03-05T14:07:00"));
    EXPECT_EQ(r["B8fmt"].toString(), QStringLiteral("yyyy-mm-d"));
    EXPECT_EQ(r["B9"].toString().size(), 5000);
    EXPECT_EQ(r["otra"].toString(), QStringLiteral("otra"));
    EXPECT_TRUE(r["otraItalic"].toBool());
    EXPECT_EQ(r["control"].toString(), QStringLiteral("C"));
    // The picture covers exactly D2:F10: from (col 3, row 1) to the corner (6, 10), 0-based.
    ASSERT_EQ(r["imagenes"].toArray().size(), 1);
    EXPECT_EQ(r["imagenes"].toArray()[0].toArray(), (QJsonArray{3, 1, 6, 10}));
    EXPECT_EQ(r["nombres"].toArray().size(), 8);
    // The copy reads back through the layer too, a second picture beside the first.
    Libro otra(copia);
    EXPECT_EQ(otra.TextoMostrado("Hoja1", 8, 2), QStringLiteral("2024-03-5"));
    otra.AnclaImagen(Rango{"Hoja1", 12, 1, 14, 2}, Png(10, 10));
    otra.Guarda();
    EXPECT_EQ(LeeConOpenpyxl(copia)["imagenes"].toArray().size(), 2);
}

TEST_F(LibroTest, DisplayedTextFollowsTheCellsFormat) {
    Libro l(plantilla_);
    const std::vector<std::pair<int, QString>> casos = {
        {20, "12.35"},           {21, "12.5%"},   {22, "1,234,567.89"}, {23, "2024-03-05 14:07:09"},
        {24, "texto"},           {25, "42"},      {26, "(3.50)"},       {27, "1.23E-04"},
        {28, "5-Mar-24"},        {29, "42:00"},   {30, "N=7"},          {31, "TRUE"},
        {40, ""},   // an empty cell
    };
    for (const auto& [fila, texto] : casos) EXPECT_EQ(l.TextoMostrado("Hoja1", fila, 2), texto) << "fila " << fila;
}

TEST(FormatoNumeroTest, CodesAndValues) {
    struct Caso { double v; const char* f; const char* texto; };
    const Caso casos[] = {
        {12.345, "0.00", "12.35"},      {-12.345, "0.00", "-12.35"},      {0.125, "0.0%", "12.5%"},
        {0.5, "0%", "50%"},            {1234.5, "#,##0", "1,235"},      {1234.5, "#,##0.00", "1,234.50"},
        {0.25, "0.###", "0.25"},        {3, "0.###", "3."},              {2.5, "#", "3"},
        {1.0 / 3, "General", "0.333333333"}, {123456789012.0, "General", "1.23457E+11"},
        {0, "0.00;-0.00;\"cero\"", "cero"}, {-2, "0;[Red]-0", "-2"},   {1500, "0.0,", "1.5"},
        {45356.5, "dd/mm/yyyy hh:mm", "05/03/2024 12:00"}, {45356, "mmmm d, yyyy", "March 5, 2024"},
        {45356, "ddd", "Tue"},          {0.75, "h:mm AM/PM", "6:00 PM"}, {0.5, "h:mm:ss", "12:00:00"},
        {1.5, "[h]:mm:ss", "36:00:00"}, {12.5, "[$€-C0A] #,##0.00", "€ 12.50"},
        {0.000123, "0.00E+00", "1.23E-04"}, {1.5, "# ?/?", "1.5"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormateaNumero(c.v, QString::fromUtf8(c.f)), QString::fromUtf8(c.texto)) << c.f << " " << c.v;
    EXPECT_TRUE(EsFormatoFecha(QStringLiteral("yyyy-mm-d")));
    EXPECT_TRUE(EsFormatoFecha(QStringLiteral("[h]:mm")));
    EXPECT_FALSE(EsFormatoFecha(QStringLiteral("0.00")));
    EXPECT_FALSE(EsFormatoFecha(QStringLiteral("\"day\" 0")));
    EXPECT_EQ(NumeroDeFecha(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), 45356);
    EXPECT_EQ(NumeroDeFecha(QDateTime(QDate(1900, 1, 1), QTime(0, 0))), 1);
    EXPECT_EQ(FechaDeNumero(45356.5), QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
}

TEST_F(LibroTest, FilesThatAreNoWorkbookAreRefusedByNumber) {
    auto numero = [](const QString& ruta) {
        try {
            Libro l(ruta);
        } catch (const ErrorVB& e) {
            return e.Numero();
        }
        return 0L;
    };
    EXPECT_EQ(numero(dir_.filePath("no-existe.xlsx")), kstr::err::ArchivoNoEncontrado);
    QFile xls(dir_.filePath("viejo.xls"));
    xls.open(QIODevice::WriteOnly);
    xls.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
    xls.close();
    EXPECT_EQ(numero(xls.fileName()), office::err::LibroNoValido);
    // A workbook cut in half is a damaged zip.
    QFile entero(plantilla_);
    entero.open(QIODevice::ReadOnly);
    const QByteArray b = entero.readAll();
    QFile roto(dir_.filePath("roto.xlsx"));
    roto.open(QIODevice::WriteOnly);
    roto.write(b.left(b.size() / 2));
    roto.close();
    EXPECT_EQ(numero(roto.fileName()), office::err::LibroNoValido);
    // A sheet that does not exist, and a cell out of the sheet.
    Libro l(plantilla_);
    EXPECT_THROW(l.EscribeNumero("Nada", 1, 1, 1), ErrorVB);
    EXPECT_THROW(l.EscribeNumero("Hoja1", 0, 1, 1), ErrorVB);
    EXPECT_THROW(l.EscribeNumero("Hoja1", 1, 1, std::nan("")), ErrorVB);
}

TEST_F(LibroTest, AFailedSaveIsReportedAndWritesNothing) {
    const QByteArray antes = Suma(plantilla_);
    Libro l(plantilla_);
    l.EscribeNumero("Hoja1", 2, 2, 9);
    // A folder that is a file cannot take the copy.
    EXPECT_THROW(l.GuardaComo(plantilla_ + QStringLiteral("/copia.xlsx")), ErrorVB);
    EXPECT_EQ(Suma(plantilla_), antes);
    EXPECT_TRUE(l.Modificado());
}

TEST_F(LibroTest, SavingOverItselfKeepsUnchangedPartsByteForByte) {
    Libro l(plantilla_);
    l.EscribeTexto("Libro_C", 1, 1, QStringLiteral("C"));
    l.Guarda();
    // The styles and the first sheet were not changed: their bytes are the template's.
    const char* const comparar = R"(
import sys, zipfile
a = zipfile.ZipFile(sys.argv[1]); b = zipfile.ZipFile(sys.argv[2])
for n in ('xl/styles.xml', 'xl/worksheets/sheet1.xml', 'xl/worksheets/sheet2.xml'):
    print(n, a.read(n) == b.read(n))
)";
    const QString original = dir_.filePath(QStringLiteral("original.xlsx"));
    Python(QString::fromUtf8(kPlantilla), {original});
    const QString salida = QString::fromUtf8(Python(QString::fromUtf8(comparar), {original, plantilla_}));
    EXPECT_TRUE(salida.contains("xl/styles.xml True")) << salida.toStdString();
    EXPECT_TRUE(salida.contains("sheet1.xml True")) << salida.toStdString();
    EXPECT_TRUE(salida.contains("sheet2.xml True")) << salida.toStdString();
    EXPECT_EQ(LeeConOpenpyxl(plantilla_)["control"].toString(), QString());
}

}  // namespace
