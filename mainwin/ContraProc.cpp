/*
 * Decides whether a user may enter with the password typed and stores a new one when asked. Acepta
 * first compares the password with the stored form, then demands a change, replaces a plain stored
 * password by its hash or writes a new one, and answers with a Resultado for the dialog. Failures
 * are counted per key in the context from security level 2 up and in the object below it; reaching
 * the limit at the higher levels leads to Bloquea, which may lock the user's row and sends mail.
 */
#include "mainwin/ContraProc.h"

#include "core/base/EnviaCorreo.h"
#include "core/base/Reloj.h"
#include "core/base/Rutinas.h"
#include "core/db/LecturaCatalogo.h"
#include "platform/ClaveHash.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Recordset.h"

#include <sodium.h>

namespace kstr {

namespace {
const QString kLugar = QStringLiteral("Contra. bAceptar_Click.");
const QString kFilaUsuario = QStringLiteral("Select * from USU where USUCLAVE=?");
// The user's row with the rights string of his profile user.
const QString kPoderUsuario = QStringLiteral(
    "Select U.USUCLAVE, U.USUPODER AS PODERPROPIO, P.USUPODER AS PODERPERFIL"
    " from USU U left join USU P on U.USUPROFI = P.USUCLAVE where U.USUCLAVE=?");
// Users with a mail address in key order, each with the rights string of his profile user.
const QString kCorreosUsuarios = QStringLiteral(
    "Select U.USUCLAVE, U.USUEMAIL, U.USUPODER AS PODERPROPIO, P.USUPODER AS PODERPERFIL"
    " from USU U left join USU P on U.USUPROFI = P.USUCLAVE"
    " where U.USUEMAIL is not null and U.USUEMAIL <> '' order by U.USUCLAVE");
constexpr int kCorreosMaximos = 2;

// The rights string in force: the profile user's when it is not empty, else the user's own.
QString PoderVigente(ado::Recordset& rs) {
    const QString perfil = TextoCampo(rs.Value("PODERPERFIL"));
    return perfil.isEmpty() ? TextoCampo(rs.Value("PODERPROPIO")) : perfil;
}

// sodium_memcmp takes the same time wherever the bytes differ; it reads one length from both
// buffers, so the sizes must match first.
bool IgualesSinFiltrar(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return x.size() == y.size() && sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}
}  // namespace

// The cut comes before the trim, so leading blanks use up part of kLargoClave. Checking and
// storing must both apply it, or a saved password might not match when typed again.
QString ClaveTecleada(const QString& texto) { return texto.left(kLargoClave).trimmed(); }

// tecleada must already have gone through ClaveTecleada. A blank stored value matches only an
// empty entry, and a plain one is compared directly.
bool ClaveCorrecta(const QString& guardada, const QString& tecleada) {
    const QString g = guardada.trimmed();
    if (g.isEmpty()) return tecleada.isEmpty();
    if (EsHashClave(g)) return VerificaClave(g, tecleada);
    return !tecleada.isEmpty() && IgualesSinFiltrar(g, tecleada);
}

bool ClaveSinHash(const QString& guardada) {
    const QString g = guardada.trimmed();
    return !g.isEmpty() && !EsHashClave(g);
}

// A day the target month lacks becomes its last day: 30 November gives 28 or 29 February.
QDateTime VencimientoClave(const QDateTime& inicio) { return inicio.addMonths(3); }

bool ClaveVencida(int nivelSeguridad, const QDateTime& inicio, const QDateTime& ahora) {
    // The limit itself is still valid: a start of 10 January 00:00 expires just after 10 April
    // 00:00.
    return nivelSeguridad >= 2 && ahora > VencimientoClave(inicio);
}

// When the stored form is a hash, comparing it with a plain initial password finds nothing, so the
// typed password, already found right by Acepta, is compared instead.
bool EsClaveInicial(const QString& guardada, const QString& tecleada, const QString& claveInicial) {
    const QString ci = claveInicial.trimmed();
    if (ci.isEmpty()) return false;
    if (guardada.trimmed() == ci) return true;
    if (EsHashClave(ci)) return VerificaClave(ci, tecleada);
    return IgualesSinFiltrar(ClaveTecleada(ci), tecleada);
}

// Answers the item of text table 8 for the first broken rule, or 0. The length is tested first, so
// an entry both too short and repeated wrongly gets 5.
int ReglaClaveNueva(const QString& guardada, const QString& nueva, const QString& repetida) {
    const QString n = ClaveTecleada(nueva);
    if (n.size() < kLargoMinimoClave) return 5;
    if (ClaveCorrecta(guardada, n)) return 6;
    if (!IgualesSinFiltrar(ClaveTecleada(repetida), n)) return 7;
    return 0;
}

// False means no row was updated for this key. USUBEGIN restarts at midnight of hoy, and with it
// the three months.
bool GrabaClaveNueva(ado::Connection& cnx, const QString& clave, const QString& nueva, const QDate& hoy) {
    return cnx.Execute("UPDATE USU SET USUCONTR = ?, USUBEGIN = ? WHERE USUCLAVE = ?",
                       {HashClave(ClaveTecleada(nueva)), QDateTime(hoy, QTime(0, 0)), clave.trimmed()}) > 0;
}

// USUBEGIN stays as it is, because the password is the same and its age goes on.
void GuardaHashClave(ado::Connection& cnx, const QString& clave, const QString& tecleada) {
    cnx.Execute("UPDATE USU SET USUCONTR = ? WHERE USUCLAVE = ?", {HashClave(tecleada), clave.trimmed()});
}

QString ConsultaFilaUsuario(const QString& clave) { return TextoConsulta(kFilaUsuario, {clave.trimmed()}); }

ControlClave::ControlClave(KstrContexto& ctx, const QString& clave, const QString& guardada, const QDateTime& inicio)
    : ctx_(ctx), clave_(clave.trimmed()), guardada_(guardada), inicio_(inicio),
      vencida_(ClaveVencida(ctx.Inst.NivelSeguridad, inicio, ctx.Hora().Ahora())) {}

QString ControlClave::NotaVencimiento() const {
    if (ctx_.Inst.NivelSeguridad < 2) return {};
    return " (" + FechaCorta(VencimientoClave(inicio_).date()) + ")";
}

// From level 2 the count outlives the dialog, so reopening it does not start again at 0.
int ControlClave::Fallos() const {
    return ctx_.Inst.NivelSeguridad >= 2 ? ctx_.FallosClave.value(clave_) : fallosLocales_;
}

void ControlClave::AnotaFallo() {
    if (ctx_.Inst.NivelSeguridad >= 2) ++ctx_.FallosClave[clave_];
    else ++fallosLocales_;
}

void ControlClave::BorraFallos() {
    ctx_.FallosClave.remove(clave_);
    fallosLocales_ = 0;
}

void ControlClave::Reporta(const std::exception& e) { ctx_.ui->Mensaje(TextoError(kLugar, e), mb::Critical); }

ControlClave::Resultado ControlClave::Acepta(const QString& tecleada, bool cambiar, const QString& nueva,
                                             const QString& repetida) {
    Interaccion& ui = *ctx_.ui;
    const TablaIdioma& lang = ctx_.Lang;
    const QString t = ClaveTecleada(tecleada);
    if (!ClaveCorrecta(guardada_, t)) {
        AnotaFallo();
        const QString m = lang.T(16, 0) + " " + clave_ + "\r\n" + lang.T(1, 8) + " " + QString::number(Fallos());
        if (ctx_.Inst.NivelSeguridad >= 2 && Fallos() >= kFallosBloqueo) return Bloquea(m);
        ui.MensajeTemporal(m, mb::Exclamation, 3);
        return Resultado::Sigue;
    }
    BorraFallos();
    if (!cambiar) {
        // Nothing is stored yet: the dialog asks for a new password and calls again with cambiar
        // set.
        if (vencida_ || EsClaveInicial(guardada_, t, ctx_.Inst.ClaveInicial)) {
            ui.MensajeTemporal(lang.T(9, 8), mb::Exclamation, 3);
            return Resultado::CambioForzado;
        }
        // A failed upgrade is reported but does not keep the user out, as the password was right.
        if (ClaveSinHash(guardada_)) {
            try {
                GuardaHashClave(ctx_.CnxConf, clave_, t);
            } catch (const std::exception& e) {
                Reporta(e);
            }
        }
        return Resultado::Acepta;
    }
    if (const int regla = ReglaClaveNueva(guardada_, nueva, repetida)) {
        ui.MensajeTemporal(lang.T(regla, 8), mb::Exclamation, 2);
        return Resultado::Sigue;
    }
    try {
        if (!GrabaClaveNueva(ctx_.CnxConf, clave_, nueva, ctx_.Hora().Ahora().date())) {
            ui.Mensaje(ConsultaFilaUsuario(clave_) + "\nNot Found", mb::OK);
            return Resultado::Sigue;
        }
    } catch (const std::exception& e) {
        Reporta(e);
        return Resultado::Sigue;
    }
    return Resultado::Acepta;
}

// The lock and the mail have separate try blocks, so an error in the first does not stop the
// second.
ControlClave::Resultado ControlClave::Bloquea(const QString& mensaje) {
    const QDateTime ahora = ctx_.Hora().Ahora();
    QString m = FechaCorta(ahora.date()) + " " + ahora.time().toString("hh:mm:ss") + "\r\n" + mensaje;
    try {
        ado::Recordset rs;
        rs.Open(kPoderUsuario, ctx_.CnxConf, {clave_});
        if (rs.Eof()) {
            ctx_.ui->Mensaje(TextoConsulta(kPoderUsuario, {clave_}) + "\nNot Found", mb::OK);
        } else if (!PosicionActiva(PoderVigente(rs), kPosicionAdministra)) {
            rs.Close();
            ctx_.CnxConf.Execute("UPDATE USU SET USUSSTAT = '1' WHERE USUCLAVE = ?", {clave_});
            m += "\r\n" + ctx_.Lang.T(8, 8);
        }
    } catch (const std::exception& e) {
        Reporta(e);
    }
    try {
        ado::Recordset rs;
        rs.Open(kCorreosUsuarios, ctx_.CnxConf);
        int enviados = 0;
        for (; !rs.Eof() && enviados < kCorreosMaximos; rs.MoveNext()) {
            const QString para = TextoCampo(rs.Value("USUEMAIL"));
            // Skipped rows do not count towards the limit of 2: with A lacking the right and B, C
            // and D holding it, B and C get the mail.
            if (para.isEmpty() || !PosicionActiva(PoderVigente(rs), kPosicionAdministra)) continue;
            ctx_.Correo.Envia({para, QStringLiteral("<Content2>"), m});
            ++enviados;
        }
    } catch (const std::exception& e) {
        Reporta(e);
    }
    BorraFallos();
    ctx_.ui->MensajeTemporal(m, mb::Exclamation, 4);
    return Resultado::Cancela;
}

}  // namespace kstr
