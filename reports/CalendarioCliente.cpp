/*
 * Places dates in a year of weeks that start on Saturday, fills a report's date windows from a
 * calendar file, and manages the report's output file. PeriodosRol checks its input and the file
 * before it runs the calendar routines, and changes the caller's record only when they raise no
 * message. NuevoArchivoReporte reserves a name by creating the file, GrabaReporte writes text to a
 * path, and BorraArchivoReporte removes a file of the data folder.
 */
#include "reports/CalendarioCliente.h"

#include "core/sheet/RangoAnalisis.h"
#include "core/stats/Evalua.h"
#include "platform/Texto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace kstr::cli {

QDate InicioAnioRol(int anio) {
    // Goes back to the Saturday on or before 1 January: in 2024 that day is a Monday, two days
    // back, so the year starts on 30 December 2023.
    const QDate d(anio, 1, 1);
    return d.addDays(-((d.dayOfWeek() - Qt::Saturday + 7) % 7));
}

SemanaRol SemanaDe(const QDate& d) {
    int a = d.year();
    // The last days of December can belong to the next year: 31 December 2023 is in week 1 of
    // 2024.
    if (d >= InicioAnioRol(a + 1)) ++a;
    return {a, int(InicioAnioRol(a).daysTo(d) / 7) + 1};
}

std::vector<Ventana> VentanasDe(const SeleDataRec& s, bool mensual) {
    std::vector<Ventana> v{{s.FechaIni, s.FechaFin}, {s.FechaIni2, s.FechaFin2}, {s.FechaIni3, s.FechaFin3},
                           {s.FechaIni4, s.FechaFin4}};
    if (!mensual) v.push_back({s.FechaIni5, s.FechaFin5});
    return v;
}

namespace {

// At most four digits, with no sign or point, so the later toInt cannot overflow.
bool Entero(const QString& t) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,4}$"));
    return re.match(t.trimmed()).hasMatch();
}

}  // namespace

bool PeriodosRol(const QString& ruta, const QString& anio, const QString& semana, bool mensual, SeleDataRec& s,
                 Interaccion& ui) {
    if (!Entero(anio) || !Entero(semana) || semana.trimmed().toInt() < 1) {
        ui.Mensaje(QString::fromUtf8("El año y la semana deben ser números enteros: \"%1\", \"%2\".")
                       .arg(anio.trimmed(), semana.trimmed()),
                   mb::Exclamation);
        return false;
    }
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ui.Mensaje(QString::fromUtf8("No se puede leer el calendario %1.").arg(QDir::toNativeSeparators(ruta)),
                   mb::Exclamation);
        return false;
    }
    QTextStream in(&f);
    for (int n = 1; !in.atEnd(); ++n) {
        const QString l = in.readLine();
        if (l.trimmed().isEmpty()) continue;
        // Every non-blank line is checked before any window is sought, and blank lines still count
        // in the number reported.
        const qsizetype k = l.split(',').size();
        if (k < 11) {
            ui.Mensaje(QString::fromUtf8("El calendario %1 tiene %2 elementos en la línea %3; se esperan 11.")
                           .arg(QDir::toNativeSeparators(ruta))
                           .arg(k)
                           .arg(n),
                       mb::Exclamation);
            return false;
        }
    }
    // The calendar routines tell a missing window and go on; here a missing window stops the
    // report, so their messages are collected first.
    InteraccionGuion guion;
    // The routines work on a copy, so a failure leaves s as it was.
    SeleDataRec copia = s;
    if (mensual) RolMeses(ruta, anio.trimmed(), semana.trimmed(), copia, guion);
    else RolSemanas(ruta, anio.trimmed(), semana.trimmed(), copia, guion);
    if (!guion.Mostrados.empty()) {
        QStringList textos;
        int estilo = mb::Exclamation;
        for (const auto& m : guion.Mostrados) {
            textos << m.texto;
            // One critical message makes the joined message critical.
            if (m.estilo == mb::Critical) estilo = mb::Critical;
        }
        ui.Mensaje(textos.join("\n"), estilo);
        return false;
    }
    s = copia;
    return true;
}

QString NuevoArchivoReporte(const QString& dirDatos, const QString& usuario, double segundos) {
    const QString base = dirDatos + usuario.trimmed().left(3) + TextoNumero(segundos);
    for (int i = 1; i < 1000; ++i) {
        const QString ruta = i == 1 ? base : base + "_" + QString::number(i);
        QFile f(ruta);
        // NewOnly tests and creates in one step, so two runs cannot take the same name. A failure
        // with no such file has another cause, which further suffixes would not cure.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return ruta;
        if (!f.exists()) return {};
    }
    return {};
}

void BorraArchivoReporte(QString& ruta, const QString& dirDatos) {
    // The added x stands for a file name, so both sides yield a folder; dirDatos must end in a
    // separator. A path elsewhere is left on disk, but ruta is cleared anyway.
    if (!ruta.isEmpty() && QFileInfo(ruta).absolutePath() == QFileInfo(dirDatos + "x").absolutePath())
        QFile::remove(ruta);
    ruta.clear();
}

void GrabaReporte(const QString& ruta, const QStringList& lineas) {
    // The last line gets its line end too; an empty list gives one empty line.
    GrabaArchivo(ruta, A1252(lineas.join("\r\n") + "\r\n"));
}

}  // namespace kstr::cli
