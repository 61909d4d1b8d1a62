#pragma once
// A main-program context on the sample catalog of a temporary plant: the configuration
// connection open, a language table whose texts name their own item ("[8.1]" is text 1 of
// table 8), scripted answers, and a clock tests can set.
#include "mainwin/Contexto.h"
#include "core/base/Reloj.h"
#include "platform/ClaveHash.h"
#include "platform/ado/Recordset.h"
#include "support/CatalogoPrueba.h"
#include "support/ConsultaPrueba.h"

#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kstr::test {

class RelojFijo : public Reloj {
public:
    QDateTime ahora{QDate(2024, 4, 15), QTime(8, 0)};
    double SegundosDelDia() const override { return ahora.time().msecsSinceStartOfDay() / 1000.0; }
    QDateTime Ahora() const override { return ahora; }
    void Pausa(double, bool) override {}
};

struct ContextoCatalogo {
    explicit ContextoCatalogo(const QString& claveBD = QString()) : cat(claveBD), ctx(ui) {
        CosteHashReducido(true);
        ctx.Cnx = cat.Cnx();
        ctx.Dir.DirPrograma = cat.Planta().Dir();
        ctx.Dir.DirParam = cat.Planta().Zul();
        ctx.Lang.Dimensiona(1, 100, 50);
        for (int t = 0; t <= 50; ++t)
            for (int i = 0; i <= 100; ++i) ctx.Lang.Pon(1, i, t, QString("[%1.%2]").arg(t).arg(i));
        ctx.CnxConf.Open(ctx.Cnx.StrCnxConf);
        ctx.RelojPropio = &reloj;
    }
    ContextoCatalogo(const ContextoCatalogo&) = delete;
    ContextoCatalogo& operator=(const ContextoCatalogo&) = delete;

    void Sql(const QString& sql, const QVariantList& p = {}) { ctx.CnxConf.Execute(sql, p); }
    // A user with rights string `poder` and the stored password form `contr`.
    void Usuario(const QString& clave, const QString& poder, const QString& contr = QString(),
                 const QString& email = QString(), const QString& perfil = QString()) {
        Sql("INSERT INTO USU (USUCLAVE, USUDESCR, USUCONTR, USUPODER, USUEMAIL, USUPROFI) VALUES (?, ?, ?, ?, ?, ?)",
            {clave, "Nombre " + clave, contr, poder, email, perfil});
    }
    QVariant Valor(const QString& sql, const QVariantList& p = {}) { return test::PrimerValor(ctx.CnxConf, sql, p); }

    CatalogoPrueba cat;
    InteraccionGuion ui;
    KstrContexto ctx;
    RelojFijo reloj;
};

}  // namespace kstr::test
