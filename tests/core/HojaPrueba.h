#pragma once
// A sample catalog with a sheet environment around it: scripted user, a language table whose
// text i of table t reads "[t.i]", the configuration connection open, and helpers to make a
// sheet file and read it back.
#include "core/db/Esquema.h"
#include "core/sheet/EstadoHoja.h"
#include "core/sheet/HojaDatos.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "support/CatalogoPrueba.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kstr::test {

struct HojaPrueba {
    explicit HojaPrueba(const QString& claveBD = QString()) : cat(claveBD) {
        lang.Dimensiona(1, 100, 92);
        for (int t = 0; t <= 92; ++t)
            for (int i = 0; i <= 100; ++i) lang.Pon(1, i, t, QString("[%1.%2]").arg(t).arg(i));
        c = cat.Cnx();
        conf.Open(c.StrCnxConf);
        e.ui = &ui;
        e.Lang = &lang;
        e.Cnx = &c;
        e.CnxConf = &conf;
        e.Visores = &visores;
        e.DirPrograma = cat.Planta().Dir();
        e.Usuario = "ADMIN";
        e.Dat.ui = &ui;
        e.Dat.Lang = &lang;
        e.Dat.Intentos = 2;
        e.Dat.EsperaMs = 10;
    }

    // Column records as the sheet opener makes them (key, analysis kind, width in characters).
    struct Col {
        QString clave, anali;
        int largo;
    };
    void Columnas(std::initializer_list<Col> cols) {
        h.Columnas.assign(1, ColCarac{});
        for (const auto& x : cols) {
            ColCarac k;
            k.Clave = x.clave;
            k.Anali = x.anali;
            k.Largo = int16_t(x.largo);
            k.Ancho = int16_t(x.largo == 30 ? 3 : x.largo == 14 ? 2 : 1);
            h.Columnas.push_back(k);
        }
        h.CamposHoja = CamposHojaDe(c.TipoCnx, h);
    }

    // Places the sheet of F1 / M1 / `producto` and makes its folder; answers its file path.
    QString Ubica(const QString& producto = "P1") {
        UbicaHoja(h, c, "F1", "M1", producto);
        QDir().mkpath(c.DirDatos + "F1/M1");
        return h.RutaHoja;
    }

    // A sheet file from the model, with `extra` statements run on it.
    QString CreaHoja(const QStringList& extra = {}, const QString& producto = "P1") {
        const QString ruta = Ubica(producto);
        const QString modelo = cat.Planta().Ruta("MDBBASICA.MDB");
        if (!QFile::exists(modelo)) CreaModeloHoja(modelo);
        EXPECT_TRUE(QFile::copy(modelo, ruta));
        QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
        ado::Connection x;
        x.Open(ConnStr(ConexionRec{}, kJet4, ruta));
        for (const QString& s : extra) x.Execute(s);
        return ruta;
    }

    // The sheet opened on its own (with the current database password).
    std::unique_ptr<ado::Connection> Abre() {
        auto x = std::make_unique<ado::Connection>();
        x->Open(c.StrCnxDatos);
        return x;
    }
    // Rows of a query, each as its values joined by "|" (nulls as "~").
    QStringList Filas(const QString& sql, const QVariantList& p = {}) {
        auto x = Abre();
        ado::Recordset rs;
        rs.Open(sql, *x, p);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList v;
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const QVariant& a = rs.Value(i);
                if (!a.isValid() || a.isNull()) v << "~";
                else if (a.typeId() == QMetaType::QDateTime) v << a.toDateTime().toString("yyyy-MM-dd hh:mm");
                else v << a.toString();
            }
            r << v.join("|");
        }
        return r;
    }
    // The columns of a table as "NAME:declared type" in table order.
    QStringList Estructura(const QString& tabla) {
        auto x = Abre();
        QStringList r;
        for (const auto& k : x->Columnas(tabla)) r << k.nombre + ":" + k.declarado.toUpper();
        return r;
    }

    CatalogoPrueba cat;
    InteraccionGuion ui;
    TablaIdioma lang;
    ConexionRec c;
    VisoresRec visores;
    ado::Connection conf;
    EntornoHoja e;
    EstadoHoja h;
    ado::Connection datos;
};

}  // namespace kstr::test
