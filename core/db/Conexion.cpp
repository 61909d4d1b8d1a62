#include "core/db/Conexion.h"

#include "platform/Texto.h"

#include <QStringList>

namespace kstr {

QString ConnStr(const ConexionRec& c, const QString& baseDatos) { return ConnStr(c, c.TipoCnx, baseDatos); }

QString ConnStr(const ConexionRec& c, const QString& tipo, const QString& baseDatos) {
    if (tipo == kJet4)
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + baseDatos + ";Jet OLEDB:Database Password=" +
               c.ClaveBD + ";";
    if (tipo == kSqlServer)
        return "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=" + c.ServidorDSN + ";User ID=" +
               c.UsuarioBD + ";Password=" + c.ClaveBD + ";Initial Catalog=" + baseDatos + ";";
    if (tipo == kSybase9)
        return "Provider=ASAProv.90;ENG=" + c.ServidorDSN + ";User ID=" + c.UsuarioBD + ";Password=" + c.ClaveBD +
               ";DBN=" + baseDatos + ";Links=TCPIP(Host=" + c.ServidorDSN + ");";
    if (tipo == kInformix10)
        return "Provider=Ifxoledbc.2;Data Source=" + baseDatos + "@" + c.ServidorDSN + ";User ID=" + c.UsuarioBD +
               ";Password=" + c.ClaveBD + ";";
    return {};
}

namespace {
// Start and end of the value of item `nombre` (case-insensitive name match), or -1.
std::pair<qsizetype, qsizetype> RangoItem(const QString& s, const QString& nombre) {
    qsizetype p = 0;
    while (p < s.size()) {
        qsizetype fin = s.indexOf(';', p);
        if (fin < 0) fin = s.size();
        qsizetype igual = s.indexOf('=', p);
        if (igual >= 0 && igual < fin && s.mid(p, igual - p).trimmed().compare(nombre, Qt::CaseInsensitive) == 0) {
            // A value may itself hold ';' only inside a Links=TCPIP(...) item, which has no password.
            return {igual + 1, fin};
        }
        p = fin + 1;
    }
    return {-1, -1};
}
}  // namespace

QString MascaraClave(const QString& strCnx) {
    QString r = strCnx;
    for (const QString& n : {QString("Jet OLEDB:Database Password"), QString("Password"), QString("PWD")}) {
        auto [a, b] = RangoItem(r, n);
        if (a >= 0 && b > a) r.replace(a, b - a, "********");
    }
    return r;
}

QString ItemCnx(const QString& strCnx, const QString& nombre) {
    auto [a, b] = RangoItem(strCnx, nombre);
    return a < 0 ? QString() : strCnx.mid(a, b - a);
}

QString PonItemCnx(const QString& strCnx, const QString& nombre, const QString& valor) {
    auto [a, b] = RangoItem(strCnx, nombre);
    QString r = strCnx;
    if (a >= 0) return r.replace(a, b - a, valor);
    if (!r.isEmpty() && !r.endsWith(';')) r += ';';
    return r + nombre + "=" + valor + ";";
}

void LeeKTDirec(const QString& ruta, ConexionRec& c, bool completo) {
    LectorSecuencial l(ruta);
    if (l.Texto().trimmed() != "[IMAGE]") throw KTDirecFormatoError{};
    c.DirImagen = l.Texto();
    c.TipoCnx = l.Texto();
    auto opcional = [&](QString& campo) {
        if (!completo || l.Fin()) return false;
        campo = l.Texto();
        return true;
    };
    QString tag;
    if (c.TipoCnx == kJet4) {
        c.DirConf = l.Texto();
        c.DirDatos = l.Texto();
        if (opcional(tag) && opcional(c.ServidorDSN) && opcional(c.Catalogo) && opcional(c.UsuarioBD))
            opcional(c.FormatoFecha);
    } else if (c.TipoCnx == kSqlServer || c.TipoCnx == kInformix10 || c.TipoCnx == kSybase9) {
        c.ServidorDSN = l.Texto();
        c.Catalogo = l.Texto();
        c.UsuarioBD = l.Texto();
        c.FormatoFecha = l.Texto();
        tag = l.Texto();
        c.DirConf = l.Texto();
        c.DirDatos = l.Texto();
    }
}

void GrabaKTDirec(const QString& ruta, const ConexionRec& c) {
    EscritorSecuencial w;
    w.Bare("[IMAGE]").Texto(c.DirImagen).Bare(c.TipoCnx);
    if (c.TipoCnx == kJet4) {
        w.Texto(c.DirConf).Texto(c.DirDatos).Bare(kSqlServer).Texto(c.ServidorDSN).Texto(c.Catalogo)
            .Texto(c.UsuarioBD).Texto(c.FormatoFecha);
    } else {
        w.Texto(c.ServidorDSN).Texto(c.Catalogo).Texto(c.UsuarioBD).Texto(c.FormatoFecha).Bare(kJet4)
            .Texto(c.DirConf).Texto(c.DirDatos);
    }
    w.Graba(ruta);
}

QStringList KTDirecInicial(const QString& dirPrograma) {
    return {"[IMAGE]", dirPrograma + "Image/", "[JET4]", dirPrograma, dirPrograma,
            "[SQLSERVER]", "SERVER", "KSTR2012", "kestrion", "yyyy-mm-dd"};
}

}  // namespace kstr
