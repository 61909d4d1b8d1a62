#pragma once
// A sheet file for the storage benchmarks: 100,000 samples of 30 characteristics (the last
// one text), in time order but for a share typed late.
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QStringList>
#include <random>

namespace kstr::banco {

constexpr int kFilasHoja = 100000;
constexpr int kCaracteristicasHoja = 30;

inline QString ClaveHoja(int k) { return QString("C%1").arg(k, 2, 10, QChar('0')); }

// Makes the sheet file `ruta`: rows in time order but for `tarde` percent typed late (dated
// anywhere in the year), or all of them shuffled with 100.
inline void CreaHojaBanco(const QString& ruta, int tarde) {
    CreaModeloHoja(ruta);
    ado::Connection c;
    c.Open(ConnStr(ConexionRec{}, kJet4, ruta));
    QStringList cols, marcas;
    for (int k = 1; k <= kCaracteristicasHoja; ++k) {
        c.Execute("ALTER TABLE Datos ADD [" + ClaveHoja(k) + "] " + (k == kCaracteristicasHoja ? "TEXT(14)" : "DOUBLE"));
        cols << "[" + ClaveHoja(k) + "]", marcas << "?";
    }
    const QString sql = "INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, " + cols.join(", ") +
                        ") VALUES (?, ?, ?, 0, " + marcas.join(", ") + ")";
    std::mt19937 azar(7);
    std::uniform_int_distribution<int> minutos(0, 60 * 24 * 365), cien(0, 99);
    std::normal_distribution<double> valor(10.0, 0.05);
    const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
    c.BeginTrans();
    for (int i = 0; i < kFilasHoja; ++i) {
        const qint64 minuto = cien(azar) < tarde ? minutos(azar) : qint64(i) * 60 * 24 * 365 / kFilasHoja;
        QVariantList v{inicio.addSecs(minuto * 60), 1 + i % 3, "ANA"};
        for (int k = 1; k < kCaracteristicasHoja; ++k) v << valor(azar);
        v << QString::number(i % 97);
        c.Execute(sql, v);
    }
    c.CommitTrans();
}

}  // namespace kstr::banco
