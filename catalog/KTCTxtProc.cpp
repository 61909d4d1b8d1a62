#include "catalog/KTCTxtProc.h"

#include "core/base/Rutinas.h"
#include "core/settings/Idioma.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace kstr::ktctxt {

namespace {

const QString kPermitidos = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") + "-";

QString Columnas() {
    QString c;
    for (int i = 1; i <= kLineas; ++i) c += QString(", TEXLIN%1").arg(i, 2, 10, QChar('0'));
    return c;
}

}  // namespace

QString Consulta() { return "Select * from TEX order by TEXCLAVE"; }

std::array<QString, kLineas> Rebanadas(const QString& texto) {
    std::array<QString, kLineas> r;
    for (int i = 0; i < kLineas; ++i) r[size_t(i)] = AjustaAncho(texto.mid(qsizetype(i) * kAnchoLinea, kAnchoLinea), kAnchoLinea);
    return r;
}

QString Une(const QVariantList& lineas) {
    QString t;
    for (const QVariant& v : lineas) t += NullVacio(v);
    qsizetype n = t.size();
    while (n > 0 && t[n - 1] == ' ') --n;
    return t.left(n);
}

QString ACaja(const QString& catalogo) { return QString(catalogo).replace("\r\n", "\n"); }

QString ACatalogo(const QString& caja) {
    QString t = caja;
    t.replace("\r\n", "\n");
    return t.replace('\n', "\r\n");
}

int LargoCatalogo(const QString& caja) { return int(ACatalogo(caja).size()); }

std::optional<QString> RevisaClave(const QString& clave, const TablaIdioma& lang) {
    for (QChar c : clave) {
        const QChar m = c.toUpper();
        if (kPermitidos.contains(m)) continue;
        return "[ " + QString(m) + " ] (" + QString::number(m.unicode()) + ") " + lang.T(66, 44) + " " + clave;
    }
    if (clave.isEmpty()) return lang.T(67, 44);
    return std::nullopt;
}

void Graba(ado::Connection& cnx, const QString& clave, const QString& texto) {
    const auto r = Rebanadas(texto);
    QVariantList lineas;
    for (const QString& s : r) lineas << s;
    QString asigna;
    for (int i = 1; i <= kLineas; ++i) asigna += QString("%1TEXLIN%2 = ?").arg(i > 1 ? ", " : "").arg(i, 2, 10, QChar('0'));
    const long long n = cnx.Execute("UPDATE TEX SET " + asigna + " WHERE RTRIM(TEXCLAVE) = ?", lineas << clave.trimmed());
    if (n > 0) return;
    lineas.removeLast();
    cnx.Execute("INSERT INTO TEX (TEXCLAVE" + Columnas() + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                QVariantList{clave} + lineas);
}

}  // namespace kstr::ktctxt
