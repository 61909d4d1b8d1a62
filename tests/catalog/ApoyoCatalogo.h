#pragma once
// The configurator's fixture: the sample catalog of a temporary plant (administrator ADMIN,
// station E1, machines M1 and M2, products P1 and P2, format F1 with four characteristics), a
// context on it whose language table names each text by its place ("[44.58]" is text 58 of
// table 44), scripted answers, and a fixed clock whose waits pass at once.
#include "core/Contexto.h"
#include "core/base/Reloj.h"
#include "mainwin/ApoyoUsuarios.h"
#include "platform/ClaveHash.h"
#include "support/CatalogoPrueba.h"
#include "support/ConsultaPrueba.h"

#include <QString>
#include <gtest/gtest.h>

namespace kstr::test {

// The fixed clock of the user tests, whose waits pass at once.
struct RelojCatalogo : RelojFijo {
    void Pausa(double s, bool) override { ahora = ahora.addMSecs(qint64(s * 1000)); }
};

inline QString Rotulo(int tabla, int item) { return QString("[%1.%2]").arg(tabla).arg(item); }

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
        PonReloj(&reloj);
    }
    ~CatalogoKTC() override { PonReloj(nullptr); }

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

// Rights strings: administrator (position 11) and a plain user.
inline const QString kAdmin = "11011101011000000000";
inline const QString kPlano = "00010100000000000000";

}  // namespace kstr::test
