/*
 * Appends records to the converter's report. Progress and error records are composed as one text
 * and both go through Escribe, which opens, writes and closes the file each time, so no handle is
 * held between records.
 */
#include "converter/schema/ReporteKvert.h"

#include "platform/Texto.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace kstr {

namespace {
const QString kCrLf = "\r\n";
}  // namespace

ReporteKvert::ReporteKvert(const QString& dirPrograma) : ruta_(dirPrograma + kArchivoReporte) {}

bool ReporteKvert::Escribe(const QString& texto) const {
    QFile f(ruta_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const QByteArray datos = A1252(texto + kCrLf);
    const bool ok = f.write(datos) == datos.size();
    f.close();
    // Writes are buffered, so a full disk may only show when close flushes them; the error is
    // therefore read after closing.
    return ok && f.error() == QFileDevice::NoError;
}

// Escribe adds its own CR LF, so the one after `linea` ends that line and the second makes the
// empty line.
bool ReporteKvert::Progreso(const QString& linea) const { return Escribe(LineaFecha() + kCrLf + linea + kCrLf); }

bool ReporteKvert::Error(const QString& texto, const QString& contexto, const QString& accion) const {
    QString r = LineaFecha() + kCrLf + texto + kCrLf;
    if (!contexto.isEmpty()) r += contexto + kCrLf;
    return Escribe(r + accion + kCrLf);
}

QString ReporteKvert::LineaFecha() {
    const QLocale l = QLocale::system();
    const QDateTime d = QDateTime::currentDateTime();
    return l.toString(d.date(), QLocale::ShortFormat) + " " + l.toString(d.time(), QLocale::LongFormat);
}

}  // namespace kstr
