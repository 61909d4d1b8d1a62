#include "catalog/KTCUsuProc.h"

#include "catalog/KTCProc.h"
#include "core/base/Rutinas.h"
#include "core/settings/Idioma.h"
#include "mainwin/ContraProc.h"
#include "platform/ClaveHash.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <algorithm>

namespace kstr::ktcusu {

namespace {

template <size_t N>
void LeeMarcas(const QString& s, std::array<bool, N>& m) {
    for (size_t i = 0; i < N; ++i) m[i] = qsizetype(i) < s.size() && s[qsizetype(i)] == '1';
}

QString Numero(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toLongLong()); }

int Entero(const QString& s) { return int(std::clamp(Val(s), -2147483648.0, 2147483647.0)); }

}  // namespace

std::optional<FichaUsuario> LeeUsuario(ado::Connection& cnx, const QString& clave) {
    ado::Recordset rs;
    rs.Open("SELECT USUCLAVE, USUDESCR, USUBEGIN, USUSSTAT, USUPROFI, USUEMAIL, USUPODER, USUGRAFI, USUREPOR, "
            "USUTWMOD, USURCOLI, USURCOLF FROM USU WHERE RTRIM(USUCLAVE) = ?",
            cnx, {clave.trimmed()});
    if (rs.Eof()) return std::nullopt;
    FichaUsuario f;
    f.clave = rs.Value("USUCLAVE").toString().trimmed();
    f.nombre = rs.Value("USUDESCR").toString();
    const QVariant inicio = rs.Value("USUBEGIN");
    if (!inicio.isNull() && inicio.toDateTime().isValid()) f.inicio = inicio.toDateTime().date();
    const QString estado = rs.Value("USUSSTAT").toString();
    f.estado = estado == "0" || estado == "1" || estado == "2" ? estado : "1";
    f.perfil = rs.Value("USUPROFI").toString();
    f.email = rs.Value("USUEMAIL").toString();
    LeeMarcas(rs.Value("USUPODER").toString(), f.derechos);
    LeeMarcas(rs.Value("USUGRAFI").toString(), f.graficas);
    LeeMarcas(rs.Value("USUREPOR").toString(), f.reportes);
    f.minutos = Numero(rs.Value("USUTWMOD"));
    f.colInicial = Numero(rs.Value("USURCOLI"));
    f.colFinal = Numero(rs.Value("USURCOLF"));
    rs.Close();
    return f;
}

QString NombreGuardado(ado::Connection& cnx, const QString& clave) {
    ado::Recordset rs;
    rs.Open("SELECT USUDESCR FROM USU WHERE RTRIM(USUCLAVE) = ?", cnx, {clave.trimmed()});
    return rs.Eof() ? QString() : rs.Value(0).toString();
}

int CuentaMonitor(const std::array<bool, kGraficas>& g) {
    auto t = [&](int grafica) { return g[size_t(grafica - 1)]; };
    int n = (t(1) || t(5)) ? 1 : 0;
    for (int k : {2, 3, 4, 6, 7, 8, 9}) n += t(k) ? 1 : 0;
    n += (t(10) || t(11) || t(12) || t(13)) ? 1 : 0;
    for (int k = 14; k <= kGraficas; ++k) n += t(k) ? 1 : 0;
    return n;
}

std::optional<QString> RevisaMonitor(const FichaUsuario& f, const TablaIdioma& lang) {
    if (!f.derechos[kBoxMonitor]) return std::nullopt;
    const int n = CuentaMonitor(f.graficas);
    if (n > kMaximoMonitor) return QString::number(n) + " " + lang.T(10, 44) + "\n" + lang.T(20, 42);
    if (f.graficas[kGraficaVedadaMonitor - 1]) return lang.T(19, 42);
    return std::nullopt;
}

ResultadoGrabar GrabaUsuario(ado::Connection& cnx, FichaUsuario& f, const Reglas& reglas, const QDate& hoy) {
    const bool estricta = reglas.nivelSeguridad >= 2;
    const QString clave = f.clave.trimmed();
    if (!ktc::HayConfiguradorExtra(cnx, clave, reglas.variosConfiguradores)) {
        f.derechos[kBoxAdministra] = true;
        f.perfil.clear();
    }
    if (f.derechos[kBoxAdministra]) f.derechos[kBoxConfigurar] = true;
    f.perfil = f.perfil.trimmed().toUpper();
    if (!f.perfil.isEmpty() && f.perfil != clave.toUpper()) {
        ado::Recordset p;
        p.Open("SELECT USUCLAVE FROM USU WHERE RTRIM(USUCLAVE) = ?", cnx, {f.perfil});
        if (p.Eof()) return {Grabado::PerfilInexistente, false};
    }
    ado::Recordset rs;
    rs.Open("SELECT USUDESCR, USUCONTR, USUSSTAT FROM USU WHERE RTRIM(USUCLAVE) = ?", cnx, {clave});
    if (rs.Eof()) return {Grabado::SinFila, false};
    const QString nombreGuardado = rs.Value("USUDESCR").toString();
    const QString contrGuardada = rs.Value("USUCONTR").toString();
    const QVariant estadoGuardado = rs.Value("USUSSTAT");
    rs.Close();

    ResultadoGrabar r;
    QStringList columnas;
    QVariantList valores;
    auto pon = [&](const char* c, const QVariant& v) {
        columnas << QString::fromLatin1(c) + " = ?";
        valores << v;
    };
    if (!estricta || nombreGuardado == "..") pon("USUDESCR", f.nombre.left(40));
    const QString tecleada = ClaveTecleada(f.contrasena);
    const QDateTime inicioCaja(f.inicio.value_or(kInicioPorOmision), QTime(0, 0));
    if (tecleada.isEmpty() || ClaveCorrecta(contrGuardada, tecleada)) {
        pon("USUBEGIN", inicioCaja);
    } else if (estricta && tecleada.size() < kLargoMinimoClave && !EsClaveInicial(QString(), tecleada, reglas.claveInicial)) {
        r.claveCorta = true;
    } else {
        pon("USUCONTR", HashClave(tecleada));
        pon("USUBEGIN", QDateTime(hoy, QTime(0, 0)));
    }
    pon("USUPROFI", f.perfil);
    pon("USUEMAIL", f.email.trimmed());
    if (estadoGuardado.isNull()) pon("USUSSTAT", "0");
    else if (!(estadoGuardado.toString() == "2" && estricta)) pon("USUSSTAT", f.estado);
    pon("USUGRAFI", CadenaMarcas(f.graficas, kLargoGrafi));
    pon("USUREPOR", CadenaMarcas(f.reportes, kLargoRepor));
    pon("USUPODER", CadenaMarcas(f.derechos, kLargoPoder));
    pon("USUTWMOD", Entero(f.minutos));
    const int ini = Entero(f.colInicial);
    if (ini > Entero(f.colFinal)) f.colFinal = f.colInicial;
    pon("USURCOLI", ini);
    pon("USURCOLF", Entero(f.colFinal));
    valores << clave;
    cnx.Execute("UPDATE USU SET " + columnas.join(", ") + " WHERE RTRIM(USUCLAVE) = ?", valores);
    return r;
}

}  // namespace kstr::ktcusu
