// The customer letter on a fixture plant: counts by limit choice, by date and by expiry, the
// letter workbook filled from a template made and read by an independent reader.
#include "analysis/capability/PlantaHabil.h"
#include "reports/Guion.h"
#include "reports/RCartaProc.h"

#include "platform/ErrorVB.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

// Checks the customer letter in two halves on one fixture plant: samples counted into named
// values, and a template workbook filled with such values. The counting tests write sheets with
// Hoja, adjust the shared request p and call carta::Cuenta, which sees p as it stands, so a
// setting made for one call still holds for the next. The workbook test does no counting: it hands
// its own values to carta::LlenaCarta and reads the result back with outside programs.
class Carta : public ::testing::Test, public test::PlantaHabil {
protected:
    Carta() {
        // Tolerance 0 to 10, then control limits 3 to 7. The two ranges differ so that the choice
        // of limits changes the count.
        Caracteristica("FA", {"S1", "V", "S", 1, 0, 10, 3, 7});
        // The closing 3 is the criticality, which the level filter below switches off.
        Caracteristica("FA", {"V1", "D", "B", 1, 0, 10, 0, 10, 3});
        p.Recorrido.Formatos = {"FA"};
        p.Recorrido.Maquinas = {"M1", "M2"};
        p.Recorrido.Productos = {"P1", "P2"};
        p.Recorrido.Inicio = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
        p.Recorrido.Fin = QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59));
        p.Recorrido.Ventana = "RCarta";
    }
    // Joins name and number in the order Cuenta returns them, so comparing the list checks the
    // order of the values as well as their figures.
    QStringList Valores() {
        QStringList r;
        for (const carta::ValorCarta& v : carta::Cuenta(p, e.Hoja).Valores) r << v.Nombre + "=" + QString::number(v.Numero);
        return r;
    }
    carta::PedidoCarta p;
};

TEST_F(Carta, CountsByLimitChoiceSummedOverMachinesZeroWithoutSamples) {
    // S1 is upper-only: 2 is below the lower control limit 3 but inside its tolerance.
    Hoja("FA", "M1", "P1", {{"2024-05-10 08:00:00", {{"S1", 2.0}, {"V1", "R"}}, {}},
                            {"2024-05-10 09:00:00", {{"S1", 11.0}, {"V1", "a"}}, {}}});
    // M2 adds one May sample to P1's two from M1, giving M=3. The June value 50 breaks both limit
    // choices, so it would show in either count if the period were ignored.
    Hoja("FA", "M2", "P1", {{"2024-05-11 08:00:00", {{"S1", 5.0}, {"V1", "rr"}}, {}},
                            {"2024-06-11 08:00:00", {{"S1", 50.0}}, {}}});
    // P2 has a sheet but no sample in May: its names must still come out, with 0, or the letter
    // would have nothing to put in their cells.
    Hoja("FA", "M1", "P2", {{"2024-06-10 08:00:00", {{"S1", 5.0}}, {}}});
    struct Caso {
        bool especificacion;
        // For S1 the values are 2, 11 and 5. Against control limits 3 to 7 both 2 and 11 count,
        // R=2; against tolerance 0 to 10 only 11 does, R=1. V1 has no such difference: "R" and
        // "rr" count and "a" does not, whichever limits are chosen.
        QStringList valores;
    } casos[] = {
        {false, {"P1_S1_M=3", "P1_S1_R=2", "P1_V1_M=3", "P1_V1_R=2", "P2_S1_M=0", "P2_S1_R=0", "P2_V1_M=0", "P2_V1_R=0"}},
        {true, {"P1_S1_M=3", "P1_S1_R=1", "P1_V1_M=3", "P1_V1_R=2", "P2_S1_M=0", "P2_S1_R=0", "P2_V1_M=0", "P2_V1_R=0"}},
    };
    for (const Caso& c : casos) {
        p.Especificacion = c.especificacion;
        EXPECT_EQ(Valores(), c.valores) << c.especificacion;
    }
    // Criticality 3 unchecked: V1 gives no values.
    p.Recorrido.Nivel = {false, true, true, false};
    // Especificacion is still true from the last case, hence P1_S1_R=1 and not 2.
    EXPECT_EQ(Valores(), QStringList({"P1_S1_M=3", "P1_S1_R=1", "P2_S1_M=0", "P2_S1_R=0"}));
}

TEST_F(Carta, ExpiryCountsByTheTextAndLeavesOutUnreadableDates) {
    Caracteristica("FA", {"CADUCI", "L", "N", 1, 0, 0, 0, 0, 1});
    // The first two samples were taken in January, far from the window, and count only because
    // their expiry falls in July. 240630 is readable but a day early, so it is neither counted nor
    // reported as unreadable.
    Hoja("FA", "M1", "P1", {{"2024-01-10 08:00:00", {{"S1", 5.0}, {"CADUCI", "240701"}}, {}},
                            {"2024-01-10 09:00:00", {{"S1", 5.0}, {"CADUCI", "240731"}}, {}},
                            {"2024-05-10 09:00:00", {{"S1", 5.0}, {"CADUCI", "240630"}}, {}},
                            {"2024-05-10 10:00:00", {{"S1", 5.0}, {"CADUCI", "2407"}}, {}},
                            {"2024-05-10 11:00:00", {{"S1", 5.0}}, {}}});
    p.Recorrido.Productos = {"P1"};
    p.Recorrido.Caducidad = true;
    // The hours are chosen to fail a comparison by time: 1 July starts at 23:00 and 31 July ends
    // at 00:00, yet samples expiring on either day must count. Only the dates matter.
    p.Recorrido.Inicio = QDateTime(QDate(2024, 7, 1), QTime(23, 0));
    p.Recorrido.Fin = QDateTime(QDate(2024, 7, 31), QTime(0, 0));
    const carta::ResultadoCarta r = carta::Cuenta(p, e.Hoja);
    ASSERT_FALSE(r.Valores.empty());
    EXPECT_EQ(r.Valores[0].Nombre, "P1_S1_M");
    EXPECT_EQ(r.Valores[0].Numero, 2);
    // The cut-off "2407" and the sample with no CADUCI at all.
    EXPECT_EQ(r.Recorrido.CaduciIlegibles, 2);
}

TEST_F(Carta, TheTemplatesNamesAreFilledAndTheTemplateKept) {
    const QString carpeta = cat.Planta().Dir() + "Brevia/";
    QDir().mkpath(carpeta);
    const QString plantilla = carpeta + "CARTA.xlsx";
    // Five names cover the cases: a VU_ name with a text, a count in one cell, a count over two
    // cells, a name the letter does not know, and a VU_ name with no text supplied. The hasattr
    // test is there because openpyxl keeps defined names in a list or in a dictionary, depending
    // on its release.
    test::Python(R"(
import sys
from openpyxl import Workbook
from openpyxl.workbook.defined_name import DefinedName
wb = Workbook(); h = wb.active; h.title = 'Carta'
h['B4'] = 'sin tocar'
for n, ref in [('VU_Cliente', 'Carta!$B$1'), ('P1_S1_M', 'Carta!$B$2'), ('P1_S1_R', 'Carta!$B$3:$C$3'),
               ('OTRO', 'Carta!$B$4'), ('VU_Falta', 'Carta!$B$5')]:
    d = DefinedName(n, attr_text=ref)
    wb.defined_names.append(d) if hasattr(wb.defined_names, 'append') else wb.defined_names.__setitem__(n, d)
wb.save(sys.argv[1])
)",
                 {plantilla});
    QFile f(plantilla);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Kept to compare byte for byte after the filling.
    const QByteArray antes = f.readAll();
    f.close();
    EXPECT_EQ(carta::Plantillas(carpeta), QStringList{"CARTA.xlsx"});
    const QString destino = carta::NombrePropuesto(carpeta, QDate(2024, 7, 3));
    EXPECT_EQ(destino, carpeta + "Cartas/Carta_240703.xlsx");
    QStringList pasos;
    // Texts are given without the VU_ prefix that their names carry in the workbook. P1_S1_M comes
    // twice on purpose, to fix which value wins.
    carta::LlenaCarta(plantilla, destino, {{"Cliente", "Acme"}},
                      {{"P1_S1_M", 12}, {"P1_S1_R", 3}, {"P1_S1_M", 99}},
                      [&](int i, int n, const QString& t) { pasos << QString("%1/%2 %3").arg(i).arg(n).arg(t); });
    // Steps count from 1 over all five names of the workbook, including those left unfilled.
    // value(1) gives an empty string if there were fewer steps, so the check fails without a
    // crash.
    EXPECT_EQ(pasos.value(1), "2/5 P1_S1_M  Carta!$B$2");
    const QJsonObject o = QJsonDocument::fromJson(test::Python(R"(
import sys, json
from openpyxl import load_workbook
h = load_workbook(sys.argv[1])['Carta']
print(json.dumps({c: h[c].value for c in ['B1', 'B2', 'B3', 'C3', 'B4', 'B5']}))
)",
                                                               {destino}))
                              .object();
    EXPECT_EQ(o["B1"].toString(), "Acme");
    EXPECT_EQ(o["B2"].toDouble(), 12);   // the first value of a name
    EXPECT_EQ(o["B3"].toDouble(), 3);
    EXPECT_EQ(o["C3"].toDouble(), 3);
    EXPECT_EQ(o["B4"].toString(), "sin tocar");
    // VU_Falta had no text, so its cell stays empty.
    EXPECT_TRUE(o["B5"].isNull());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    f.close();

    // A second independent reader, when the machine has one: the office suite, headless.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (!soffice.isEmpty()) {
        QTemporaryDir d;
        QProcess q;
        // A profile of its own in the temporary folder keeps the run apart from an office session
        // already open under the user's profile.
        q.start(soffice, {"--headless", "-env:UserInstallation=file://" + d.path() + "/perfil", "--convert-to", "csv",
                          "--outdir", d.path(), destino});
        ASSERT_TRUE(q.waitForFinished(120000));
        // The converter names its output after the workbook, here Carta_240703.
        QFile csv(d.path() + "/Carta_240703.csv");
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << q.readAllStandardError().toStdString();
        const QString t = QString::fromUtf8(csv.readAll());
        EXPECT_TRUE(t.contains("Acme") && t.contains("12") && t.contains("sin tocar")) << t.toStdString();
    }

    // Never over the template; a legacy workbook is refused with its name.
    EXPECT_THROW(carta::LlenaCarta(plantilla, plantilla, {}, {}), ErrorVB);
    const QString viejo = carpeta + "VIEJA.xls";
    cat.Planta().Escribe("Brevia/VIEJA.xls", QByteArray("\xD0\xCF\x11\xE0", 4) + QByteArray(508, '\0'));
    // The .xls comes before the .xlsx although C sorts before V, and the letter already written
    // under Cartas is not offered as a template.
    EXPECT_EQ(carta::Plantillas(carpeta), QStringList({"VIEJA.xls", "CARTA.xlsx"}));
    try {
        carta::LlenaCarta(viejo, carpeta + "x.xlsx", {}, {});
        ADD_FAILURE() << "legacy workbook read";
    } catch (const ErrorVB& x) {
        EXPECT_EQ(x.Numero(), 1005);
    }
    // The refusal must come before the destination is created.
    EXPECT_FALSE(QFile::exists(carpeta + "x.xlsx"));
}

}  // namespace
}  // namespace kstr
