/*
 * Carries an upgrade's body from a checked target to a finished replacement. Corre runs Prepara,
 * the body and Reemplaza in that order, and the body must call Abre before using `cnx_` and Cierra
 * before it ends, so that a committed, closed file is renamed. Failures reach Maneja or Falla, and
 * Falla's Abandono unwinds to Corre, which cleans up.
 */
#include "converter/legacy/CorridaKvert.h"

#include "converter/schema/ConexionesKvert.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace kstr {

namespace {
const QString kCrLf = "\r\n";
}

CorridaKvert::CorridaKvert(const EntradaKvert& e, QString nombre, std::function<bool(long)> recuperable)
    : e_(e), nombre_(std::move(nombre)), recuperable_(std::move(recuperable)) {}

// Only Abandono is caught here, so a body must route its ErrorVB through Paso, Maneja or Falla.
FinKvert CorridaKvert::Corre(const std::function<void()>& cuerpo) {
    destino_ = e_.txtVerAct.trimmed();
    try {
        PunteroOcupado ocupado(*e_.ui);
        Prepara();
        cuerpo();
        Reemplaza();
    } catch (const Abandono&) {
        cnx_.Close();
        // The suffixes are the embedded engine's side files. `trabajo_` is still empty when
        // Prepara failed before naming the copy.
        for (const char* s : {"", "-wal", "-shm", "-journal"})
            if (!trabajo_.isEmpty()) QFile::remove(trabajo_ + s);
        return FinKvert::Abandonada;
    }
    Avisa(HoraProgreso() + "  FIN");
    e_.reporte->Progreso(nombre_ + " Finished");
    return FinKvert::Completa;
}

void CorridaKvert::Avisa(const QString& t) const {
    if (e_.progreso) e_.progreso(t);
}

void CorridaKvert::Prepara() {
    const QFileInfo fi(destino_);
    if (destino_.isEmpty() || !fi.isFile())
        Falla(ErrorVB(err::ArchivoNoEncontrado, "No se encontró " + destino_, nombre_));
    // Opened and closed once first: the target then stands whole in its one file (the
    // engine's journal folded in) and its password is known good before it is copied.
    try {
        ado::Connection c;
        c.Open(ConnStrJET(destino_, e_.claveLegado));
        c.Close();
    } catch (const ErrorVB& e) {
        Falla(e);
    }
    // Beside /d/conf.mdb, process 4321 works on /d/.conf.mdb.kvert-4321; the same folder keeps the
    // final rename within one file system.
    trabajo_ = fi.absolutePath() + "/." + fi.fileName() + ".kvert-" + QString::number(QCoreApplication::applicationPid());
    // QFile::copy refuses to overwrite, so a leftover of that name must go first.
    QFile::remove(trabajo_);
    if (!QFile::copy(destino_, trabajo_))
        Falla(ErrorVB(err::AccesoDenegado, "No se pudo copiar " + destino_, nombre_));
}

void CorridaKvert::Abre() {
    try {
        cnx_.Open(ConnStrJET(trabajo_, e_.claveLegado));
        cnx_.BeginTrans();
    } catch (const ErrorVB& e) {
        Falla(e);
    }
}

void CorridaKvert::Cierra() {
    try {
        cnx_.CommitTrans();
        cnx_.Close();
    } catch (const ErrorVB& e) {
        Falla(e);
    }
}

void CorridaKvert::Reemplaza() {
    // std::rename replaces an existing target, which QFile::rename would refuse to do.
    if (std::rename(QFile::encodeName(trabajo_).constData(), QFile::encodeName(destino_).constData()) != 0)
        Falla(ErrorVB(err::AccesoDenegado, "No se pudo reemplazar " + destino_, nombre_));
}

void CorridaKvert::Registra(const ErrorVB& e, const QString& accion) {
    const QString texto = "Conver. " + nombre_ + "." + kCrLf + e.Fuente() + kCrLf + QString::number(e.Numero()) +
                          ".- " + e.Descripcion();
    e_.reporte->Escribe(ReporteKvert::LineaFecha() + kCrLf + texto + kCrLf + ultima_);
    e_.reporte->Escribe(accion + kCrLf);
}

void CorridaKvert::Maneja(const ErrorVB& e) {
    if (recuperable_(e.Numero())) {
        Registra(e, kAccionResumeNext);
        return;
    }
    Falla(e);
}

// Recorded before the message, which waits for the user. Abandono is no ErrorVB, so enclosing
// Pasos let it through to Corre.
void CorridaKvert::Falla(const ErrorVB& e) {
    Registra(e, kAccionExitSub);
    e_.ui->Ocupado(false);
    e_.ui->Mensaje("Conver. " + nombre_ + ".\n\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " +
                       e.Descripcion(),
                   mb::Exclamation);
    e_.ui->Ocupado(true);
    throw Abandono{};
}

}  // namespace kstr
