#pragma once
// A stand-in database server for the converter's tests: the SQLite ODBC driver serves both
// server providers, a temporary folder is the server (each catalog a file in it), and every
// statement a server connection runs is recorded as the caller wrote it and as the engine
// got it. One at a time, on the test's thread.
#include "platform/ado/Connection.h"
#include "platform/ado/DialectoServidor.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace kstr::test {

class ServidorGrabado {
public:
    ServidorGrabado() {
        ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "SQLite3");
        ado::DefineControladorOdbc(ado::Proveedor::SqlAnywhere, "SQLite3");
        ado::ObservaServidor([this](const ado::SentenciaServidor& s) { sentencias.push_back(s); });
    }
    ~ServidorGrabado() {
        ado::ObservaServidor({});
        ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "");
        ado::DefineControladorOdbc(ado::Proveedor::SqlAnywhere, "");
    }
    ServidorGrabado(const ServidorGrabado&) = delete;
    ServidorGrabado& operator=(const ServidorGrabado&) = delete;

    // The server name to type: the folder of its catalogs.
    QString Nombre() const { return dir_.path(); }
    // The file of a catalog, and whether it exists.
    QString Catalogo(const QString& nombre) const { return QDir(dir_.path()).filePath(nombre); }
    bool Existe(const QString& catalogo) const { return QFileInfo::exists(Catalogo(catalogo)); }

    // A SQL Server connection string to `catalogo` of this server.
    QString Cadena(const QString& catalogo, const QString& clave = "pw") const {
        return "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=" + Nombre() +
               ";User ID=kestrion;Password=" + clave + ";Initial Catalog=" + catalogo + ";";
    }
    // Opens `cnx` on `catalogo` (for checks; recorded like any other).
    void Abre(ado::Connection& cnx, const QString& catalogo) const { cnx.Open(Cadena(catalogo)); }

    // The statements as written, in order; those whose written text starts with `inicio`.
    QStringList Escritas(const QString& inicio = QString()) const {
        QStringList r;
        for (const auto& s : sentencias)
            if (s.escrita.startsWith(inicio, Qt::CaseInsensitive)) r << s.escrita;
        return r;
    }
    void Olvida() { sentencias.clear(); }

    std::vector<ado::SentenciaServidor> sentencias;

private:
    QTemporaryDir dir_;
};

}  // namespace kstr::test
