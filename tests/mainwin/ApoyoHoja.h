#pragma once
// The main window on the sample plant with its sample sheet, started as the program starts,
// for the tests of the sheet: the administrator logs in without a password and the lists walk
// themselves to the format, which opens the sheet.
#include "ApoyoUsuarios.h"
#include "ApoyoVentanas.h"

#include "core/sheet/HojaEjemplo.h"
#include "core/base/Reloj.h"
#include "mainwin/Arranque.h"
#include "mainwin/HojaVentana.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/grid/DBCombo.h"
#include "support/CatalogoPrueba.h"
#include "support/ConsultaPrueba.h"
#include "support/EsperaQue.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" | ").toStdString() << ']'; }
QT_END_NAMESPACE

namespace kstr::test {

// A clock whose waits pass at once, on the day after the sample sheet's last samples.
class RelojHoja : public Reloj {
public:
    double SegundosDelDia() const override { return t_; }
    QDateTime Ahora() const override {
        return QDateTime(QDate(2024, 5, 2), QTime(0, 0)).addMSecs(qint64(t_ * 1000));
    }
    void Pausa(double s, bool) override { t_ += s; }

private:
    double t_ = 36000;
};

class HojaPrincipal : public ::testing::Test {
protected:
    void SetUp() override {
        PonReloj(&reloj);
        Arranque a(ctx);
        ASSERT_TRUE(a.Carga(cat.Planta().Dir(), nullptr)) << ui.Textos().join("|").toStdString();
        RegistraHojaDatos();
        // The administrator without password, map and signing rights: one-item lists are taken at once.
        Sql("UPDATE USU SET USUCONTR = NULL, USUPODER = ? WHERE USUCLAVE = 'ADMIN'", {"11011101011000000000"});
        ASSERT_TRUE(CreaHojaEjemplo(ctx.Cnx.DirDatos, QString(), QDate(2024, 5, 2)));
    }
    void TearDown() override {
        for (const char* n : {"ComboForm_Close", "CerrarHojaDatos", "Timer2", "MFixCar1", "Mbuscar", "MRecalc"})
            VentanasPrograma::Quita(n);
        PonReloj(nullptr);
    }
    void Sql(const QString& s, const QVariantList& p = {}) { test::Ejecuta(ctx.Cnx.StrCnxConf, s, p); }
    QVariant Valor(const QString& sql, const QVariantList& p = {}) {
        return test::PrimerValor(ctx.Cnx.StrCnxConf, sql, p);
    }
    // Logs the administrator in and walks the lists to the format, which opens its sheet.
    void Abre(KSTRMain& w) {
        w.show();
        w.activateWindow();
        (void)QTest::qWaitForWindowExposed(&w);
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        QApplication::processEvents();
        test::Salvavidas();
        w.ComboOper->setFocus(Qt::MouseFocusReason);
        ESPERA_QUE(ctx.Usuario == "ADMIN");
        for (DBCombo* l : {w.ComboMaqi, w.ComboPart}) {
            ESPERA_QUE(l->Abierta());
            l->Cierra();
        }
        ESPERA_QUE(w.Table2->isVisible() || !ui.Textos().isEmpty());
        ESPERA_QUE(w.ComboForm->isEnabled());
    }
    QStringList Titulos(const DBGrid* g) const {
        QStringList r;
        for (int k = 0; k < g->Columnas(); ++k) r << const_cast<DBGrid*>(g)->Col(k).CampoDatos();
        return r;
    }
    // A format `clave` of characteristics (key, kind, capture, list key) on product P1, with
    // settings rows for any machine and product.
    struct Car {
        QString clave, anali = "V", captura = "M", catal;
    };
    void Formato(const QString& clave, const std::vector<Car>& cars) {
        Sql("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES (?, ?)", {clave, "Formato " + clave});
        Sql("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', ?)", {clave});
        int pos = 0;
        for (const Car& c : cars) {
            Sql("INSERT INTO CAR (CARCLAVE, CARDESC1, CARUNIDM) SELECT ?, ?, 'u' WHERE NOT EXISTS "
                "(SELECT 1 FROM CAR WHERE CARCLAVE = ?)",
                {c.clave, "Car " + c.clave, c.clave});
            Sql("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES (?, ?, ?, 1)", {clave, c.clave, ++pos});
            Sql("DELETE FROM CXP WHERE CXPCARAC = ?", {c.clave});
            Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPCAPTU, CXPCATAL) "
                "VALUES ('***', '***', ?, ?, ?, ?)",
                {c.clave, c.anali, c.captura, c.catal});
        }
    }
    // Opens the sheet of format `f` again, as the commands that rebuild it do.
    void Reabre(KSTRMain& w, const QString& f) {
        ctx.Formato = f;
        HojaVentana::De(&w)->ComboForm_Close();
    }
    static QString Mascaras(DBGrid* g) {
        QStringList r;
        for (int i = 0; i < g->Paneles(); ++i) r << g->MascaraPanel(i).leftJustified(g->Columnas(), '0', true);
        return r.join(" ");
    }

    RelojHoja reloj;
    test::CatalogoPrueba cat;
    InteraccionGuion ui;
    KstrContexto ctx{ui};
};


}  // namespace kstr::test
