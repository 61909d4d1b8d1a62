// The SMTP client against a real server on 127.0.0.1 (plain, STARTTLS with a login on a
// self-signed certificate, a refused login, a server gone), what the server holds read back
// by an independent parser, and the hand-off to the desktop's mail program.
#include "platform/mail/Correo.h"
#include "support/ServidorSmtp.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;
using namespace kstr::correo;

namespace {

// Three rounds of all 256 values and a 7-byte tail, 775 bytes in all. They include NUL, a lone
// line feed and a final lone carriage return, so a transfer that treats the attachment as text or
// mends its line ends is caught.
QByteArray TodosLosBytes() {
    QByteArray b;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i) b.append(char(i));
    return b + "\r\nfin\n\r";
}

// The file lives in a directory that is removed with this object, so the object must outlive the
// send. dir has to stay declared before ruta, because ruta is initialised from it.
struct Adjunto {
    QTemporaryDir dir;
    QString ruta;
    Adjunto(const QString& nombre, const QByteArray& datos) : ruta(dir.filePath(nombre)) {
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(datos);
    }
};

Mensaje MensajeDe(const QString& adjunto) {
    Mensaje m;
    m.De = "kstr@planta.test";
    m.Para = {"calidad@planta.test"};
    m.Asunto = "27/12/2026 10:00:00 Reporte de producción";
    m.Cuerpo = "Primera línea, con coma\r\nSegunda línea\r\n";
    m.Adjunto = adjunto;
    return m;
}

// Neither the password nor any login answer made of it.
void SinClave(const QString& texto, const QString& usuario, const QString& clave) {
    EXPECT_FALSE(texto.contains(clave)) << texto.toStdString();
    // AUTH PLAIN sends NUL, user, NUL, password in base64, and AUTH LOGIN the password alone in
    // base64; both forms are looked for. The explicit length 1 is needed, since a NUL given as a
    // plain C string would be an empty array.
    const QByteArray plain = QByteArray("\0", 1) + usuario.toUtf8() + QByteArray("\0", 1) + clave.toUtf8();
    EXPECT_FALSE(texto.contains(QString::fromLatin1(plain.toBase64())));
    EXPECT_FALSE(texto.contains(QString::fromLatin1(clave.toUtf8().toBase64())));
}

TEST(EnviaSmtp, PlainServerGetsSubjectBodyAndAttachmentByteForByte) {
    test::ServidorSmtp srv;
    ASSERT_TRUE(srv.Listo()) << srv.Error().toStdString();
    const QByteArray datos = TodosLosBytes();
    Adjunto a("Hoja P1_261227_100000.HTM", datos);
    Servidor s;
    s.Host = "127.0.0.1";
    s.Puerto = srv.Puerto();
    s.Tls = Seguridad::Ninguna;
    // Starts at -1 so that a progress callback that is never called cannot pass for a final 100.
    int ultimo = -1;
    const Resultado r = EnviaSmtp(s, MensajeDe(a.ruta), [&](int p, const QString&) { ultimo = p; });
    ASSERT_TRUE(r.Enviado) << r.Error.toStdString() << r.Avance.toStdString();
    EXPECT_EQ(r.Porcentaje, 100);
    EXPECT_EQ(ultimo, 100);
    // Avance holds the server's replies, marked with "<"; 250 is SMTP's code for a completed
    // command.
    EXPECT_TRUE(r.Avance.contains("< 250")) << r.Avance.toStdString();
    const auto m = srv.Mensajes();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].Asunto, "27/12/2026 10:00:00 Reporte de producción");
    EXPECT_EQ(m[0].Para, "calidad@planta.test");
    EXPECT_EQ(m[0].De, "kstr@planta.test");
    EXPECT_TRUE(m[0].Texto.contains("Primera línea, con coma")) << m[0].Texto.toStdString();
    EXPECT_TRUE(m[0].Texto.contains("Segunda línea"));
    ASSERT_EQ(m[0].Adjuntos, QStringList{"Hoja P1_261227_100000.HTM"});
    // The parser returns the decoded attachment, so this compares the file's own bytes and not
    // their encoding for the mail.
    EXPECT_EQ(m[0].Datos[0], datos);
}

TEST(EnviaSmtp, StartTlsWithLoginAndTheRefusedLogin) {
    test::ServidorSmtp srv(true, "planta", "s3cr3t-Clave");
    ASSERT_TRUE(srv.Listo()) << srv.Error().toStdString();
    Adjunto a("r.txt", "uno\r\ndos");
    Servidor s;
    s.Host = "127.0.0.1";
    s.Puerto = srv.Puerto();
    s.Usuario = "planta";
    // The certificate is self-signed, so it has to be given as its own authority for the TLS step
    // to succeed.
    s.ArchivoCA = srv.Certificado();
    struct Caso {
        const char* clave;
        Seguridad tls;
        bool enviado;
    } casos[] = {
        {"s3cr3t-Clave", Seguridad::StartTls, true},
        {"s3cr3t-Clave", Seguridad::StartTlsSiHay, true},   // offered, so taken
        {"mala-Clave", Seguridad::StartTls, false},
    };
    // The server keeps its messages from one case to the next, so the expected total runs 1, 2, 2:
    // the refused login adds none.
    int esperados = 0;
    for (const Caso& c : casos) {
        s.Clave = c.clave;
        s.Tls = c.tls;
        QString visto;
        const Resultado r = EnviaSmtp(s, MensajeDe(a.ruta), [&](int, const QString& t) { visto = t; });
        EXPECT_EQ(r.Enviado, c.enviado) << c.clave << r.Error.toStdString() << r.Avance.toStdString();
        EXPECT_TRUE(r.Avance.contains("STARTTLS")) << r.Avance.toStdString();
        EXPECT_TRUE(r.Avance.contains("AUTH")) << r.Avance.toStdString();
        // The log, the error and the last progress text are searched for the password of this very
        // case, the refused one included.
        for (const QString& t : {r.Avance, r.Error, visto}) SinClave(t, "planta", c.clave);
        if (c.enviado) ++esperados;
        else {
            EXPECT_FALSE(r.Error.isEmpty());
            EXPECT_LT(r.Porcentaje, 100);
        }
        EXPECT_EQ(srv.Mensajes().size(), esperados);
    }
    // Without the certificate trusted, the self-signed server is refused.
    s.Clave = "s3cr3t-Clave";
    // With the right password back in place and StartTls left over from the last case, the missing
    // certificate is the only reason to fail.
    s.ArchivoCA.clear();
    EXPECT_FALSE(EnviaSmtp(s, MensajeDe(a.ruta)).Enviado);
    EXPECT_EQ(srv.Mensajes().size(), esperados);
}

TEST(EnviaSmtp, ServerGoneAndBadMessagesAreFailuresNotSuccesses) {
    int puerto = 0;
    {
        test::ServidorSmtp srv;
        ASSERT_TRUE(srv.Listo());
        // The server is destroyed at the end of this block, which leaves a port number with
        // nothing listening on it.
        puerto = srv.Puerto();
    }
    Adjunto a("r.txt", "x");
    Servidor s;
    s.Host = "127.0.0.1";
    s.Puerto = puerto;
    s.EsperaSeg = 5;
    Resultado r = EnviaSmtp(s, MensajeDe(a.ruta));
    EXPECT_FALSE(r.Enviado);
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_LT(r.Porcentaje, 100);

    Mensaje sinPara = MensajeDe(a.ruta);
    sinPara.Para = {" "};
    EXPECT_FALSE(EnviaSmtp(s, sinPara).Enviado);
    EXPECT_FALSE(EnviaSmtp(s, MensajeDe(a.ruta + ".no")).Enviado);
    s.Host.clear();
    EXPECT_FALSE(EnviaSmtp(s, MensajeDe(a.ruta)).Enviado);
}

TEST(Correo, SecurityTextsAndSubjectEncoding) {
    const std::pair<const char*, Seguridad> casos[] = {
        {"no", Seguridad::Ninguna}, {" STARTTLS ", Seguridad::StartTls}, {"ssl", Seguridad::Ssl},
        {"", Seguridad::StartTlsSiHay}, {"tls", Seguridad::StartTlsSiHay}};
    // Blanks and letter case are ignored. An empty text and the unlisted "tls" both fall to
    // StartTlsSiHay, not to an unencrypted connection by choice.
    for (auto [t, s] : casos) EXPECT_EQ(SeguridadDe(t), s) << t;
    EXPECT_EQ(AsuntoMime("Plain subject"), "Plain subject");
    // The encoded form is "=?UTF-8?B?", ten characters, then the base64 text, then "?="; mid and
    // chopped cut away both ends.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(AsuntoMime("Año").mid(10).chopped(2))), "Año");
}

TEST(EntregaEscritorio, TheDesktopProgramGetsSubjectBodyAttachmentAndAddresses) {
    QTemporaryDir dir;
    const QString registro = dir.filePath("args.txt");
    const QString prog = dir.filePath("correo-escritorio");
    {
        QFile f(prog);
        f.open(QIODevice::WriteOnly);
        // The script appends each argument followed by a line with "--". The body has line breaks
        // of its own, so one argument per line could not be told apart again.
        f.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\" >> '%1'; done\n").arg(registro).toUtf8());
    }
    // The file is closed by now; Linux refuses to run a program that is still open for writing.
    QFile::setPermissions(prog, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Mensaje m = MensajeDe("/tmp/r.htm");
    m.Para = {"a@x.test", " b@x.test "};
    QString error;
    // The record is read right after this call, so it has to return only when the program has
    // finished.
    ASSERT_TRUE(EntregaEscritorio(m, &error, prog)) << error.toStdString();
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The body ends in a line break, which survives: only the line feed added by the script
    // belongs to the separator.
    const QStringList args = QString::fromUtf8(f.readAll()).split("\n--\n", Qt::SkipEmptyParts);
    EXPECT_EQ(args, (QStringList{"--utf8", "--subject", m.Asunto, "--body", m.Cuerpo, "--attach", "/tmp/r.htm", "a@x.test",
                                 "b@x.test"}));
    // A program that cannot be started is a failure with a text for the user, not a silent
    // success.
    EXPECT_FALSE(EntregaEscritorio(m, &error, dir.filePath("no-existe")));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
