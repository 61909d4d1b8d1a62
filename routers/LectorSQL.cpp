/*
 * Reads the channels of one clock by running a query for each and passing the first row's value to
 * the window. Interpreta fills the query's time, date and day file markers, using
 * ArchivoMasReciente to find the file. Value and keys are gathered in local variables first and
 * reach the labels only when the whole read has succeeded; LabelLee is called after that. An
 * exception is reported for its channel, and the loop goes on with the next.
 */
#include "routers/LectorSQL.h"

#include "core/db/Conexion.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "routers/LecturaProc.h"
#include "routers/TavRuteador.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace kstr {

QString ArchivoMasReciente(const QString& ruta, const QString& patron, const std::function<void(const QString&)>& avisa) {
    QString lista = "Archivos de tipo " + patron + " encontrados en la ruta " + ruta + "\n";
    QString nombre;
    QDateTime ultima;
    const QFileInfoList archivos = QDir(ruta).entryInfoList({patron}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& f : archivos) {
        lista += f.fileName() + "\n";
        // The empty name lets the first file in, and the strict comparison keeps it when a later
        // one has the same time.
        if (nombre.isEmpty() || f.lastModified() > ultima) {
            nombre = f.fileName();
            ultima = f.lastModified();
        }
    }
    if (archivos.isEmpty() && avisa) avisa(lista);
    return nombre;
}

QString Interpreta(const QString& cadena, const QDateTime& ahora, const std::array<QString, 3>& carpetas,
                   const std::function<void(const QString&)>& avisa) {
    QString r = cadena;
    // The replacement is a function because it runs only when its marker is present: a query
    // without an RSVIEW marker searches no folder and raises no notice about missing files.
    const auto Cambia = [&r](const QString& marca, const std::function<QString()>& por) {
        const qsizetype i = r.indexOf(marca);
        if (i >= 0) r.replace(i, marca.size(), por());
    };
    // At 00:01:30 this gives 23:58:30.
    Cambia("*NOWTIME*", [&] { return ahora.addSecs(-180).time().toString("HH:mm:ss"); });
    Cambia("*NOWDATE*", [&] { return ahora.date().toString("yyMMdd"); });
    for (int n = 0; n < 3; ++n)
        Cambia("*RSVIEW" + QString::number(n + 1) + "*", [&] {
            // The marker number is one above the folder index, so "*RSVIEW1*" uses carpetas[0].
            // The 8 characters kept are the six date digits, the one free character and the W,
            // which drops the extension. With no matching file the marker becomes an empty text.
            const QString& carpeta = carpetas[size_t(n)];
            if (carpeta.trimmed().isEmpty()) return QString();
            return ArchivoMasReciente(carpeta, ahora.date().toString("yyMMdd") + "?W.DBF", avisa).left(8);
        });
    return r;
}

void LeeRelojSQL(TavRuteador& w, RuteadorContexto& ctx, int reloj) {
    const QString clave = QString::number(reloj);
    const auto avisa = [&ctx](const QString& t) { ctx.ui->MensajeTemporal(t, mb::Exclamation, 6); };
    for (size_t i = 1; i < w.Canales.FuenteControl.size(); ++i) {
        const FuenteCanal& control = w.Canales.FuenteControl[i];
        if (control.Texto[6] != clave) continue;
        const FuenteCanal& dato = w.Canales.FuenteDato[i];
        // Taken once per channel, so that the time, the date and the file pattern in one query
        // come from the same instant.
        const QDateTime ahora = QDateTime::currentDateTime();
        try {
            QString valor;
            std::array<QString, 3> claves;
            {
                // The inner block ends the recordset and then the connection before LabelLee is
                // called, so neither is held open during the window's work.
                const QString consulta = Interpreta(dato.Texto[2], ahora, ctx.Inst.CarpetaRSView, avisa);
                ado::Connection cnx;
                cnx.Open(dato.Texto[1]);
                ado::Recordset rs;
                rs.Open(consulta, cnx);
                // No row means nothing to read for this channel, which is no error and is not
                // reported.
                if (rs.Eof()) continue;
                const QVariant v = rs.Value(0);
                // Null is treated differently from a blank text: Null is reported as an error,
                // while a blank value is skipped silently below.
                if (v.isNull()) throw ErrorVB(94, "Invalid use of Null", "kstr");
                valor = v.toString();
                if (valor.trimmed().isEmpty()) continue;
                // The keys this value goes under: the named columns of the same row (a
                // failure here leaves no key of an earlier channel behind).
                for (int k = 0; k < 3; ++k)
                    if (!dato.Texto[size_t(3 + k)].isEmpty()) claves[size_t(k)] = rs.Fields(dato.Texto[size_t(3 + k)]).Value().toString();
            }
            // All three keys are set even when empty, which clears what the channel before left in
            // the labels.
            w.lblDato->setText(valor);
            w.lblFormato->setText(claves[0]);
            w.lblMaquina->setText(claves[1]);
            w.lblProducto->setText(claves[2]);
            w.LabelLee(reloj, int(i));
        } catch (const std::exception& e) {
            const ErrorVB error = ComoErrorVB(e);
            QString t = "TavSQL. bReloj_Click " + clave + " " + ctx.T(13) + " " + QString::number(i) + "\n";
            // With a control connection both queries are shown as configured. Without one the
            // query is shown with its markers filled again from the same ahora, and the empty
            // callback keeps a missing day file from being announced a second time.
            if (!control.Texto[1].isEmpty())
                t += "SQLCS: " + MascaraClave(dato.Texto[1]) + ", " + MascaraClave(control.Texto[1]) + "\nSQLRS: " +
                     dato.Texto[2] + ", " + control.Texto[2] + "\n\n";
            else
                t += "SQLCS: " + MascaraClave(dato.Texto[1]) + "\nSQLRS: " +
                     Interpreta(dato.Texto[2], ahora, ctx.Inst.CarpetaRSView, {}) + "\n\n";
            t += QString::number(error.Numero()) + ".- " + error.Descripcion();
            ctx.ui->MensajeTemporal(t, mb::Exclamation, 6);
        }
    }
}

}  // namespace kstr
