// The password dialog and its rules on a real catalog: failure counts under normal and strict
// security, the lock-out with its mails, forced changes (initial password, expiry), the
// rules of a new password, passwords left as plain text by older versions, and the dialog
// driven offscreen.
#include "core/db/ClaveUsuario.h"
#include "core/base/EnviaCorreo.h"
#include "mainwin/Contra.h"
#include "mainwin/ContraProc.h"
#include "ApoyoUsuarios.h"

#include <QTest>
#include <QStyle>
#include <gtest/gtest.h>

using namespace kstr;
using R = ControlClave::Resultado;

namespace {
// Rights string with every flag on; its holder counts as an administrator when the lock-out mails
// are sent.
const QString kPoderAdmin = "11111111111111";

// Each test gets a fresh catalog in which ANA has the hash of buena-1 and no administrator's
// rights. Outcomes are read back from the USU table, not only from what ControlClave answers.
struct ReglasClave : ::testing::Test {
    test::ContextoCatalogo c;
    // A reference into c, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    KstrContexto& ctx = c.ctx;
    // Password date handed to ControlClave. The catalog's clock stands at 15/04/2024 08:00, about
    // six weeks later, so under strict security this password has not yet reached its three
    // months.
    const QDateTime inicio{QDate(2024, 3, 1), QTime(0, 0)};

    void SetUp() override {
        c.Usuario("ANA", kPoderNuevo, HashClave("buena-1"), "ana@planta");
    }
    // "0" is a user who may enter and "1" one blocked by the lock-out.
    QString Estado(const QString& u) { return c.Valor("SELECT USUSSTAT FROM USU WHERE USUCLAVE = ?", {u}).toString(); }
    QString Guardada(const QString& u) { return c.Valor("SELECT USUCONTR FROM USU WHERE USUCLAVE = ?", {u}).toString(); }
    // Nothing any window, log or mail got holds one of the passwords.
    void NingunaClaveA_LaVista(const QStringList& claves) {
        // The search is for substrings, so a password inside a longer message fails too. Of a
        // mail, Param1 is searched because it carries the message text.
        for (const auto& m : c.ui.Mostrados)
            for (const QString& k : claves) EXPECT_FALSE(m.texto.contains(k)) << m.texto.toStdString();
        for (const auto& m : ctx.Correo.NoEnviados())
            for (const QString& k : claves) EXPECT_FALSE(m.Param1.contains(k));
    }
};
}  // namespace

// At level 1 the count belongs to one ControlClave object: five failures block nobody, and a
// second object for the same user starts again at 1.
TEST_F(ReglasClave, NormalSecurityOnlyCountsWithinOneShowing) {
    ctx.Inst.NivelSeguridad = 1;
    {
        ControlClave k(ctx, "ANA", Guardada("ANA"), inicio);
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(k.Acepta("mala", false, "", ""), R::Sigue);
        EXPECT_EQ(c.ui.Textos().back(), "[0.16] ANA\r\n[8.1] 5");
        EXPECT_EQ(c.ui.Mostrados.back().segundos, 3);
        EXPECT_EQ(c.ui.Mostrados.back().estilo, mb::Exclamation);
    }
    ControlClave otra(ctx, "ANA", Guardada("ANA"), inicio);
    EXPECT_EQ(otra.Acepta("mala", false, "", ""), R::Sigue);
    EXPECT_EQ(c.ui.Textos().back(), "[0.16] ANA\r\n[8.1] 1");
    EXPECT_EQ(Estado("ANA"), "0");
    // Blanks around the typed password are dropped before it is compared.
    EXPECT_EQ(otra.Acepta(" buena-1 ", false, "", ""), R::Acepta);
    NingunaClaveA_LaVista({"buena-1"});
}

// At level 2 the count outlives the object. Two failures in the first showing leave the second one
// starting at 2, so its first failure is the third and blocks ANA.
TEST_F(ReglasClave, StrictThirdFailureAcrossShowingsBlocksAndMailsTwoAdministrators) {
    ctx.Inst.NivelSeguridad = 2;
    // Mails go to the first two administrators who have an address. A0 sorts first but has none,
    // and must not use up one of the two places; A3 qualifies but comes third; N1 has an address
    // but lacks the rights.
    c.Usuario("A1", kPoderAdmin, HashClave("x"), "a1@planta");
    c.Usuario("A2", kPoderNuevo, HashClave("x"), "a2@planta", "ADMIN");   // administrator through his profile
    c.Usuario("A3", kPoderAdmin, HashClave("x"), "a3@planta");
    c.Usuario("A0", kPoderAdmin, HashClave("x"), "");                      // no address
    c.Usuario("N1", kPoderNuevo, HashClave("x"), "n1@planta");
    {
        ControlClave k(ctx, "ANA", Guardada("ANA"), inicio);
        EXPECT_EQ(k.Acepta("mala-1", false, "", ""), R::Sigue);
        EXPECT_EQ(k.Acepta("mala-2", false, "", ""), R::Sigue);
    }  // cancelled and shown again: no new tries
    ControlClave k(ctx, "ANA", Guardada("ANA"), inicio);
    // Read before anything is typed, so the two earlier failures must already be known to the new
    // object.
    EXPECT_EQ(k.Fallos(), 2);
    EXPECT_EQ(k.Acepta("mala-3", false, "", ""), R::Cancela);
    EXPECT_EQ(Estado("ANA"), "1");
    // Built from the clock, the user, the count and the line [8.8] that tells of the block. The
    // window and both mails must carry exactly this text.
    const QString m = "15/04/2024 08:00:00\r\n[0.16] ANA\r\n[8.1] 3\r\n[8.8]";
    EXPECT_EQ(c.ui.Textos().back(), m);
    // The lock-out message stays for four seconds, one more than the warning of a simple failure.
    EXPECT_EQ(c.ui.Mostrados.back().segundos, 4);
    const auto& correos = ctx.Correo.NoEnviados();
    ASSERT_EQ(correos.size(), 2u);
    EXPECT_EQ(correos[0].Para, "a1@planta");
    EXPECT_EQ(correos[1].Para, "a2@planta");
    for (const auto& x : correos) {
        EXPECT_EQ(x.Content, "<Content2>");
        EXPECT_EQ(x.Param1, m);
    }
    NingunaClaveA_LaVista({"mala-1", "mala-2", "mala-3", "buena-1"});
}

// The third failure refuses an administrator like anyone else, but his row stays at "0" and the
// message leaves out [8.8]. Blocking him could leave nobody able to unblock users.
TEST_F(ReglasClave, StrictAdministratorIsNeverBlockedButRefused) {
    ctx.Inst.NivelSeguridad = 2;
    // This makes ADMIN the one administrator with an address, hence the single mail expected
    // below.
    c.Sql("UPDATE USU SET USUEMAIL = 'admin@planta' WHERE USUCLAVE = 'ADMIN'");
    ControlClave k(ctx, "ADMIN", Guardada("ADMIN"), inicio);
    EXPECT_EQ(k.Acepta("a", false, "", ""), R::Sigue);
    EXPECT_EQ(k.Acepta("b", false, "", ""), R::Sigue);
    EXPECT_EQ(k.Acepta("c", false, "", ""), R::Cancela);
    EXPECT_EQ(Estado("ADMIN"), "0");
    EXPECT_FALSE(c.ui.Textos().back().contains("[8.8]"));
    ASSERT_EQ(ctx.Correo.NoEnviados().size(), 1u);
    // After the lock-out the count starts again.
    EXPECT_EQ(k.Fallos(), 0);
}

// Two failures, then the right password. Had the count stayed at 2, the next wrong try would be
// the third and would block ANA instead of answering Sigue.
TEST_F(ReglasClave, RightPasswordClearsTheCount) {
    ctx.Inst.NivelSeguridad = 2;
    ControlClave k(ctx, "ANA", Guardada("ANA"), inicio);
    k.Acepta("mala", false, "", "");
    k.Acepta("mala", false, "", "");
    EXPECT_EQ(k.Acepta("buena-1", false, "", ""), R::Acepta);
    ControlClave otra(ctx, "ANA", Guardada("ANA"), inicio);
    EXPECT_EQ(otra.Fallos(), 0);
    EXPECT_EQ(otra.Acepta("mala", false, "", ""), R::Sigue);
    EXPECT_EQ(Estado("ANA"), "0");
}

TEST_F(ReglasClave, LockOutGoesOnWhenTheDatabaseFails) {
    ctx.Inst.NivelSeguridad = 2;
    ControlClave k(ctx, "ANA", Guardada("ANA"), inicio);
    k.Acepta("mala", false, "", "");
    k.Acepta("mala", false, "", "");
    // Closed only after two failures have been counted, so the third one meets the dead connection
    // while it tries to write the block.
    ctx.CnxConf.Close();
    // The error is shown, yet the answer is still Cancela: a failing database gives no further
    // tries.
    EXPECT_EQ(k.Acepta("mala", false, "", ""), R::Cancela);
    EXPECT_TRUE(c.ui.Mostro("Contra. bAceptar_Click.\n\n"));
    ctx.CnxConf.Open(ctx.Cnx.StrCnxConf);
    // The block could not be written, so the row still lets ANA in once the catalog is open again.
    EXPECT_EQ(Estado("ANA"), "0");
}

// The initial password is recognised as right, but the answer is CambioForzado until a new one has
// passed the rules and been stored.
TEST_F(ReglasClave, InitialPasswordMustBeChangedByTheRules) {
    // The installation keeps the initial password as its hash, and new users get that hash.
    ctx.Inst.ClaveInicial = HashClaveInicial("inicial-1");
    c.Usuario("NUEVO", kPoderNuevo, ctx.Inst.ClaveInicial);
    ControlClave k(ctx, "NUEVO", Guardada("NUEVO"), inicio);
    EXPECT_EQ(k.Acepta("inicial-1", false, "", ""), R::CambioForzado);
    EXPECT_EQ(c.ui.Textos().back(), "[8.9]");

    // Each row breaks one rule and names its warning: [8.5] too short, [8.6] equal to the current
    // password, [8.7] the repetition differs. In the second row the blanks go first, leaving the
    // four characters of ab12.
    struct Caso {
        const char *nueva, *repetida;
        const char* aviso;
    } casos[] = {
        {"abc12", "abc12", "[8.5]"},          // five characters
        {"     ab12  ", "ab12", "[8.5]"},     // blanks do not count
        {"inicial-1", "inicial-1", "[8.6]"},  // the same as the current one
        {"nueva-22", "nueva-2", "[8.7]"},
    };
    // One object serves all the attempts. A refused change answers Sigue and leaves the stored
    // hash alone, as the check after the loop confirms.
    for (const Caso& x : casos) {
        EXPECT_EQ(k.Acepta("inicial-1", true, x.nueva, x.repetida), R::Sigue) << x.nueva;
        EXPECT_EQ(c.ui.Textos().back(), x.aviso) << x.nueva;
        EXPECT_EQ(c.ui.Mostrados.back().segundos, 2);
    }
    EXPECT_EQ(Guardada("NUEVO"), ctx.Inst.ClaveInicial);

    // The blanks stand on different sides, so the two entries agree only because both are trimmed
    // before they are compared and hashed.
    EXPECT_EQ(k.Acepta("inicial-1", true, " nueva-22", "nueva-22 "), R::Acepta);
    const QString g = Guardada("NUEVO");
    EXPECT_TRUE(EsHashClave(g));
    EXPECT_TRUE(VerificaClave(g, "nueva-22"));
    EXPECT_FALSE(g.contains("nueva-22"));
    // USUBEGIN takes the day of the change without its time: the clock's 08:00 becomes 00:00. The
    // three months to the next expiry count from this date.
    EXPECT_EQ(c.Valor("SELECT USUBEGIN FROM USU WHERE USUCLAVE = 'NUEVO'").toDateTime(),
              QDateTime(QDate(2024, 4, 15), QTime(0, 0)));
    NingunaClaveA_LaVista({"inicial-1", "nueva-22", "abc12"});
}

// Here the setting is plain text and the row holds a hash, so the two strings can never be equal;
// the typed password has to be held against the setting. ANA shows that a user with a password of
// her own is not forced to change it.
TEST_F(ReglasClave, InitialPasswordKeptAsPlainSettingIsRecognisedToo) {
    ctx.Inst.ClaveInicial = "inicial-1";
    c.Usuario("NUEVO", kPoderNuevo, HashClave("inicial-1"));
    ControlClave k(ctx, "NUEVO", Guardada("NUEVO"), inicio);
    EXPECT_EQ(k.Acepta("inicial-1", false, "", ""), R::CambioForzado);
    ControlClave ana(ctx, "ANA", Guardada("ANA"), inicio);
    EXPECT_EQ(ana.Acepta("buena-1", false, "", ""), R::Acepta);
}

// A password dated 15/01/2024 expires when 15/04/2024 begins: 23:59 on the 14th is still in time,
// 08:00 on the 15th is not. At level 1 even fifteen months do not matter.
TEST_F(ReglasClave, StrictPasswordExpiresThreeMonthsAfterItsDate) {
    const QDateTime enero(QDate(2024, 1, 15), QTime(0, 0));
    struct Caso {
        int nivel;
        QDateTime ahora;
        bool vencida;
    } casos[] = {
        {2, QDateTime(QDate(2024, 4, 15), QTime(8, 0)), true},
        {2, QDateTime(QDate(2024, 6, 1), QTime(0, 0)), true},
        {2, QDateTime(QDate(2024, 4, 14), QTime(23, 59)), false},
        {1, QDateTime(QDate(2025, 4, 15), QTime(8, 0)), false},
    };
    for (const Caso& x : casos) {
        ctx.Inst.NivelSeguridad = x.nivel;
        c.reloj.ahora = x.ahora;
        ControlClave k(ctx, "ANA", Guardada("ANA"), enero);
        EXPECT_EQ(k.Vencida(), x.vencida) << x.ahora.toString().toStdString();
        // Expiry does not turn the right password into a wrong one; it asks for a change instead
        // of accepting.
        EXPECT_EQ(k.Acepta("buena-1", false, "", ""), x.vencida ? R::CambioForzado : R::Acepta);
    }
    ctx.Inst.NivelSeguridad = 2;
    // The note gives the first day on which the password counts as expired, and is empty where
    // passwords do not expire.
    EXPECT_EQ(ControlClave(ctx, "ANA", "", enero).NotaVencimiento(), " (15/04/2024)");
    ctx.Inst.NivelSeguridad = 1;
    EXPECT_EQ(ControlClave(ctx, "ANA", "", enero).NotaVencimiento(), "");
}

// A plain stored password is still accepted, and the first right entry replaces it with its hash.
// The wrong try comes first to show that a failure leaves the row as it was.
TEST_F(ReglasClave, PlainPasswordOfAnOlderVersionIsReplacedByItsHash) {
    c.Usuario("VIEJO", kPoderNuevo, "vieja-1");
    ControlClave k(ctx, "VIEJO", "vieja-1", inicio);
    EXPECT_EQ(k.Acepta("vieja-2", false, "", ""), R::Sigue);
    EXPECT_EQ(Guardada("VIEJO"), "vieja-1");
    EXPECT_EQ(k.Acepta("vieja-1", false, "", ""), R::Acepta);
    const QString g = Guardada("VIEJO");
    EXPECT_TRUE(EsHashClave(g));
    EXPECT_TRUE(VerificaClave(g, "vieja-1"));
}

// ControlClave checks against the stored password it was given when built, so buena-1 still
// matches after the row is gone. Only the update finds the user missing, and the change must not
// be reported as accepted.
TEST_F(ReglasClave, ChangeForAUserDeletedMeanwhileSaysNotFound) {
    ControlClave k(ctx, "ANA", Guardada("ANA"), inicio);
    c.Sql("DELETE FROM USU WHERE USUCLAVE = 'ANA'");
    EXPECT_EQ(k.Acepta("buena-1", true, "otra-clave", "otra-clave"), R::Sigue);
    EXPECT_EQ(c.ui.Textos().back(), "Select * from USU where USUCLAVE='ANA'\nNot Found");
}

TEST(ClaveCorrecta, StoredForms) {
    CosteHashReducido(true);
    const QString h = HashClave("uno-dos");
    EXPECT_TRUE(ClaveCorrecta(h, "uno-dos"));
    EXPECT_FALSE(ClaveCorrecta(h, "uno-do"));
    // An empty stored password matches an empty entry and nothing else, while a plain one is
    // trimmed and compared whole, so neither an empty entry nor a beginning such as "plan" will
    // do.
    EXPECT_TRUE(ClaveCorrecta("", ""));
    EXPECT_FALSE(ClaveCorrecta("", "x"));
    EXPECT_FALSE(ClaveCorrecta("plana", ""));
    EXPECT_TRUE(ClaveCorrecta(" plana ", "plana"));
    EXPECT_FALSE(ClaveCorrecta("plana", "plan"));
    // Blanks are dropped before the cut to ten characters. Cutting first would leave only
    // "abcdefgh".
    EXPECT_EQ(ClaveTecleada("  abcdefghijklmnop"), "abcdefghij");
}

// ---- the dialog, offscreen ----

namespace {
struct DialogoContra : ReglasClave {
    // Clave, Pass and Begin are filled in before show(), as the captions and the expiry depend on
    // them. The level in ctx.Inst must also be set before this call. show() returns at once,
    // unlike exec(), so the test can work the widgets itself.
    std::unique_ptr<Contra> Abre(const QString& clave, const QDateTime& begin) {
        auto d = std::make_unique<Contra>(ctx);
        d->Clave = clave;
        d->Pass = Guardada(clave);
        d->Begin = begin;
        d->show();
        (void)QTest::qWaitForWindowExposed(d.get());
        return d;
    }
};
}  // namespace

TEST_F(DialogoContra, CaptionsAndTheChangeBoxFollowTheTypedText) {
    ctx.Inst.NivelSeguridad = 2;
    auto d = Abre("ANA", QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(d->findChild<QLabel*>("Label1_0")->text(), "[8.0]");
    // Three months after 1/03/2024, the Begin given above; the day is written without a leading
    // zero.
    EXPECT_EQ(d->findChild<QCheckBox*>("chkCambiar")->text(), "[8.2] (1/06/2024)");
    EXPECT_EQ(d->findChild<QPushButton*>("bAceptar")->text(), "[2.0]");
    EXPECT_EQ(d->txtContra->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d->txtContra->maxLength(), 12);
    EXPECT_FALSE(d->chkCambiar->isEnabled());
    EXPECT_FALSE(d->txtNew->isVisible());
    // The text is not ANA's password: the box opens for whatever is typed, so it gives no hint of
    // whether the entry is right.
    QTest::keyClicks(d->txtContra, "cualquiera");
    EXPECT_TRUE(d->chkCambiar->isEnabled());
    d->chkCambiar->setChecked(true);
    EXPECT_TRUE(d->txtNew->isVisible() && d->txtRepeat->isVisible());
    EXPECT_TRUE(d->Label1[1]->isEnabled());
    // Emptying the password must also untick the box and hide the new fields, or a change could be
    // left pending with no current password.
    d->txtContra->clear();
    EXPECT_FALSE(d->chkCambiar->isEnabled() || d->chkCambiar->isChecked());
    EXPECT_FALSE(d->txtNew->isVisible());
    EXPECT_TRUE(c.ui.Mostrados.empty());   // typing checks nothing
}

TEST_F(DialogoContra, InitialPasswordIsChangedBeforeTheUserIsAccepted) {
    ctx.Inst.ClaveInicial = HashClaveInicial("inicial-1");
    c.Usuario("NUEVO", kPoderNuevo, ctx.Inst.ClaveInicial);
    auto d = Abre("NUEVO", inicio);
    // Kept to show that an accepted change leaves Pass as the caller set it; the new hash goes to
    // the table only.
    const QString pass = d->Pass;
    QTest::keyClicks(d->txtContra, "inicial-1");
    d->bAceptar->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->chkCambiar->isChecked());
    d->chkCambiar->setChecked(false);
    EXPECT_TRUE(d->chkCambiar->isChecked());   // cannot be cleared
    EXPECT_TRUE(d->txtNew->isVisible());
    QTest::keyClicks(d->txtNew, "nueva-33");
    QTest::keyClicks(d->txtRepeat, "nueva-34");
    d->bAceptar->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(c.ui.Textos().back(), "[8.7]");
    // Only the repetition is typed again: after [8.7] the current and the new password are still
    // in their fields.
    d->txtRepeat->clear();
    QTest::keyClicks(d->txtRepeat, "nueva-33");
    d->bAceptar->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(d->Aceptado());
    EXPECT_EQ(d->Pass, pass);
    EXPECT_TRUE(VerificaClave(Guardada("NUEVO"), "nueva-33"));
}

// Expiry follows from Begin and the clock, so one letter is enough to tick the box, before any
// password has been checked. Unticking it is undone at once.
TEST_F(DialogoContra, ExpiredPasswordTicksTheBoxAsSoonAsOneIsTyped) {
    ctx.Inst.NivelSeguridad = 2;
    auto d = Abre("ANA", QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    QTest::keyClicks(d->txtContra, "b");
    EXPECT_TRUE(d->chkCambiar->isChecked());
    d->chkCambiar->setChecked(false);
    EXPECT_TRUE(d->chkCambiar->isChecked());
}

// The right password is already typed, so this shows that cancelling ignores the field. Escape
// must give the same answer as the button.
TEST_F(DialogoContra, CancelAnswersCancelarAndTouchesNothing) {
    const QString antes = Guardada("ANA");
    auto d = Abre("ANA", inicio);
    QTest::keyClicks(d->txtContra, "buena-1");
    d->bCancelar->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->Pass, "CANCELAR");
    EXPECT_EQ(Guardada("ANA"), antes);
    EXPECT_EQ(Estado("ANA"), "0");
    auto e = Abre("ANA", inicio);
    QTest::keyClick(e.get(), Qt::Key_Escape);
    EXPECT_EQ(e->Pass, "CANCELAR");
}

TEST_F(DialogoContra, StrictLockOutClosesTheDialogRefused) {
    ctx.Inst.NivelSeguridad = 2;
    auto d = Abre("ANA", inicio);
    for (const char* mala : {"m1", "m2", "m3"}) {
        d->txtContra->clear();
        QTest::keyClicks(d->txtContra, mala);
        d->bAceptar->click();
    }
    EXPECT_FALSE(d->isVisible());
    // A lock-out leaves the same mark in Pass as a cancel; what tells them apart is the "1" in the
    // user's row.
    EXPECT_EQ(d->Pass, "CANCELAR");
    EXPECT_EQ(Estado("ANA"), "1");
}

TEST_F(DialogoContra, WrongPasswordIsClearedForTheNextTryAndTheBoxShowsTwelveMarks) {
    auto d = Abre("ANA", inicio);
    QTest::keyClicks(d->txtContra, "123456789012");
    // displayText() gives the masking characters as drawn, not the password, so their real width
    // in this font can be measured.
    const QString marcas = d->txtContra->displayText();
    ASSERT_EQ(marcas.size(), 12);
    const int marco = d->txtContra->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    EXPECT_GE(d->txtContra->width() - 2 * marco - 4, d->txtContra->fontMetrics().horizontalAdvance(marcas))
        << "every mark of a twelve-character password shows";
    d->bAceptar->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->txtContra->text().isEmpty());
    // The wrong entry filled all twelve places. If the field were not emptied, nothing of buena-1
    // would fit and the second try would fail as well.
    QTest::keyClicks(d->txtContra, "buena-1");
    d->bAceptar->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(d->Aceptado()) << "the second try is not appended to the first";
}
