#include "mainwin/RespaldoProc.h"

#include "core/base/Rutinas.h"
#include "core/db/Dialecto.h"
#include "core/sheet/HojaDatos.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>
#include <cstdio>

namespace kstr {

namespace {

// The statements that make `tabla` and its indexes, with the names put in schema `esquema`.
QStringList Definiciones(ado::Connection& cnx, const QString& tabla, const QString& esquema) {
    QStringList r;
    ado::Recordset rs;
    rs.Open("SELECT type, sql FROM sqlite_schema WHERE lower(tbl_name) = lower(?) AND sql IS NOT NULL "
            "ORDER BY type = 'index'",
            cnx, {tabla});
    static const QRegularExpression tablaRe("^\\s*CREATE\\s+TABLE\\s+", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression indiceRe("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s+",
                                             QRegularExpression::CaseInsensitiveOption);
    for (; !rs.Eof(); rs.MoveNext()) {
        QString sql = rs.Value(1).toString();
        const QRegularExpression& re = rs.Value(0).toString() == "table" ? tablaRe : indiceRe;
        const QRegularExpressionMatch m = re.match(sql);
        if (!m.hasMatch()) continue;
        sql.insert(m.capturedEnd(), esquema + ".");
        r << sql;
    }
    return r;
}

}  // namespace

QString ArchivoRespaldo(const QString& base, const EstadoHoja& h) {
    ConexionRec c;
    c.DirDatos = Slash(base);
    return ArchivoHoja(c, h.Formato, h.Maquina, h.Producto);
}

QString CarpetaRespaldoInicial() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return d.isEmpty() ? QString() : Slash(d);
}

void EscribeRespaldo(const ConexionRec& c, const EstadoHoja& h, long ini, long fin, const QString& destino) {
    if (c.TipoCnx != kJet4)
        throw ErrorVB(ado::err::OperacionNoPermitida, "The back-up serves sheets kept in files only.", "kstr");
    const QString tmp = destino + "." + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8) + ".tmp";
    auto limpia = [&] {
        for (const QString& s : {QString(), QString("-wal"), QString("-shm")}) QFile::remove(tmp + s);
    };
    try {
        ado::CreaBaseArchivo(tmp, c.ClaveBD);
        {
            ado::Connection cnx;
            cnx.Open(c.StrCnxDatos);
            cnx.Execute("ATTACH DATABASE ? AS resp", {tmp});
            try {
                cnx.BeginTrans();
                const std::pair<QString, bool> tablas[] = {{h.HojaDatos, true}, {h.TablaLog, false}, {h.TablaAudit, false}};
                for (const auto& [t, rango] : tablas) {
                    const QString nombre = TablaSQLReverse(t);
                    const QStringList defs = Definiciones(cnx, nombre, "resp");
                    if (defs.isEmpty() && rango)
                        throw ErrorVB(ado::err::ObjetoNoExiste,
                                      "The database engine cannot find the input table or query '" + t + "'.", "kstr");
                    if (defs.isEmpty()) continue;
                    for (const QString& d : defs)
                        if (d.contains(QRegularExpression("^\\s*CREATE\\s+TABLE", QRegularExpression::CaseInsensitiveOption)))
                            cnx.Execute(d);
                    if (rango)
                        cnx.Execute("INSERT INTO resp." + t + " SELECT * FROM main." + t +
                                        " WHERE N >= ? AND N <= ? ORDER BY FECHA, N",
                                    {qlonglong(ini), qlonglong(fin)});
                    else
                        cnx.Execute("INSERT INTO resp." + t + " SELECT * FROM main." + t);
                    for (const QString& d : defs)
                        if (!d.contains(QRegularExpression("^\\s*CREATE\\s+TABLE", QRegularExpression::CaseInsensitiveOption)))
                            cnx.Execute(d);
                }
                cnx.CommitTrans();
            } catch (...) {
                if (cnx.EnTransaccion()) cnx.RollbackTrans();
                cnx.Execute("DETACH DATABASE resp");
                throw;
            }
            cnx.Execute("DETACH DATABASE resp");
            cnx.Close();
        }
        // The finished file, checked, takes the target's name in one step.
        {
            ado::Connection prueba;
            prueba.Open(ConnStr(c, tmp));
            prueba.Close();
        }
        QFile::remove(tmp + "-shm");
        if (QFileInfo::exists(tmp + "-wal") && QFileInfo(tmp + "-wal").size() > 0)
            throw ErrorVB(ado::err::FalloNoEspecificado, "The back-up file was not closed cleanly: " + tmp, "kstr");
        QFile::remove(tmp + "-wal");
        if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(destino).constData()) != 0)
            throw ErrorVB(err::AccesoDenegado, "Permission denied: the back-up could not be put at " + destino, "kstr");
    } catch (...) {
        limpia();
        throw;
    }
}

}  // namespace kstr
