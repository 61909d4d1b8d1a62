#pragma once
// A plant for the capability summary, built by the test on the sample catalog: formats FA
// and FB, each on products P1 and P2 of machines M1 and M2, with characteristics of their own
// (settings for any machine and product, limits dated 2020), and the sheets a test fills
// row by row. The language table reads "[t.i]" for text i of table t.
#include "analysis/capability/HabilColProc.h"
#include "core/db/Esquema.h"
#include "core/sheet/EstadoHoja.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"
#include "support/CatalogoPrueba.h"
#include "support/ConsultaPrueba.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

namespace kstr::test {

struct PlantaHabil {
    PlantaHabil() {
        lang.Dimensiona(1, 60, 80);
        for (int t = 0; t <= 80; ++t)
            for (int i = 0; i <= 60; ++i) lang.Pon(1, i, t, QString("[%1.%2]").arg(t).arg(i));
        c = cat.Cnx();
        conf.Open(c.StrCnxConf);
        e.Hoja.ui = &ui;
        e.Hoja.Lang = &lang;
        e.Hoja.Cnx = &c;
        e.Hoja.CnxConf = &conf;
        e.Hoja.Visores = &visores;
        e.Hoja.DirPrograma = cat.Planta().Dir();
        e.Hoja.Usuario = "ADMIN";
        e.GrafParm = &gp;
        e.SeleData = &sd;
        e.Formatos = {"FA", "FB"}, e.Maquinas = {"M1", "M2"}, e.Productos = {"P1", "P2"};
        sd.FechaIni = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
        sd.FechaFin = QDateTime(QDate(2024, 5, 31), QTime(0, 0));
        sd.FechaIni2 = sd.FechaIni3 = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
        sd.FechaFin2 = sd.FechaFin3 = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
        for (const char* f : {"FA", "FB"}) {
            Sql("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES (?, ?)", {f, QString("Formato ") + f});
            for (const char* p : {"P1", "P2"}) Sql("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, ?)", {p, f});
        }
    }

    void Sql(const QString& s, const QVariantList& p = {}) { conf.Execute(s, p); }

    // A characteristic of format `f` at the next position, with settings for any machine and
    // product and one limit row from 2020 on (specification lie..lse, control lic..lsc).
    struct Car {
        QString clave, anali = "V", limite = "B";
        int tsubg = 1;
        double lie = 0, lse = 10, lic = 0, lsc = 10;
        int criti = 2;
    };
    void Caracteristica(const QString& f, const Car& k) {
        Sql("INSERT INTO CAR (CARCLAVE, CARDESC1, CARUNIDM) VALUES (?, ?, 'mm')", {k.clave, "Car " + k.clave});
        const int pos = test::PrimerValor(conf, "SELECT COUNT(*) FROM CXF WHERE CXFFORMA = ?", {f}).toInt() + 1;
        Sql("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES (?, ?, ?, 1)", {f, k.clave, pos});
        Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPLSUPE, CXPLMEDE, CXPLINFE, "
            "CXPLSUPN, CXPMEDIA, CXPLINFN, CXPTSUBG, CXPDECIM, CXPCRITI) VALUES ('***', '***', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 3, ?)",
            {k.clave, k.anali, k.limite, k.lse, (k.lse + k.lie) / 2, k.lie, k.lsc, (k.lsc + k.lic) / 2, k.lic, k.tsubg,
             QString::number(k.criti)});
        Limites(k.clave, "2020-01-01 00:00:00", k.lie, k.lse, k.lic, k.lsc);
    }
    void Limites(const QString& clave, const QString& desde, double lie, double lse, double lic, double lsc) {
        Sql("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN, "
            "ESPLSUPN) VALUES ('***', '***', ?, ?, ?, ?, ?, ?, ?, ?)",
            {clave, desde, lie, (lie + lse) / 2, lse, lic, (lic + lsc) / 2, lsc});
    }

    // One row of a sheet: its date, log text (null when empty) and values by column.
    struct Fila {
        QString fecha;
        std::map<QString, QVariant> v;
        QString bitacora;
    };
    // The sheet of (f, m, p) from the model with the format's columns as the sheet opener makes
    // them (numbers, texts of 9), and `filas`. Answers its path.
    QString Hoja(const QString& f, const QString& m, const QString& p, const std::vector<Fila>& filas) {
        const QString carpeta = c.DirDatos + f + "/" + m;
        QDir().mkpath(carpeta);
        const QString ruta = carpeta + "/" + p + ".mdb";
        const QString modelo = cat.Planta().Ruta("MDBBASICA.MDB");
        if (!QFile::exists(modelo)) CreaModeloHoja(modelo);
        QFile::remove(ruta);
        EXPECT_TRUE(QFile::copy(modelo, ruta));
        QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
        ado::Connection x;
        x.Open(ConnStr(ConexionRec{}, kJet4, ruta));
        ado::Connection& k = conf;
        ado::Recordset rs;
        rs.Open("SELECT CXFCARAC, CXPANALI FROM CXF, CXP WHERE CXFFORMA = ? AND CXPCARAC = CXFCARAC ORDER BY CXFPOSIC", k, {f});
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString tipo = rs.Value(1).toString() == "V" || rs.Value(1).toString() == "A" ? "DOUBLE" : "TEXT(9)";
            x.Execute("ALTER TABLE Datos ADD [" + rs.Value(0).toString() + "] " + tipo);
        }
        for (const Fila& r : filas) {
            QString cols = "FECHA, TURNO, OPERADOR, BITACORA", marcas = "?, 1, 'ANA', ?";
            QVariantList vals{r.fecha, r.bitacora.isEmpty() ? QVariant() : QVariant(r.bitacora)};
            for (const auto& [clave, valor] : r.v) {
                cols += ", [" + clave + "]";
                marcas += ", ?";
                vals << valor;
            }
            x.Execute("INSERT INTO Datos (" + cols + ") VALUES (" + marcas + ")", vals);
        }
        return ruta;
    }
    // Rows a minute apart on day `dia` of May 2024, each with `clave` = the value.
    static std::vector<Fila> Valores(const QString& clave, const std::vector<double>& v, int dia = 10) {
        std::vector<Fila> r;
        for (size_t i = 0; i < v.size(); ++i)
            r.push_back({QDateTime(QDate(2024, 5, dia), QTime(0, 0)).addSecs(60 * qint64(i)).toString("yyyy-MM-dd hh:mm:ss"),
                         {{clave, v[i]}}, {}});
        return r;
    }

    ResultadoHabil Calcula() { return CalculaHabil(e); }

    CatalogoPrueba cat;
    ConexionRec c;
    ado::Connection conf;
    InteraccionGuion ui;
    TablaIdioma lang;
    VisoresRec visores;
    GrafParmRec gp;
    SeleDataRec sd;
    EntornoHabil e;
};

}  // namespace kstr::test
