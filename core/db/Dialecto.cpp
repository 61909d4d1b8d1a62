#include "core/db/Dialecto.h"

#include "core/db/Conexion.h"
#include "platform/ado/Connection.h"

namespace kstr {

namespace {
bool Conocido(const QString& t) { return t == kJet4 || t == kSqlServer || t == kSybase9 || t == kInformix10; }

QString Literal(const QString& tipo, const QDateTime& fecha, const QDateTime& hora, const QString& formato, bool iso) {
    QString patron = "yyyy-mm-dd";
    if (tipo == kSqlServer && !iso) patron = "yyyymmdd";
    if (tipo == kInformix10) patron = formato;
    return "'" + FormateaFecha(fecha.date(), patron) + " " + hora.time().toString("HH:mm:ss") + "'";
}
}  // namespace

QString CampoSQL(const QString& tipo, const QString& nombre) {
    if (tipo == kJet4 || tipo == kSqlServer || tipo == kSybase9) return "[" + nombre + "]";
    if (tipo == kInformix10) return nombre;
    return {};
}

QString TablaSQL(const QString& tipo, const QString& nombre) {
    if (tipo == kJet4 || tipo == kSqlServer) return "[" + nombre + "]";
    if (tipo == kSybase9) return nombre;
    if (tipo == kInformix10) return nombre.toLower();
    return {};
}

QString TablaSQLReverse(const QString& nombre) {
    QString r = nombre;
    if (r.startsWith('[')) r.remove(0, 1);
    if (r.endsWith(']')) r.chop(1);
    return r;
}

QString TipoColumnaServidor(ado::Tipo tipo, int tamano, bool sybase) {
    switch (tipo) {
    case ado::adSmallInt: return "SMALLINT";
    case ado::adInteger: return "INT";
    case ado::adSingle: return sybase ? "FLOAT" : "REAL";
    case ado::adDouble: return sybase ? "DOUBLE" : "FLOAT";
    case ado::adDate: return "DATETIME";
    case ado::adBoolean: return "BIT";
    case ado::adVarWChar: return (sybase ? "VARCHAR(" : "NVARCHAR(") + QString::number(tamano) + ")";
    case ado::adLongVarWChar: return sybase ? "TEXT" : "NVARCHAR(2000)";
    default: return "?????";
    }
}

QString FormateaFecha(const QDate& f, const QString& patron) {
    QString r;
    for (qsizetype i = 0; i < patron.size();) {
        QChar c = patron[i].toLower();
        qsizetype j = i;
        while (j < patron.size() && patron[j].toLower() == c) ++j;
        qsizetype n = j - i;
        if (c == 'y') r += n >= 3 ? QString("%1").arg(f.year(), 4, 10, QChar('0')) : QString("%1").arg(f.year() % 100, 2, 10, QChar('0'));
        else if (c == 'm') r += n >= 2 ? QString("%1").arg(f.month(), 2, 10, QChar('0')) : QString::number(f.month());
        else if (c == 'd') r += n >= 2 ? QString("%1").arg(f.day(), 2, 10, QChar('0')) : QString::number(f.day());
        else r += patron.mid(i, n);
        i = j;
    }
    return r;
}

QString FechaHoraSQL(const QString& tipo, const QDateTime& fecha, const QDateTime& hora, const QString& formato) {
    return Literal(tipo, fecha, hora, formato, false);
}

QString FechaHoraSQLIso(const QString& tipo, const QDateTime& fecha, const QDateTime& hora, const QString& formato) {
    return Literal(tipo, fecha, hora, formato, true);
}

QString ExprAgrupa(const QString& tipo, const GrafParmRec& g) {
    const QString a = QString::number(g.NivelAgrupaIni);
    const QString largo = QString::number(g.NivelAgrupaFin - g.NivelAgrupaIni + 1);
    const QString k = g.ColEstrato.trimmed();
    const bool fecha = k.compare("FECHA", Qt::CaseInsensitive) == 0;
    if (tipo == kJet4) {
        // Dates are kept as "yyyy-mm-dd hh:mm:ss": the key is cut straight out of the column.
        return "mid(" + (fecha ? QString("FECHA") : CampoSQL(tipo, k)) + "," + a + "," + largo + ")";
    }
    if (tipo == kSqlServer)
        return fecha ? "substring(convert(nchar,FECHA,120)," + a + "," + largo + ")"
                     : "substring(convert(nchar," + CampoSQL(tipo, k) + ")," + a + "," + largo + ")";
    if (tipo == kSybase9)
        return fecha ? "substring(convert(char,FECHA,120)," + a + "," + largo + ")"
                     : "substring(convert(char," + CampoSQL(tipo, k) + ")," + a + "," + largo + ")";
    if (tipo == kInformix10)
        return fecha ? "substr(TO_CHAR(FECHA)," + a + "," + largo + ")" : "substr(" + k + "," + a + "," + largo + ")";
    return {};
}

QString TipoCampo(const QString& tipo, const QString& analisis, int largo) {
    const bool numerico = analisis == "V" || analisis == "A";
    const QString n = (largo == 9 || largo == 14) ? "14" : "30";
    if (tipo == kJet4) return numerico ? "DOUBLE" : "TEXT(" + n + ")";
    if (tipo == kSqlServer || tipo == kInformix10) return numerico ? "FLOAT" : "NVARCHAR(" + n + ")";
    if (tipo == kSybase9) return numerico ? "DOUBLE" : "VARCHAR(" + n + ")";
    return {};
}

QString SelectTop(const QString& tipo, int n, const QString& resto) {
    if (tipo == kJet4) return "Select " + resto + " LIMIT " + QString::number(n);
    if (Conocido(tipo)) return "Select Top " + QString::number(n) + " " + resto;
    return {};
}

bool TablaExiste(ado::Connection& cnx, const QString& tipo, const QString& nombre) {
    if (!Conocido(tipo) || !cnx.IsOpen()) return false;
    return cnx.ExisteTabla(TablaSQLReverse(nombre));
}

QString LimpiaCampo(const QString& nombre, ReglaLimpia regla) {
    const bool catalogo = regla == ReglaLimpia::ClaveCatalogo;
    QString r = nombre;
    const QString t = nombre.trimmed().toUpper();
    if (t == "N") r = catalogo ? "NXX" : "NXX   ";
    else if (t == "FECHA" || t == "TURNO" || t == "FLAGS") r = catalogo ? nombre.trimmed() + "X" : "X" + nombre.trimmed();
    r.replace('.', ':');
    for (QChar c : {QChar('!'), QChar('['), QChar(']'), QChar('`')}) r.replace(c, '_');
    if (catalogo)
        for (QChar c : {QChar('{'), QChar('}'), QChar('-')}) r.replace(c, '_');
    return r;
}

}  // namespace kstr
