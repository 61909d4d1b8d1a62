/*
 * Builds the queries for both grids, cleans a row before it is written and words the data errors,
 * all without a window. Limpia normalises the list name and code, fills in defaults and passes
 * both keys through Filtra, which picks its character rule by language number. Warnings travel
 * back in the results, so the caller must show them and must honour `vacia`.
 */
#include "catalog/KTCCatProc.h"

#include "catalog/KTCProc.h"
#include "core/settings/Idioma.h"
#include "platform/ErrorVB.h"

namespace kstr::ktccat {

namespace {

// What passes below 128 is 35 to 38 (#$%&), the digits, A to Z and 95 (_). The hyphen, code 45, is
// refused here although PermitidosClave() holds it.
bool RefusadaAsiatica(char16_t c) {
    return c <= 34 || (c >= 39 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || (c >= 96 && c <= 127);
}

// Blanks alone count as empty, while a stored 0 does not, since its text is "0".
bool Vacio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

}  // namespace

QString ConsultaListas() { return QStringLiteral("Select distinct AXCTABLA from AXC order by AXCTABLA"); }

std::array<int, 7> IdiomasColumnas(const TablaIdioma& lang) { return ktc::IdiomasDescripcion(lang); }

Consulta ConsultaValores(const TablaIdioma& lang, const std::optional<QString>& lista) {
    const std::array<int, 7> d = IdiomasColumnas(lang);
    QString sql = "Select AXCTABLA,AXCCLAVE,AXCDESC" + QString::number(d[0]) + ",AXCVALOR";
    for (size_t i = 1; i < d.size(); ++i) sql += ",AXCDESC" + QString::number(d[i]);
    sql += " from AXC";
    // No list at all differs from an empty name: the latter still runs the filtered query, with ""
    // bound as the parameter.
    if (!lista) return {sql, {}};
    return {sql + " where AXCTABLA = ? order by AXCCLAVE", {*lista}};
}

QString Titulo(const QString& texto, int tamano) { return texto + " (" + QString::number(tamano) + ")"; }

const QString& PermitidosClave() {
    static const QString p = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&/()={}[]_+-*.:");
    return p;
}

Filtrado Filtra(const QString& texto, int idioma, const TablaIdioma& lang) {
    const bool asiatico = idioma == 4 || idioma == 5;
    Filtrado r;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        const bool pasa = asiatico ? !RefusadaAsiatica(c.unicode()) : PermitidosClave().contains(c);
        if (pasa) {
            r.texto += c;
            continue;
        }
        // The position refers to the text as given, not to what has passed so far: outside
        // languages 4 and 5, "A B" shows as "A[ ]B" with Unicode 32, and "AB" remains.
        QString a = texto.left(i) + "[" + c + "]" + texto.mid(i + 1) + "\n\n(Unicode " + QString::number(c.unicode()) +
                    ") " + lang.T(66, 44) + " " + texto;
        if (!asiatico) a += "\n\n" + lang.T(77, 44) + " " + PermitidosClave();
        r.avisos << a;
    }
    return r;
}

// Upper-casing must come before the filter, because PermitidosClave() has no lower-case letters.
// With list COLOR current, an empty list name and code " r-1 " become COLOR and R-1 outside
// languages 4 and 5.
Limpieza Limpia(QVariantMap& fila, const QString& listaActual, const TablaIdioma& lang) {
    Limpieza r;
    QString tabla = fila.value("AXCTABLA").toString().trimmed().toUpper();
    if (tabla.isEmpty()) tabla = listaActual;
    QString clave = fila.value("AXCCLAVE").toString().trimmed().toUpper();
    if (clave.isEmpty()) clave = "..";
    if (Vacio(fila.value("AXCVALOR"))) fila.insert("AXCVALOR", "1");
    const Filtrado t = Filtra(tabla, lang.Idioma, lang);
    const Filtrado c = Filtra(clave, lang.Idioma, lang);
    r.avisos << t.avisos << c.avisos;
    fila.insert("AXCTABLA", t.texto);
    fila.insert("AXCCLAVE", c.texto);
    // Tested after filtering, since a key made up of refused characters, such as ",", ends up
    // empty although it was typed.
    r.vacia = t.texto.isEmpty() || c.texto.isEmpty();
    if (t.texto != listaActual.trimmed()) r.tablaNueva = t.texto;
    return r;
}

MensajeError ErrorDatos(bool valores, long codigo, const TablaIdioma& lang) {
    QString t = QString("KTCCat. ") + (valores ? "DBGrid2_Error" : "DBGrid1_Error") +
                "\nDataError = " + QString::number(codigo) + "\n";
    // The list grid returns here, so the codes below have a special text in the values grid alone.
    if (!valores) {
        if (codigo == 1009) return {t + "Please Refresh", true};
        return {t, false};
    }
    if (codigo == 2601 || codigo == 2627 || codigo == -1605 || codigo == ado::err::ValorDuplicado)
        return {t + lang.T(97, 44), true};
    if (codigo == 6156) return {t + "Value required", true};
    return {t, false};
}

}  // namespace kstr::ktccat
