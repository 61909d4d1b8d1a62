// The mail settings file read item by item (one table of texts), and the mail window sending
// through a real SMTP server on 127.0.0.1 and through a recording desktop mail program.
#include "mainwin/Contexto.h"
#include "platform/ado/Connection.h"
#include "reports/Mail.h"
#include "reports/MailProc.h"
#include "support/CatalogoPrueba.h"
#include "support/ServidorSmtp.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

// Replaces the whole content on each call, so a test can write the same path again to change the
// settings between two windows.
void Escribe(const QString& ruta, const QByteArray& t) {
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(t);
}

// Each row is a complete settings file, the block asked for and the three values expected back.
// The same path is rewritten for every row, so nothing from one row reaches the next.
TEST(LeePlantillaMail, TemplateTextsGiveSubjectBodyAndMethod) {
    QTemporaryDir d;
    const QString ruta = d.filePath("KTMail.xml");
    struct Caso {
        const char* nombre;
        const char* texto;
        // The block is named by its opening tag, angle brackets included. The same reader serves
        // both blocks.
        const char* content;
        // Rows whose block has no subject expect "Kestrion", so a missing subject is not an empty
        // one.
        const char* asunto;
        // Every body item expected here ends in CRLF, the last one too: "a" comes back as "a\r\n".
        const char* cuerpo;
        const char* metodo;
    } casos[] = {
        {"the attachment's name replaces the first %1 only",
         "<Content1>\n<Subject>Rep</Subject>\n<Body>Archivo %1 y %1</Body>\n</Content1>\n<Method>SMTP</Method>\n",
         "<Content1>", "Rep", "Archivo Hoja_1.HTM y %1\r\n", "SMTP"},
        {"no subject keeps the window's own", "<Content1>\n<Body>a</Body>\n</Content1>\n<Method>Outlook</Method>\n",
         "<Content1>", "Kestrion", "a\r\n", "Outlook"},
        {"an unquoted comma cuts the body line, a quoted one does not",
         "<Content1>\n<Body>uno, dos</Body>\n\"<Body>tres, cuatro</Body>\"\n</Content1>\n", "<Content1>", "Kestrion",
         "uno\r\ntres, cuatro\r\n", ""},
        {"a method before the block is not chosen",
         "<Method>Outlook</Method>\n<Content1>\n<Subject>S</Subject>\n</Content1>\n", "<Content1>", "S", "", ""},
        {"the last known method after the block counts, unknown ones do not",
         "<Content1>\n</Content1>\n<Method>Lotus Notes</Method>\n<Method>Pigeon</Method>\n", "<Content1>", "Kestrion", "",
         "Lotus Notes"},
        {"the other block and a later subject",
         "<Content1>\n<Subject>No</Subject>\n</Content1>\n<Content2>\n<Subject>A</Subject>\n<Subject>B</Subject>\n"
         "<Body>Usuario %1</Body>\n</Content2>\n<Method>SMTP</Method>\n",
         "<Content2>", "B", "Usuario PEREZ bloqueado\r\n", "SMTP"},
        {"a value without closing tag runs to the end of the item; untagged items are ignored",
         "<Content1>\nsuelto\n<Subject>Abierto\n</Content1>\n", "<Content1>", "Abierto", "", ""},
        {"UTF-8 text", "<Content1>\n<Subject>Producción</Subject>\n</Content1>\n", "<Content1>", "Producción", "", ""},
    };
    for (const Caso& c : casos) {
        Escribe(ruta, c.texto);
        // Path and user text are both passed for every row, and the block decides which one fills
        // %1. In Content1 it is the file name without its folder, "Hoja_1.HTM". In Content2 it is
        // the text, so "Usuario %1" becomes "Usuario PEREZ bloqueado".
        const PlantillaMail p = LeePlantillaMail(ruta, c.content, "/plant/data/Hoja_1.HTM", "PEREZ bloqueado");
        // Existe tells that the file was there, not that it held anything useful: rows with an
        // empty body and no method expect true as well.
        EXPECT_TRUE(p.Existe) << c.nombre;
        EXPECT_EQ(p.Asunto, QString::fromUtf8(c.asunto)) << c.nombre;
        EXPECT_EQ(p.Cuerpo, c.cuerpo) << c.nombre;
        EXPECT_EQ(p.Metodo, c.metodo) << c.nombre;
    }
    EXPECT_FALSE(LeePlantillaMail(d.filePath("none.xml"), "<Content1>", "", "").Existe);
}

// Unlike the template texts, the server settings do not depend on the block: the host stands
// before Content1 and the port after it, and both are read.
TEST(LeeAjustesSmtp, SettingsFromAnywhereAndTheOwnerOnlyCopy) {
    QTemporaryDir d;
    const QString ruta = d.filePath("KTMail.xml");
    Escribe(ruta, "<SmtpHost>mail.planta</SmtpHost>\n<Content1>\n</Content1>\n<SmtpPort>2525</SmtpPort>\n"
                  "<SmtpUserName>u</SmtpUserName>\n<SmtpPassword>p,q</SmtpPassword>\n<From>k@p</From>\n"
                  "<SmtpTls>ssl</SmtpTls>\n<Method>Outlook</Method>\n<Method>SMTP</Method>\n");
    // Group and others are given read access first, so that the check after ProtegeKTMail shows a
    // change and not just what the process umask had left.
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const AjustesSmtp a = LeeAjustesSmtp(ruta);
    EXPECT_EQ(a.Servidor.Host, "mail.planta");
    EXPECT_EQ(a.Servidor.Puerto, 2525);
    EXPECT_EQ(a.Servidor.Usuario, "u");
    EXPECT_EQ(a.Servidor.Clave, "p");   // an unquoted comma ends the item
    EXPECT_EQ(a.De, "k@p");
    EXPECT_EQ(a.Servidor.Tls, correo::Seguridad::Ssl);
    // Both methods stand in the file, but only the one that is not SMTP is collected here.
    EXPECT_EQ(a.MetodosAjenos, QStringList{"Outlook"});
    ProtegeKTMail(ruta);
    // The mask keeps the four read and write bits of group and others; zero means that none of
    // them is left.
    EXPECT_EQ(QFile::permissions(ruta) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    // The shipped default names no password.
    const AjustesSmtp def = LeeAjustesSmtp(QString(KSTR_SOURCE_DIR) + "/data/plant/ZUL/KTMail.xml");
    EXPECT_TRUE(def.Servidor.Clave.isEmpty());
    EXPECT_EQ(LeePlantillaMail(QString(KSTR_SOURCE_DIR) + "/data/plant/ZUL/KTMail.xml", "<Content1>", "a/R.HTM", "").Metodo,
              "SMTP");
}

// The window on a plant folder of its own, with a catalog whose users have mail addresses.
class VentanaMail : public ::testing::Test {
protected:
    VentanaMail() : ctx(ui) {
        ctx.Lang.Dimensiona(1, 100, 92);
        // Every text is its own address, table then item: table 66, item 7 reads "[66.7]". An
        // expected message therefore tells exactly which catalog entry was shown. Both loops
        // include their upper bound, matching the sizes given to Dimensiona.
        for (int t = 0; t <= 92; ++t)
            for (int i = 0; i <= 100; ++i) ctx.Lang.Pon(1, i, t, QString("[%1.%2]").arg(t).arg(i));
        // Plantilla and the expected messages append the file name straight to this value, with no
        // separator between them.
        ctx.Dir.DirParam = cat.Planta().Zul();
        ctx.CnxConf.Open(cat.Cnx().StrCnxConf);
        // There is no WHERE, so all users share one address. The interactive test relies on this
        // when it expects a single entry in the recipient list.
        ctx.CnxConf.Execute("UPDATE USU SET USUEMAIL = 'zeta@planta.test'");
        adjunto = cat.Planta().Ruta("Hoja de datos_261227_100000.HTM");
        // The ñ, the ampersand and the CRLF would show up any re-encoding or line end conversion
        // when the received attachment is compared byte by byte.
        Escribe(adjunto, "<html><body>ñ & <b>1</b></body></html>\r\n");
    }
    // Method and port go in through @M and @P with replace, because QString::arg would take the %1
    // that must stay in the file for the mail window to fill. The second body line is quoted,
    // since its comma would otherwise cut it.
    void Plantilla(const QString& metodo, int puerto = 25) {
        Escribe(ctx.Dir.DirParam + "KTMail.xml",
                QString("<Content1>\n<Subject>Reporte</Subject>\n<Body>Va %1</Body>\n\"<Body>Saludos, planta</Body>\"\n"
                        "</Content1>\n<Content2>\n<Subject>Bloqueo</Subject>\n<Body>%1</Body>\n</Content2>\n"
                        "<Method>@M</Method>\n<SmtpHost>127.0.0.1</SmtpHost>\n<SmtpPort>@P</SmtpPort>\n"
                        "<SmtpTls>no</SmtpTls>\n<From>kstr@planta.test</From>\n")
                    .replace("@M", metodo)
                    .replace("@P", QString::number(puerto))
                    .toUtf8());
    }
    // Members are built in this order, and ctx takes ui in its constructor, so ui has to stay
    // declared before ctx.
    test::CatalogoPrueba cat;
    InteraccionGuion ui;
    KstrContexto ctx;
    QString adjunto;
};

TEST_F(VentanaMail, AutoSendsBySmtpShowsNothingAndCloses) {
    test::ServidorSmtp srv;
    ASSERT_TRUE(srv.Listo());
    // The port is known only once the server is running, so the settings are written after it
    // starts.
    Plantilla("SMTP", srv.Puerto());
    Mail m(ctx, nullptr);
    m.Modo = "AUTO";
    m.Para = "calidad@planta.test";
    m.Content = "<Content1>";
    m.Adjunto = adjunto;
    // In AUTO mode exec returns without anyone pressing a button. Mode, recipient, block and
    // attachment must be set before it, as nothing can be set while it runs.
    m.exec();
    EXPECT_TRUE(m.Enviado);
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(m.ComboPara->count(), 0);   // no list from the users table
    const auto r = srv.Mensajes();
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].Asunto.endsWith(" Reporte")) << r[0].Asunto.toStdString();
    // The SMTP subject is a time stamp followed by the template's subject. Cutting 8 characters,
    // the length of " Reporte", leaves the stamp alone to be parsed.
    EXPECT_TRUE(QDateTime::fromString(r[0].Asunto.chopped(8), "dd/MM/yyyy hh:mm:ss").isValid()) << r[0].Asunto.toStdString();
    EXPECT_TRUE(r[0].Texto.contains("Va Hoja de datos_261227_100000.HTM")) << r[0].Texto.toStdString();
    EXPECT_TRUE(r[0].Texto.contains("Saludos, planta"));
    ASSERT_EQ(r[0].Adjuntos, QStringList{"Hoja de datos_261227_100000.HTM"});
    QFile f(adjunto);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(r[0].Datos[0], f.readAll());
}

TEST_F(VentanaMail, AutoFailureIsReportedNotShownAndTheLockOutSenderIsRegistered) {
    // Declared outside the inner block because the port number has to outlive the server. When the
    // block ends the server is destroyed, and the settings then point at a port where it no longer
    // listens.
    int puerto = 0;
    {
        test::ServidorSmtp srv;
        puerto = srv.Puerto();
    }
    Plantilla("SMTP", puerto);
    Mail m(ctx, nullptr);
    m.Modo = "AUTO";
    m.Para = "calidad@planta.test";
    m.Content = "<Content1>";
    m.Adjunto = adjunto;
    m.exec();
    EXPECT_FALSE(m.Enviado);
    EXPECT_TRUE(ui.Mostrados.empty());

    // A second server, with the settings written again for its port, lets the next send succeed.
    test::ServidorSmtp srv;
    ASSERT_TRUE(srv.Listo());
    Plantilla("SMTP", srv.Puerto());
    // The sender has to be registered before Envia, which then delivers through it. An empty
    // NoEnviados shows that the message was not left waiting.
    RegistraMail(ctx);
    ctx.Correo.Envia({"admin@planta.test", "<Content2>", "El usuario PEREZ quedó bloqueado"});
    EXPECT_TRUE(ctx.Correo.NoEnviados().empty());
    EXPECT_TRUE(ui.Mostrados.empty());
    const auto r = srv.Mensajes();
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].Asunto.endsWith(" Bloqueo"));
    // The body of Content2 is just %1, so the text handed to Envia arrives as the message itself.
    EXPECT_TRUE(r[0].Texto.contains("El usuario PEREZ quedó bloqueado"));
    EXPECT_TRUE(r[0].Adjuntos.isEmpty());
}

TEST_F(VentanaMail, InteractiveChecksRecipientAndMethodAndShowsTheOutcome) {
    test::ServidorSmtp srv;
    ASSERT_TRUE(srv.Listo());
    Plantilla("SMTP", srv.Puerto());
    Mail m(ctx, nullptr);
    m.Content = "<Content1>";
    m.Adjunto = adjunto;
    // The window fills its fields from the settings file and from Content and Adjunto when shown,
    // so these are set first. Unlike exec, show returns at once and the test can press the button
    // itself.
    m.show();
    EXPECT_EQ(m.ComboPara->count(), 1);   // every user has the same address: listed once
    EXPECT_EQ(m.ComboPara->itemText(0), "zeta@planta.test");
    EXPECT_EQ(m.txtAsunto->text(), "Reporte");
    EXPECT_EQ(m.txtAdjunto->text(), adjunto);
    EXPECT_EQ(m.ComboMetodo->currentText(), "SMTP");
    m.ComboPara->setCurrentText("");
    // An empty recipient stops the sending before the server is contacted: item 7 is shown and no
    // message arrives.
    m.cmdEnviar_Click();
    EXPECT_EQ(ui.Textos(), QStringList{"[66.7]"});
    EXPECT_TRUE(srv.Mensajes().isEmpty());
    ui.Limpia();
    m.ComboPara->setCurrentText("calidad@planta.test");
    m.cmdEnviar_Click();
    EXPECT_EQ(ui.Textos(), QStringList{"[66.6]"});
    EXPECT_EQ(m.lblAvance->text(), "100%");
    EXPECT_FALSE(m.txtAvance->toPlainText().isEmpty());
    EXPECT_EQ(srv.Mensajes().size(), 1);
    // Without the settings file: the path and " Not Found", no method, and sending says item 8.
    QFile::remove(ctx.Dir.DirParam + "KTMail.xml");
    ui.Limpia();
    Mail sin(ctx, nullptr);
    sin.Content = "<Content1>";
    // With a recipient given, the first check passes and the sending gets as far as the missing
    // method, item 8.
    sin.Para = "calidad@planta.test";
    sin.show();
    EXPECT_EQ(ui.Textos(), QStringList{ctx.Dir.DirParam + "KTMail.xml Not Found"});
    sin.cmdEnviar_Click();
    // The list was not cleared after show, so it still starts with the "Not Found" text and only
    // the last entry belongs to the click.
    EXPECT_EQ(ui.Textos().last(), "[66.8]");
    EXPECT_EQ(srv.Mensajes().size(), 1);
}

TEST_F(VentanaMail, DesktopMethodsHandTheMessageToTheMailProgram) {
    QTemporaryDir bin;
    const QString registro = bin.filePath("args.txt");
    Escribe(bin.filePath("xdg-email"),
            QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\" >> '%1'; done\necho '#FIN' >> '%1'\n").arg(registro).toUtf8());
    QFile::setPermissions(bin.filePath("xdg-email"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front so that this program is found before an installed one, while the
    // rest of PATH stays usable. The variable belongs to the whole process, hence the saved copy.
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
    for (const char* metodo : {"Outlook", "Outlook Express", "Lotus Notes"}) {
        Plantilla(metodo);
        Mail m(ctx, nullptr);
        m.Content = "<Content1>";
        m.Adjunto = adjunto;
        m.Para = "a@p.test; b@p.test";
        m.show();
        ui.Limpia();
        m.cmdEnviar_Click();
        EXPECT_EQ(ui.Textos(), QStringList{"[66.6]"}) << metodo;
    }
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromUtf8(f.readAll()).split("#FIN\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 3);
    // The subject has no time stamp here, unlike the SMTP one. The attachment goes as a full path,
    // while the body carries only its file name.
    EXPECT_EQ(lineas[0], "--utf8|--subject|Reporte|--body|Va Hoja de datos_261227_100000.HTM\r\nSaludos, planta\r\n|--attach|" +
                             adjunto + "|a@p.test|b@p.test|");
    // Without the program: the warning of item 9, nothing claimed sent.
    qputenv("PATH", bin.filePath("vacia").toUtf8());
    // The settings still hold the last method of the loop, which is why the warning begins with
    // "Lotus Notes".
    Mail m(ctx, nullptr);
    m.Content = "<Content1>";
    m.Para = "a@p.test";
    m.show();
    ui.Limpia();
    m.cmdEnviar_Click();
    // PATH is restored before the checks, because a failing ASSERT leaves the test at once and
    // later tests would run with the broken value.
    qputenv("PATH", path);
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Lotus Notes\n[66.9] Reporte")) << ui.Textos()[0].toStdString();
    EXPECT_FALSE(m.Enviado);
}

}  // namespace
}  // namespace kstr
