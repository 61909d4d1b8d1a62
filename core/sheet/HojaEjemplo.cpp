/*
 * Builds a ready-made sheet database and fills it with repeatable pseudo-random measurements. The
 * file is made from the model first, then opened, widened by four value columns and filled inside
 * one transaction, and given claveBD only after the commit. An exception during these later steps
 * removes the file together with its side files and is passed on to the caller.
 */
#include "core/sheet/HojaEjemplo.h"

#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "core/base/Rutinas.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <random>

namespace kstr {

namespace {

struct Turno {
    int numero;
    int hora;   // start of the subgroup
};

double Redondea(double x, int decimales) {
    const double f = std::pow(10.0, decimales);
    return std::round(x * f) / f;
}

void Llena(ado::Connection& c, const QDate& hasta, quint32 semilla) {
    std::mt19937 azar(semilla);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::poisson_distribution<int> rayas(0.35);
    const Turno turnos[] = {{1, 8}, {2, 16}, {3, 23}};
    // Monday four weeks before the week of `hasta`.
    const QDate inicio = hasta.addDays(-(hasta.dayOfWeek() - 1)).addDays(-28);
    const QString sql = "INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, LARGO, PESO, RAYAS) "
                        "VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?)";
    // Day 0 is a Monday, so d / 7 numbers the weeks 0 to 3. With Sundays left out, 24 days of 3
    // shifts and 5 samples give 360 rows.
    for (int d = 0; d < 28; ++d) {
        const QDate dia = inicio.addDays(d);
        if (dia.dayOfWeek() == 7 || dia >= hasta) continue;
        // In week 2 the drift goes from 0.004 on Monday to 0.024 on Saturday, three times the
        // 0.008 spread of DIAM; week 3 starts again without it.
        const int semana = d / 7;
        for (const Turno& t : turnos) {
            // The tool wears in the third week: the diameter drifts up until it is changed.
            const double deriva = semana == 2 ? 0.004 * (dia.dayOfWeek()) : 0.0;
            const double turnoPeso = t.numero == 3 ? 0.15 : 0.0;
            for (int m = 0; m < 5; ++m) {
                const QDateTime fecha(dia, QTime(t.hora, 10 * m + 5));
                QVariant nota;
                if (semana == 3 && dia.dayOfWeek() == 1 && t.numero == 1 && m == 0) nota = "Cambio de inserto";
                // Braced arguments are evaluated left to right, so the draws come in a fixed
                // order; reordering or adding one changes the later values for a given semilla.
                c.Execute(sql, {fecha, t.numero, "ADMIN", nota,
                                Redondea(10.0 + deriva + 0.008 * normal(azar), 3),
                                Redondea(50.0 + 0.04 * normal(azar), 3),
                                Redondea(30.0 + turnoPeso + 0.18 * normal(azar), 3), double(rayas(azar))});
            }
        }
    }
}

}  // namespace

bool CreaHojaEjemplo(const QString& dirDatos, const QString& claveBD, const QDate& hasta, quint32 semilla) {
    const QString carpeta = Slash(dirDatos) + "F1/M1/";
    const QString ruta = carpeta + "P1.mdb";
    if (QFileInfo::exists(BuscaArchivo(ruta))) return false;
    QDir().mkpath(carpeta);
    CreaModeloHoja(ruta);
    try {
        ado::Connection c;
        c.Open(ConnStr(ConexionRec{}, kJet4, ruta));
        c.BeginTrans();
        for (const char* k : {"DIAM", "LARGO", "PESO", "RAYAS"}) c.Execute(QString("ALTER TABLE Datos ADD [%1] DOUBLE").arg(k));
        Llena(c, hasta, semilla);
        c.CommitTrans();
        if (!claveBD.isEmpty()) c.PonClaveArchivo(claveBD);
    } catch (...) {
        // c lives inside the try block, so it is already destroyed when the handler removes the
        // file.
        QFile::remove(ruta);
        QFile::remove(ruta + "-wal");
        QFile::remove(ruta + "-shm");
        throw;
    }
    return true;
}

}  // namespace kstr
