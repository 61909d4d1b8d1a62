#pragma once
// Catalog rows for the column-record and limit-history tests, written into the sample
// catalog of a HojaPrueba.
#include "core/HojaPrueba.h"

#include <QDateTime>
#include <QMap>

namespace kstr::test {

struct CatalogoHoja : HojaPrueba {
    // A CXP row of (machine, product, key) with the given columns set; the others keep the
    // schema's defaults.
    void Cxp(const QString& maq, const QString& prod, const QString& car, const QMap<QString, QVariant>& valores = {}) {
        QStringList cols = {"CXPMAQUI", "CXPPRODU", "CXPCARAC"}, marcas = {"?", "?", "?"};
        QVariantList v = {maq, prod, car};
        for (auto it = valores.begin(); it != valores.end(); ++it) cols << it.key(), marcas << "?", v << it.value();
        conf.Execute("INSERT INTO CXP (" + cols.join(", ") + ") VALUES (" + marcas.join(", ") + ")", v);
    }
    // A history row: specification limits, then control limits, each lower, middle, upper.
    void Esp(const QString& maq, const QString& prod, const QString& car, const QDateTime& fecha, double infE, double medE,
             double supE, double infN = 0, double medN = 0, double supN = 0) {
        conf.Execute("INSERT INTO ESP VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {maq, prod, car, fecha, infE, medE, supE, infN, medN, supN});
    }
    // Column records for `claves`, the sheet placed on F1 / M1 / P1.
    void Claves(const QStringList& claves) {
        h.Columnas.assign(1, ColCarac{});
        for (const QString& k : claves) {
            ColCarac c;
            c.Clave = k;
            c.Largo = 9;
            c.Ancho = 1;
            h.Columnas.push_back(c);
        }
        h.Formato = "F1", h.Maquina = "M1", h.Producto = "P1";
    }
    static QDateTime D(int y, int m, int d, int hh = 0, int mm = 0) { return QDateTime(QDate(y, m, d), QTime(hh, mm)); }
};

}  // namespace kstr::test
