/*
 * Fills one column record of the sheet with the communication settings of an instrument, read from
 * its row in INS. The small readers leave their target alone when a value is null or unreadable,
 * so such a field keeps what it held before. The initial and request texts then get the channel
 * put in and their slash codes decoded.
 */
#include "core/sheet/Instrumento.h"

#include "core/db/LecturaCatalogo.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Recordset.h"


namespace kstr {

namespace {

bool Texto(ado::Recordset& rs, const char* campo, QString& v) {
    const QVariant& x = rs.Value(QString::fromLatin1(campo));
    if (!x.isValid() || x.isNull()) return false;
    v = x.toString();
    return true;
}

template <class E>
bool Entero(ado::Recordset& rs, const char* campo, E& v) {
    const std::optional<E> x = EnteroCampo<E>(rs.Value(QString::fromLatin1(campo)));
    if (x) v = *x;
    return x.has_value();
}

bool Booleano(ado::Recordset& rs, const char* campo, bool& v) {
    const std::optional<bool> x = SiNoCampo(rs.Value(QString::fromLatin1(campo)));
    if (x) v = *x;
    return x.has_value();
}

// An initial or request text ready to send: trimmed, channel put in, escapes decoded.
QString Prepara(const QString& t, const QString& canal) {
    if (t.trimmed().isEmpty()) return t;
    // Trimming comes before decoding, or a closing "/013" would become a carriage return and be
    // trimmed away.
    return DecodificaCodigos(SustituyeCH(t.trimmed(), canal));
}

}  // namespace

QString SustituyeCH(const QString& texto, const QString& canal) {
    // Only the first %CH is replaced: "M%CH" with channel " 2 " gives "M2".
    const qsizetype i = texto.indexOf("%CH", 0, Qt::CaseInsensitive);
    if (i < 0) return texto;
    return texto.left(i) + canal.trimmed() + texto.mid(i + 3);
}

QString DecodificaCodigos(const QString& t) {
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Three digits after a slash make one character when they are at most 255: "A/013" gives A
        // and character 13. "/299" passes the digit tests but not the limit, so it is copied as it
        // stands.
        if (t[i] == '/' && i + 3 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '2' && t[i + 2] >= '0' && t[i + 2] <= '9' &&
            t[i + 3] >= '0' && t[i + 3] <= '9') {
            const int v = t.mid(i + 1, 3).toInt();
            if (v <= 255) {
                r += QChar(v);
                i += 3;
                continue;
            }
        }
        r += t[i];
    }
    return r;
}

void InitComParameters(EstadoHoja& h, const QString& clave, int col, const EntornoHoja& e) {
    ColCarac& c = h.Columnas.at(size_t(col));
    try {
        ado::Recordset rs;
        rs.Open("SELECT * FROM INS WHERE INSCLAVE=?", *e.CnxConf, {clave.trimmed()});
        // Without a row only the type and parameters are cleared; the other settings keep their
        // earlier values.
        if (rs.Eof()) {
            e.ui->Mensaje(clave.trimmed() + ". " + e.T(32, 0), mb::Exclamation);
            c.TipoCom.clear();
            c.Parametros.clear();
            return;
        }
        Texto(rs, "INSTIPOC", c.TipoCom);
        if (c.TipoCom.trimmed() == "TCP/IP") {
            c.Handshake = 1;
            c.RTS = true;
            c.Buffer = 1024;
            c.Umbral = 1;
            if (Texto(rs, "INSRMTIP", c.Host)) c.Host = c.Host.trimmed();
            Entero(rs, "INSTCPPR", c.PuertoTCP);
            c.Parametros = c.Host + "," + QString::number(c.PuertoTCP);
        } else {
            Entero(rs, "INSHNDSH", c.Handshake);
            Booleano(rs, "INSRTSA", c.RTS);
            Entero(rs, "INSBUFFE", c.Buffer);
            Entero(rs, "INSRCVTH", c.Umbral);
            c.Host = "127.0.0.1";
            c.PuertoTCP = 1007;
            QString baudios;
            // Parameters are rebuilt only when the baud field has a value, for example to
            // "9600,N,8,1"; otherwise the earlier text stays.
            if (Texto(rs, "INSBAUDI", baudios)) {
                QString paridad, datos, paro;
                Texto(rs, "INSPARID", paridad);
                Texto(rs, "INSBDATO", datos);
                Texto(rs, "INSBPARO", paro);
                c.Parametros = baudios.trimmed() + "," + paridad + "," + datos + "," + paro;
            }
        }
        if (Texto(rs, "INSCINIC", c.TextoInicial)) c.TextoInicial = Prepara(c.TextoInicial, c.Canal);
        if (Texto(rs, "INSCDATO", c.TextoPide)) c.TextoPide = Prepara(c.TextoPide, c.Canal);
        Entero(rs, "INSINICI", c.PosInicio);
        Entero(rs, "INSTERMI", c.CodigoFin);
        Texto(rs, "INSTABLA", c.TablaTID);
    } catch (const std::exception& x) {
        // Failures end here in a message, and fields assigned before the failure keep their new
        // values.
        e.ui->Mensaje(TextoError("Module1. InitComParameters.", x), mb::Critical);
    }
}

}  // namespace kstr
