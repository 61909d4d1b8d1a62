#include "core/db/Conexion.h"

#include "platform/Texto.h"
#include "platform/ado/Connection.h"

#include <QStringList>

namespace kstr {

QString ConnStr(const ConexionRec& c, const QString& baseDatos) { return ConnStr(c, c.TipoCnx, baseDatos); }

QString ConnStr(const ConexionRec& c, const QString& tipo, const QString& baseDatos) {
    auto v = [](const QString& s) { return ado::CitaValorCadena(s); };
    if (tipo == kJet4)
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + v(baseDatos) + ";Jet OLEDB:Database Password=" +
               v(c.ClaveBD) + ";";
    if (tipo == kSqlServer)
        return "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=" + v(c.ServidorDSN) + ";User ID=" +
               v(c.UsuarioBD) + ";Password=" + v(c.ClaveBD) + ";Initial Catalog=" + v(baseDatos) + ";";
    if (tipo == kSybase9)
        return "Provider=ASAProv.90;ENG=" + v(c.ServidorDSN) + ";User ID=" + v(c.UsuarioBD) + ";Password=" +
               v(c.ClaveBD) + ";DBN=" + v(baseDatos) + ";Links=" + v("TCPIP(Host=" + c.ServidorDSN + ")") + ";";
    if (tipo == kInformix10)
        return "Provider=Ifxoledbc.2;Data Source=" + v(baseDatos + "@" + c.ServidorDSN) + ";User ID=" + v(c.UsuarioBD) +
               ";Password=" + v(c.ClaveBD) + ";";
    return {};
}

QString MascaraClave(const QString& strCnx) { return ado::CadenaSinClave(strCnx); }

QString CnxSinClave(const QString& strCnx) {
    QString r = strCnx;
    const auto items = ado::ItemsCadena(strCnx);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (ado::EsItemClave(it->nombre)) r.remove(it->desde, it->hasta - it->desde);
    return r;
}

QString ItemCnx(const QString& strCnx, const QString& nombre) { return ado::ItemCadena(strCnx, nombre); }

QString PonItemCnx(const QString& strCnx, const QString& nombre, const QString& valor) {
    QString r = strCnx;
    for (const auto& it : ado::ItemsCadena(strCnx))
        if (it.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return r.replace(it.desde, it.hasta - it.desde, ado::CitaValorCadena(valor));
    if (!r.isEmpty() && !r.endsWith(';')) r += ';';
    return r + nombre + "=" + ado::CitaValorCadena(valor) + ";";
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
