// The multi-selection list driven offscreen on the sample catalog: its rows by kind, the keys
// it starts with and hands back, its filter cells and the "AUTO" mode.
#include "mainwin/ApoyoVentanas.h"

#include "common/SelForm.h"
#include "common/SelFormProc.h"
#include "core/settings/InitIdioma.h"
#include "support/CatalogoPrueba.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kstr;
using test::AlMostrarse;
using test::Salvavidas;

namespace {

// Notes whether the watched window was ever shown.
struct DetectaMuestra : QObject {
    bool vista = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) vista = true;
        return false;
    }
};

class Seleccion : public ::testing::Test {
protected:
    void SetUp() override {
        InitIdioma(cat.Planta().Zul(), "KT", lang, ui);
        cnx.Open(cat.Cnx().StrCnxConf);
    }
    // Marks of the rows whose key is among `claves`, in that order.
    static void Selecciona(SelForm* s, const QStringList& claves) {
        FuenteFilas* f = s->Table1->Fuente();
        for (const QString& c : claves)
            for (int i = 0; i < f->Filas(); ++i)
                if (f->Valor(i, 0).toString() == c) s->Table1->Selecciona(f->MarcadorDe(i));
    }
    static QStringList Claves(SelForm* s) {
        QStringList r;
        for (int i = 0; i < s->Table1->Filas(); ++i) r << s->Table1->Fuente()->Valor(i, 0).toString();
        return r;
    }

    test::CatalogoPrueba cat;
    InteraccionGuion ui;
    TablaIdioma lang;
    ado::Connection cnx;
    QStringList lista;
};

}  // namespace

TEST_F(Seleccion, ListsMachinesWithoutTheAnyMachineRow) {
    lista = {"M2", "ZZ"};
    SelForm s(cnx, lang, ui, lista);
    s.Tipo = "MAQUI";
    QStringList filas;
    QString cuentaInicial;
    AlMostrarse<SelForm>([&](SelForm* d) {
        filas = Claves(d);
        cuentaInicial = d->lblCuenta->text();
        Selecciona(d, {"M1"});
        d->cmdAceptar->click();
    });
    Salvavidas();
    EXPECT_EQ(s.exec(), QDialog::Accepted);
    EXPECT_EQ(filas, (QStringList{"M1", "M2"}));
    EXPECT_EQ(cuentaInicial, "1");   // M2 from the list before; ZZ is not a row
    EXPECT_EQ(lista, (QStringList{"M2", "M1"}));   // in the order of selection
    EXPECT_EQ(s.windowTitle(), lang.T(2, 26));
    EXPECT_EQ(s.Table1->Col(0).Titulo(), lang.T(18, 0));
    EXPECT_EQ(s.Table1->Col(1).Titulo(), "");
    EXPECT_DOUBLE_EQ(s.Table1->Col(0).Ancho(), 1500);
    EXPECT_DOUBLE_EQ(s.Table1->Col(1).Ancho(), 5000);
    EXPECT_EQ(s.Label1->text(), lang.T(6, 26));
    EXPECT_EQ(s.cmdTodo->text(), lang.T(13, 2));
    EXPECT_EQ(s.Table1->Fuente()->Valor(0, 1).toString(), "Torno 1");
}

TEST_F(Seleccion, AcceptedEmptyKeepsThePreviousList) {
    lista = {"P2"};
    SelForm s(cnx, lang, ui, lista);
    s.Tipo = "PRODU";
    AlMostrarse<SelForm>([&](SelForm* d) {
        d->Table1->LimpiaSeleccion();
        EXPECT_EQ(d->lblCuenta->text(), "0");
        d->cmdAceptar->click();
    });
    Salvavidas();
    s.exec();
    EXPECT_EQ(lista, QStringList{"P2"});
    EXPECT_DOUBLE_EQ(s.Table1->Col(0).Ancho(), 2100);
}

TEST_F(Seleccion, AutoTakesEveryRowUnseen) {
    cnx.Execute("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('F0', 'Otro')");
    SelForm s(cnx, lang, ui, lista);
    s.Tipo = "FORMA";
    s.Modo = "AUTO";
    DetectaMuestra mostrada;
    s.installEventFilter(&mostrada);
    EXPECT_EQ(s.exec(), QDialog::Accepted);   // returns without running a loop of its own
    EXPECT_FALSE(mostrada.vista);
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(lista, (QStringList{"F0", "F1"}));
    EXPECT_EQ(ui.nivelOcupado, 0);
}

TEST_F(Seleccion, AnUnknownKindListsNothingAndKeepsTheList) {
    lista = {"F1"};
    SelForm s(cnx, lang, ui, lista);
    s.Tipo = "OTRO";
    s.Modo = "AUTO";
    s.exec();
    EXPECT_EQ(lista, QStringList{"F1"});
    EXPECT_EQ(s.lblCuenta->text(), "0");
}

TEST_F(Seleccion, FilterCellsMatchThePlainStartOfTheValue) {
    cnx.Execute("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES ('O''BRIEN', 'Cliente'), ('PX%1', 'Raro')");
    SelForm s(cnx, lang, ui, lista);
    s.Tipo = "PRODU";
    std::vector<std::pair<QString, QStringList>> vistos;
    int columna = -1, tras = -1;
    AlMostrarse<SelForm>([&](SelForm* d) {
        auto* celda = d->Table1->findChild<QLineEdit*>("Filtro0");
        ASSERT_TRUE(celda);
        d->Table1->PonColumnaActual(1);
        columna = d->Table1->ColumnaActual();
        for (const char* t : {"%", "p", "px%", "o'", " P1 ", "q"}) {
            celda->clear();
            QTest::keyClicks(celda, QString::fromUtf8(t));
            vistos.emplace_back(t, Claves(d));
        }
        tras = d->Table1->ColumnaActual();
        celda->clear();
        QTest::keyClicks(celda, "P");
        d->cmdTodo->click();
        d->cmdAceptar->click();
    });
    Salvavidas();
    s.exec();
    const std::vector<std::pair<QString, QStringList>> esperado = {
        {"%", {"O'BRIEN", "P1", "P2", "PX%1"}}, {"p", {"P1", "P2", "PX%1"}}, {"px%", {"PX%1"}},
        {"o'", {"O'BRIEN"}},                     {" P1 ", {"P1"}},           {"q", {}}};
    EXPECT_EQ(vistos, esperado);
    EXPECT_EQ(columna, 1);
    EXPECT_EQ(tras, 1);
    EXPECT_EQ(lista, (QStringList{"P1", "P2", "PX%1"}));   // "Todo" takes the rows shown
    EXPECT_TRUE(CumpleFiltros({"ABC", "xyz"}, {"a", "XY"}));
    EXPECT_FALSE(CumpleFiltros({"ABC", "xyz"}, {"a", "z"}));
    EXPECT_TRUE(CumpleFiltros({QVariant(), "xyz"}, {"%", ""}));
}
