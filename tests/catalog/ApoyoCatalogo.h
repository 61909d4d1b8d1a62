#pragma once
// The configurator's fixture: the sample catalog of a temporary plant (administrator ADMIN,
// station E1, machines M1 and M2, products P1 and P2, format F1 with four characteristics), a
// context on it whose language table names each text by its place ("[44.58]" is text 58 of
// table 44), scripted answers, and a fixed clock whose waits pass at once; the widget that
// keys go to, and the settings editor opened as the configurator opens it.
#include "catalog/KTCCxP.h"
#include "mainwin/Contexto.h"
#include "core/base/Reloj.h"
#include "mainwin/ApoyoUsuarios.h"
#include "platform/ClaveHash.h"
#include "support/CatalogoPrueba.h"
#include "support/ConsultaPrueba.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kstr::test {

// The fixed clock of the user tests, whose waits pass at once.
struct RelojCatalogo : RelojFijo {
    void Pausa(double s, bool) override { ahora = ahora.addMSecs(qint64(s * 1000)); }
};

inline QString Rotulo(int tabla, int item) { return QString("[%1.%2]").arg(tabla).arg(item); }
// Fills `t` for `idiomas` languages and tables 0 to `tablas`: language 1 with Rotulo, language
// n > 1 with n before it ("2[44.95]").
inline void RotulaIdiomas(TablaIdioma& t, int idiomas, int tablas) {
    t.Dimensiona(idiomas, 100, tablas);
    for (int l = 1; l <= idiomas; ++l)
        for (int k = 0; k <= tablas; ++k)
            for (int i = 0; i <= 100; ++i) t.Pon(l, i, k, (l == 1 ? QString() : QString::number(l)) + Rotulo(k, i));
}

class CatalogoKTC : public ::testing::Test {
protected:
    CatalogoKTC() : ctx(ui) {
        CosteHashReducido(true);
        ctx.Cnx = cat.Cnx();
        ctx.Dir.DirPrograma = cat.Planta().Dir();
        ctx.Dir.DirParam = cat.Planta().Zul();
        ctx.Lang.Dimensiona(1, 100, 50);
        for (int t = 0; t <= 50; ++t)
            for (int i = 0; i <= 100; ++i) ctx.Lang.Pon(1, i, t, Rotulo(t, i));
        cnx.Open(ctx.Cnx.StrCnxConf);
        ctx.RelojPropio = &reloj;
    }

    void Sql(const QString& s, const QVariantList& p = {}) { cnx.Execute(s, p); }
    QVariant Valor(const QString& s, const QVariantList& p = {}) { return PrimerValor(cnx, s, p); }
    long long Cuenta(const QString& s, const QVariantList& p = {}) { return Valor(s, p).toLongLong(); }
    void Usuario(const QString& clave, const QString& poder, const QString& estado = "0",
                 const QString& perfil = QString()) {
        Sql("INSERT INTO USU (USUCLAVE, USUDESCR, USUPODER, USUSSTAT, USUPROFI) VALUES (?, ?, ?, ?, ?)",
            {clave, "Nombre " + clave, poder, estado, perfil.isNull() ? QVariant() : QVariant(perfil)});
    }

    CatalogoPrueba cat;
    InteraccionGuion ui;
    KstrContexto ctx;
    RelojCatalogo reloj;   // 15 April 2024
    ado::Connection cnx;
};

// The focused widget (a grid's cell editor while one is open), else `respaldo`.
inline QWidget* Foco(QWidget* respaldo) {
    QWidget* f = QApplication::focusWidget();
    return f ? f : respaldo;
}

// Types `texto` key by key into the widget with the focus (the cell editor once it opens),
// `w` when none has it; characters beyond ASCII go as key events that carry their text.
inline void TecleaEnFoco(QWidget* w, const QString& texto) {
    for (QChar c : texto) {
        if (c.unicode() < 128) {
            QTest::keyClicks(Foco(w), QString(c));
            continue;
        }
        QKeyEvent p(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Foco(w), &p);
        QKeyEvent s(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Foco(w), &s);
    }
}
// The same, ended with Enter.
inline void EscribeEnFoco(QWidget* w, const QString& texto) {
    TecleaEnFoco(w, texto);
    QTest::keyClick(Foco(w), Qt::Key_Return);
}

// The settings editor of (machine, product, characteristic) in format F1, loaded and shown;
// the keys come padded and followed by a description, as the configurator's boxes hold them.
inline std::unique_ptr<KTCCxP> AbreEditorCxP(KstrContexto& ctx, const QString& maquina, const QString& producto,
                                             const QString& carac) {
    auto w = std::make_unique<KTCCxP>(ctx);
    w->KTCtxtMaqui = maquina.leftJustified(8, ' ') + ": Máquina";
    w->KTCtxtProdu = producto.leftJustified(16, ' ') + ": Producto";
    w->KTCtxtForma = "F1      : Formato 1";
    w->KTCtxtCarac = carac.leftJustified(8, ' ') + ": Característica";
    w->KTCPosic = "1";
    w->KTCAncho = "1";
    EXPECT_TRUE(w->Carga());
    w->show();
    return w;
}

// Rights strings: administrator (position 11) and a plain user.
inline const QString kAdmin = "11011101011000000000";
inline const QString kPlano = "00010100000000000000";

}  // namespace kstr::test
