/*
 * Sends a message either straight to an SMTP server through libcurl or by starting the desktop's
 * mail program. The SMTP path checks its input, sets up the connection, builds the envelope, the
 * headers and the MIME parts, and then runs the transfer in one blocking call. During that call
 * libcurl reports back through two callbacks, which add to a shared record of dialogue text and
 * percentage and pass it on to the caller's function. The result is filled from that record after
 * the transfer. The desktop path only builds an argument list and waits for the program to exit.
 */
#include "platform/mail/Correo.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace kstr::correo {

Seguridad SeguridadDe(const QString& texto) {
    const QString t = texto.trimmed().toLower();
    if (t == "no") return Seguridad::Ninguna;
    if (t == "starttls") return Seguridad::StartTls;
    if (t == "ssl") return Seguridad::Ssl;
    return Seguridad::StartTlsSiHay;
}

QByteArray AsuntoMime(const QString& asunto) {
    bool ascii = true;
    // Control characters count as not plain, so a line break in the subject is encoded and cannot
    // end the header line. "Año" becomes "=?UTF-8?B?QcOxbw==?=".
    for (QChar c : asunto)
        if (c.unicode() < 32 || c.unicode() > 126) ascii = false;
    if (ascii) return asunto.toLatin1();
    return "=?UTF-8?B?" + asunto.toUtf8().toBase64() + "?=";
}

namespace {

// What the server dialogue shows of one line the program sent: the command word of the
// known commands and the mechanism of AUTH; every other line (login answers) is masked.
QString LineaSaliente(const QString& linea) {
    static const QStringList kComandos = {"EHLO", "HELO", "MAIL", "RCPT", "DATA", "QUIT", "STARTTLS", "RSET", "NOOP"};
    const QString palabra = linea.section(' ', 0, 0).toUpper();
    // "AUTH PLAIN abc" is shown as "AUTH PLAIN ***", while "AUTH LOGIN", which carries no answer,
    // is shown as it is.
    if (palabra == "AUTH") return "AUTH " + linea.section(' ', 1, 1) + (linea.section(' ', 2).isEmpty() ? "" : " ***");
    if (kComandos.contains(palabra)) return linea;
    return "***";
}

struct Estado {
    QString avance;
    int porcentaje = 0;
    const std::function<void(int, const QString&)>* aviso = nullptr;
    void Cuenta() {
        // Both tests are needed: the pointer may be null, and the function it points to may be
        // empty. The caller gets the whole dialogue so far, not just the new lines.
        if (aviso && *aviso) (*aviso)(porcentaje, avance);
    }
};

int Depura(CURL*, curl_infotype tipo, char* datos, size_t largo, void* usuario) {
    auto* e = static_cast<Estado*>(usuario);
    // Message data and raw TLS bytes come with other types and are left out, so the log holds the
    // dialogue without the mail's content.
    if (tipo != CURLINFO_TEXT && tipo != CURLINFO_HEADER_IN && tipo != CURLINFO_HEADER_OUT) return 0;
    // libcurl does not end this buffer with a zero byte, so the length has to be passed.
    const QStringList lineas = QString::fromUtf8(datos, qsizetype(largo)).split('\n', Qt::SkipEmptyParts);
    for (QString l : lineas) {
        l = l.trimmed();
        if (l.isEmpty()) continue;
        if (tipo == CURLINFO_HEADER_OUT) l = "> " + LineaSaliente(l);
        else if (tipo == CURLINFO_HEADER_IN) l = "< " + l;
        else l = "* " + l;
        e->avance += l + "\r\n";
    }
    e->Cuenta();
    return 0;
}

int Progreso(void* usuario, curl_off_t, curl_off_t, curl_off_t total, curl_off_t hecho) {
    auto* e = static_cast<Estado*>(usuario);
    if (total > 0) {
        // Capped at 99 because sending the last byte is not yet acceptance; EnviaSmtp sets 100
        // after libcurl reports success. With 500 of 2000 bytes sent this gives 25.
        const int p = int(std::min<curl_off_t>(99, hecho * 100 / total));
        if (p != e->porcentaje) {
            e->porcentaje = p;
            e->Cuenta();
        }
    }
    // Any value other than zero would make libcurl abort the transfer.
    return 0;
}

QString Direccion(const QString& a) {
    const QString t = a.trimmed();
    return t.startsWith('<') ? t : "<" + t + ">";
}

// Deleter that lets a unique_ptr release the curl handle on every return path.
struct Limpia {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

Resultado EnviaSmtp(const Servidor& s, const Mensaje& m, const std::function<void(int, const QString&)>& avance) {
    Resultado r;
    QStringList para;
    for (const QString& a : m.Para)
        if (!a.trimmed().isEmpty()) para << a.trimmed();
    if (para.isEmpty()) {
        r.Error = "No recipient";
        return r;
    }
    if (s.Host.trimmed().isEmpty()) {
        r.Error = "No SMTP server";
        return r;
    }
    if (!m.Adjunto.isEmpty() && !QFileInfo(m.Adjunto).isReadable()) {
        r.Error = "Attachment not found: " + m.Adjunto;
        return r;
    }
    static std::once_flag inicio;
    // The global set-up must run once per process before any handle is made; call_once also holds
    // back a second thread until it has finished.
    std::call_once(inicio, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, Limpia> c(curl_easy_init());
    if (!c) {
        r.Error = "The mail library could not start";
        return r;
    }
    Estado e;
    e.aviso = &avance;

    QString host = s.Host.trimmed();
    // An IPv6 address needs brackets in a URL, or its colons would run into the port.
    if (host.contains(':') && !host.startsWith('[')) host = "[" + host + "]";
    const QByteArray url = QString("%1://%2:%3").arg(s.Tls == Seguridad::Ssl ? "smtps" : "smtp", host).arg(s.Puerto).toUtf8();
    const QByteArray usuario = s.Usuario.toUtf8(), clave = s.Clave.toUtf8(), ca = s.ArchivoCA.toUtf8();
    // Without a sender the first recipient stands in, both in the envelope and in the From header.
    const QByteArray de = Direccion(m.De.isEmpty() ? para.first() : m.De).toUtf8();
    char errorTexto[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, errorTexto);
    curl_easy_setopt(c.get(), CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals for its time-outs, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, s.EsperaSeg);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Together with the limit of 1 byte per second, this ends a transfer that stalls for EsperaSeg
    // seconds. There is no limit on the total time, so a large attachment may take long as long as
    // it moves.
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, s.EsperaSeg);
    // TRY carries on unencrypted when the server offers no STARTTLS; ALL fails instead, and covers
    // both StartTls and Ssl.
    const long tls = s.Tls == Seguridad::Ninguna       ? long(CURLUSESSL_NONE)
                     : s.Tls == Seguridad::StartTlsSiHay ? long(CURLUSESSL_TRY)
                                                        : long(CURLUSESSL_ALL);
    curl_easy_setopt(c.get(), CURLOPT_USE_SSL, tls);
    if (!ca.isEmpty()) curl_easy_setopt(c.get(), CURLOPT_CAINFO, ca.constData());
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c.get(), CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c.get(), CURLOPT_PASSWORD, clave.constData());
    }
    curl_easy_setopt(c.get(), CURLOPT_MAIL_FROM, de.constData());
    curl_slist* rcpt = nullptr;
    // curl_slist_append copies the text, so the temporary may die here, but it returns the head of
    // the list, which must be kept.
    for (const QString& a : para) rcpt = curl_slist_append(rcpt, Direccion(a).toUtf8().constData());
    curl_easy_setopt(c.get(), CURLOPT_MAIL_RCPT, rcpt);

    curl_slist* cab = nullptr;
    QStringList aQuien;
    for (const QString& a : para) aQuien << Direccion(a);
    const QByteArray fechaRfc = "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    cab = curl_slist_append(cab, fechaRfc.constData());
    cab = curl_slist_append(cab, ("To: " + aQuien.join(", ")).toUtf8().constData());
    cab = curl_slist_append(cab, ("From: " + de).constData());
    cab = curl_slist_append(cab, ("Subject: " + AsuntoMime(m.Asunto)).constData());
    cab = curl_slist_append(cab, ("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@kstr2012>").toUtf8().constData());
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, cab);

    curl_mime* mime = curl_mime_init(c.get());
    curl_mimepart* texto = curl_mime_addpart(mime);
    const QByteArray cuerpo = m.Cuerpo.toUtf8();
    curl_mime_data(texto, cuerpo.constData(), size_t(cuerpo.size()));
    curl_mime_type(texto, "text/plain; charset=utf-8");
    curl_mime_encoder(texto, "quoted-printable");
    const QByteArray ruta = m.Adjunto.toUtf8(), nombre = QFileInfo(m.Adjunto).fileName().toUtf8();
    if (!m.Adjunto.isEmpty()) {
        curl_mimepart* adj = curl_mime_addpart(mime);
        curl_mime_filedata(adj, ruta.constData());
        // Has to follow curl_mime_filedata, which sets a file name of its own.
        curl_mime_filename(adj, nombre.constData());
        curl_mime_type(adj, "application/octet-stream");
        curl_mime_encoder(adj, "base64");
    }
    curl_easy_setopt(c.get(), CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(c.get(), CURLOPT_UPLOAD, 0L);
    // The debug callback is only called in verbose mode, just as the progress callback below needs
    // NOPROGRESS off.
    curl_easy_setopt(c.get(), CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c.get(), CURLOPT_DEBUGFUNCTION, Depura);
    curl_easy_setopt(c.get(), CURLOPT_DEBUGDATA, &e);
    curl_easy_setopt(c.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c.get(), CURLOPT_XFERINFOFUNCTION, Progreso);
    curl_easy_setopt(c.get(), CURLOPT_XFERINFODATA, &e);

    const CURLcode res = curl_easy_perform(c.get());
    // libcurl keeps pointers to the parts and lists rather than copies, so they can only be freed
    // once the transfer is over.
    curl_mime_free(mime);
    curl_slist_free_all(cab);
    curl_slist_free_all(rcpt);
    if (res == CURLE_OK) {
        e.porcentaje = 100;
        e.Cuenta();
        r.Enviado = true;
    } else {
        r.Error = QString::fromUtf8(curl_easy_strerror(res));
        // The buffer holds the detail of this particular failure, when libcurl gave one; the text
        // before it is the general meaning of the code.
        if (errorTexto[0]) r.Error += ": " + QString::fromUtf8(errorTexto).trimmed();
    }
    r.Porcentaje = e.porcentaje;
    r.Avance = e.avance;
    // The dialogue never carries the password, whatever the server echoed.
    if (!s.Clave.isEmpty()) {
        for (QString* t : {&r.Avance, &r.Error}) {
            t->replace(s.Clave, "***");
            // The base64 form is how the password travels in an AUTH LOGIN answer.
            t->replace(QString::fromLatin1(clave.toBase64()), "***");
        }
    }
    return r;
}

bool EntregaEscritorio(const Mensaje& m, QString* error, const QString& programa) {
    const QString exe = QStandardPaths::findExecutable(programa);
    if (exe.isEmpty()) {
        if (error) *error = programa + ": not found";
        return false;
    }
    // The arguments go to the program as a list without a shell, so blanks and quotes in the
    // subject or body need no quoting.
    QStringList args{"--utf8", "--subject", m.Asunto, "--body", m.Cuerpo};
    if (!m.Adjunto.isEmpty()) args << "--attach" << m.Adjunto;
    for (const QString& a : m.Para)
        if (!a.trimmed().isEmpty()) args << a.trimmed();
    QProcess p;
    p.start(exe, args);
    // Blocks the calling thread for up to 10 seconds to start and 2 minutes to finish. After that
    // the program is killed and given a second to go away.
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
        if (error) *error = programa + ": " + p.errorString();
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = programa + ": " + QString::fromLocal8Bit(p.readAllStandardError()).trimmed() +
                     QString(" (%1)").arg(p.exitCode());
        return false;
    }
    // True means the program exited with code 0, not that the mail was sent; that is left to the
    // user.
    return true;
}

}  // namespace kstr::correo
