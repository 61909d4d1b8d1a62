#pragma once
// The test SMTP server (Debian's aiosmtpd, tests/support/servidor_smtp.py) on 127.0.0.1 at a
// free port, keeping what it receives in a maildir, optionally with STARTTLS on a self-signed
// certificate made here by openssl and a login; and the messages it holds, read back by
// Python's own e-mail parser (lee_buzon.py).
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QStringList>

namespace kstr::test {

struct CorreoRecibido {
    QString Asunto, Para, De, Texto;
    QStringList Adjuntos;          // file names
    QList<QByteArray> Datos;       // their bytes
};

class ServidorSmtp {
public:
    // Starts the server; `tls` makes a certificate for 127.0.0.1 and requires STARTTLS;
    // a non-empty `usuario` requires that login.
    explicit ServidorSmtp(bool tls = false, const QString& usuario = QString(), const QString& clave = QString()) {
        QTcpServer libre;
        libre.listen(QHostAddress::LocalHost, 0);
        puerto_ = libre.serverPort();
        libre.close();
        QStringList args{Script("servidor_smtp.py"), "--port", QString::number(puerto_), "--mailbox", Buzon()};
        if (tls) {
            QProcess o;
            o.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                                "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir_.filePath("clave.pem"), "-out",
                                Certificado()});
            o.waitForFinished(60000);
            args << "--cert" << Certificado() << "--key" << dir_.filePath("clave.pem");
        }
        if (!usuario.isEmpty()) args << "--user" << usuario << "--password" << clave;
        p_.start("/usr/bin/python3", args);
        p_.waitForStarted(10000);
        while (p_.state() == QProcess::Running && !salida_.contains("READY")) {
            p_.waitForReadyRead(200);
            salida_ += p_.readAllStandardOutput();
        }
    }
    ~ServidorSmtp() { Detiene(); }
    bool Listo() const { return salida_.contains("READY"); }
    QString Error() { return QString::fromLocal8Bit(p_.readAllStandardError()); }
    int Puerto() const { return puerto_; }
    QString Certificado() const { return dir_.filePath("cert.pem"); }
    QString Buzon() const { return dir_.filePath("buzon"); }
    void Detiene() {
        if (p_.state() == QProcess::NotRunning) return;
        p_.closeWriteChannel();
        if (!p_.waitForFinished(10000)) {
            p_.kill();
            p_.waitForFinished(3000);
        }
    }
    // The messages held so far.
    QList<CorreoRecibido> Mensajes() const { return LeeBuzon(Buzon()); }

    static QString Script(const QString& nombre) { return QString(KSTR_SOURCE_DIR) + "/tests/support/" + nombre; }
    static QList<CorreoRecibido> LeeBuzon(const QString& buzon) {
        QProcess l;
        l.start("/usr/bin/python3", {Script("lee_buzon.py"), buzon});
        l.waitForFinished(30000);
        QList<CorreoRecibido> r;
        for (const QJsonValue& v : QJsonDocument::fromJson(l.readAllStandardOutput()).array()) {
            const QJsonObject o = v.toObject();
            CorreoRecibido c{o["asunto"].toString(), o["para"].toString(), o["de"].toString(), o["texto"].toString(), {}, {}};
            for (const QJsonValue& a : o["adjuntos"].toArray()) {
                c.Adjuntos << a.toObject()["nombre"].toString();
                c.Datos << QByteArray::fromBase64(a.toObject()["datos"].toString().toLatin1());
            }
            r << c;
        }
        return r;
    }

private:
    QTemporaryDir dir_;
    QProcess p_;
    QByteArray salida_;
    int puerto_ = 0;
};

}  // namespace kstr::test
