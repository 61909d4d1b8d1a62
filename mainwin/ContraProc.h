#pragma once
// What the password dialog decides, without widgets: whether a typed password is right,
// whether the user must change it, the rules of a new password, storing it, and the lock-out
// after repeated failures under strict security. USU.USUCONTR holds only the encoded hash;
// no routine here writes, logs or shows a typed password.
#include "mainwin/Contexto.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kstr {

constexpr int kLargoClave = 12;        // characters a typed password keeps
constexpr int kLargoMinimoClave = 6;   // of a new password
constexpr int kFallosBloqueo = 3;      // under strict security
inline const QString kClaveCancelada = "CANCELAR";

// The typed password as it is compared: cut to 12 characters, blanks around removed.
QString ClaveTecleada(const QString& texto);

// True when `tecleada` is the password whose stored form is `guardada`: an encoded hash is
// verified; a stored text that is no hash (left by an older version) is compared as it
// stands. An empty stored form matches only an empty password.
bool ClaveCorrecta(const QString& guardada, const QString& tecleada);
// True when `guardada` is a password kept as plain text, to be replaced by its hash.
bool ClaveSinHash(const QString& guardada);

// The date the password of USUBEGIN `inicio` expires at under strict security.
QDateTime VencimientoClave(const QDateTime& inicio);
// True when the password must be changed because it is too old: strict security (level 2 or
// more) and `ahora` later than its expiry.
bool ClaveVencida(int nivelSeguridad, const QDateTime& inicio, const QDateTime& ahora);
// True when the right password `tecleada` of stored form `guardada` is still the
// installation's initial password `claveInicial` (kept as a hash or as plain text).
bool EsClaveInicial(const QString& guardada, const QString& tecleada, const QString& claveInicial);

// 0 when `nueva` may replace the password of stored form `guardada`, else the item of table 8
// that says why not: 5 shorter than 6 characters, 6 the same as the current one, 7 the
// repetition differs. Both texts are taken as typed passwords.
int ReglaClaveNueva(const QString& guardada, const QString& nueva, const QString& repetida);

// Stores the new password of user `clave` (USUCONTR its hash with a fresh salt, USUBEGIN
// `hoy`); false when the user's row is missing. Database failures throw ErrorVB.
bool GrabaClaveNueva(ado::Connection& cnx, const QString& clave, const QString& nueva, const QDate& hoy);
// Replaces the stored form of user `clave` by the hash of `clave`'s right password `tecleada`.
void GuardaHashClave(ado::Connection& cnx, const QString& clave, const QString& tecleada);

// The readable queries of the user's row, for the "Not Found" box.
QString ConsultaFilaUsuario(const QString& clave);

// One showing of the password dialog for user `clave` with stored form `guardada` and
// USUBEGIN `inicio`. Under strict security the count of wrong passwords is the user's count
// for the whole run (ctx.FallosClave), so a new showing gives no new tries; under normal
// security it starts at 0 with each showing. A right password clears the count.
class ControlClave {
public:
    ControlClave(KstrContexto& ctx, const QString& clave, const QString& guardada, const QDateTime& inicio);

    // True when the password is too old and must be changed whatever is typed.
    bool Vencida() const { return vencida_; }
    // " (" expiry date ")" under strict security, else "".
    QString NotaVencimiento() const;
    int Fallos() const;

    enum class Resultado {
        Acepta,        // the user is accepted (the dialog closes; its Pass stays as it was)
        Sigue,         // the dialog stays open
        CambioForzado, // right password, but it must be changed first: tick the change box
        Cancela        // locked out or the choice is refused (Pass becomes "CANCELAR")
    };
    // The accept button. `cambiar`: the change box is ticked, with the new password and its
    // repetition. Every message is shown through ctx.ui.
    Resultado Acepta(const QString& tecleada, bool cambiar, const QString& nueva, const QString& repetida);

private:
    void AnotaFallo();
    void BorraFallos();
    Resultado Bloquea(const QString& mensaje);
    void Reporta(const std::exception& e);
    KstrContexto& ctx_;
    QString clave_, guardada_;
    QDateTime inicio_;
    bool vencida_ = false;
    int fallosLocales_ = 0;
};

}  // namespace kstr
