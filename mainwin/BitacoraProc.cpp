#include "mainwin/BitacoraProc.h"

#include "core/base/Rutinas.h"
#include "core/sheet/TextoBitacora.h"
#include "mainwin/ContraProc.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <algorithm>

namespace kstr {

namespace {
constexpr long kRecordsetCerrado = ado::err::ObjetoCerrado;
}

TextoColores QuitaColores(const QString& alarma) {
    TextoColores r;
    r.texto = alarma;
    qsizetype desde = 0;
    for (;;) {
        const qsizetype i = r.texto.indexOf("<RGB(", desde);
        if (i < 0) break;
        const qsizetype c1 = r.texto.indexOf(',', i + 5);
        const qsizetype c2 = c1 < 0 ? -1 : r.texto.indexOf(',', c1 + 1);
        const qsizetype fin = c2 < 0 ? -1 : r.texto.indexOf(")>", c2 + 1);
        if (fin < 0) break;
        auto num = [&](qsizetype a, qsizetype b) { return std::clamp(r.texto.mid(a, b - a).trimmed().toInt(), 0, 255); };
        const QColor color(num(i + 5, c1), num(c1 + 1, c2), num(c2 + 1, fin));
        r.texto.remove(i, fin + 2 - i);
        r.tramos.push_back({i, color});
        desde = i;
    }
    return r;
}

Firma RevisaFirma(ado::Connection& cnxConf, const QString& clave, const QString& contrasena, const QString& maquina,
                  const QString& producto) {
    const QString usuario = clave.trimmed();
    ado::Recordset rs;
    rs.Open("SELECT USUCONTR, USUPODER FROM USU WHERE USUCLAVE = ?", cnxConf, {usuario});
    if (usuario.isEmpty() || rs.Eof()) return Firma::SinUsuario;
    if (!ClaveCorrecta(NullVacio(rs.Value(0)), ClaveTecleada(contrasena))) return Firma::ClaveMal;
    if (NullVacio(rs.Value(1)).mid(12, 1) == "1") return Firma::Valida;
    ado::Recordset pxm;
    pxm.Open("SELECT PXMSUPV1, PXMSUPV2, PXMSUPV3, PXMSUPV4 FROM PXM WHERE PXMMAQUI = ? AND PXMPRODU = ?", cnxConf,
             {maquina.trimmed(), producto});
    if (!pxm.Eof())
        for (int i = 0; i < 4; ++i)
            if (NullVacio(pxm.Value(i)).trimmed().compare(usuario, Qt::CaseInsensitive) == 0) return Firma::Valida;
    return Firma::SinDerecho;
}

QVariant TextoDeFila(ado::Recordset& rs, long nReg) {
    rs.MoveFirst();
    if (!rs.Find("N = " + QString::number(nReg))) return QVariant();
    const QVariant& v = rs.Value("BITACORA");
    return v.isNull() ? QVariant(QString()) : v;
}

bool GrabaAlarmaOK(ado::Recordset& rs, long nReg, const QString& clave, const QString& entrada,
                   const QString& firmante, const QString& fecha, Interaccion& ui, const QString& ventana) {
    try {
        rs.MoveFirst();
        if (!rs.Find("N = " + QString::number(nReg)))
            throw ErrorVB(ado::err::SinFilaActual, "No current record: sample N=" + QString::number(nReg) + " is not among the rows.");
        QString texto = NullVacio(rs.Value("BITACORA"));
        const QString t = entrada.trimmed();
        if (!t.isEmpty()) texto = PonEntradaBitacora(texto, clave, t);
        if (!firmante.trimmed().isEmpty()) texto = AgregaFirmaBitacora(texto, clave, firmante, fecha);
        if (texto != NullVacio(rs.Value("BITACORA"))) {
            rs.SetValue("BITACORA", texto.isEmpty() ? QVariant() : QVariant(texto));
            rs.Update();
        }
        return true;
    } catch (const ErrorVB& e) {
        try {
            if (rs.IsOpen() && rs.EditMode() != ado::adEditNone) rs.CancelUpdate();
        } catch (const ErrorVB&) {
        }
        if (e.Numero() != kRecordsetCerrado) ui.Mensaje(TextoError(ventana + ". GrabaAlarmaOK%.", e), mb::Exclamation);
        return false;
    }
}

QString FirmadoPorOK(ado::Recordset& rs, long nReg, const QString& clave, Interaccion& ui, const QString& ventana) {
    try {
        return FirmadoPor(NullVacio(TextoDeFila(rs, nReg)), clave);
    } catch (const ErrorVB& e) {
        if (e.Numero() != kRecordsetCerrado) ui.Mensaje(TextoError(ventana + ". FirmadoPor$.", e), mb::Exclamation);
        return QString();
    }
}

}  // namespace kstr
