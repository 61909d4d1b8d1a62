/*
 * Reads mail templates and SMTP settings from a tagged text file and sends a request by SMTP or
 * through a desktop mail program. The file is handled as a flat list of items with one tag each,
 * not as a tree, so the order of the items decides what belongs to a block. EnviaMail checks
 * recipient and method first, reads the SMTP settings afresh for each SMTP sending, and reports
 * through the window or, for automatic requests, through the log.
 */
#include "reports/MailProc.h"

#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtGlobal>

namespace kstr {

// The list fills the window's box and also decides which methods the template and the request may
// name. The comparison is exact, including upper and lower case.
const QStringList& MetodosMail() {
    static const QStringList m = {"Lotus Notes", "Outlook", "Outlook Express", "SMTP"};
    return m;
}

namespace {

struct ItemMail {
    QString Etiqueta;   // "<Name>", "</Name>"; empty for an item without a tag
    QString Valor;
};

// An item: its tag is the text from "<" to the next ">"; its value runs from the tag to the
// closing tag, or to the end of the item.
ItemMail Partes(const QString& item) {
    // For "<Subject>Alarm</Subject>" the tag is "<Subject>" and the value "Alarm". An item without
    // a complete tag gives two empty strings. A closing tag standing alone becomes the tag itself,
    // which is how the end of a block is recognised.
    ItemMail r;
    const qsizetype a = item.indexOf('<');
    if (a < 0) return r;
    const qsizetype b = item.indexOf('>', a);
    if (b < 0) return r;
    r.Etiqueta = item.mid(a, b - a + 1);
    const QString cierre = "</" + r.Etiqueta.mid(1);
    const qsizetype c = item.indexOf(cierre, b + 1);
    r.Valor = c < 0 ? item.mid(b + 1) : item.mid(b + 1, c - b - 1);
    return r;
}

// The items of the file, UTF-8 when it reads as such, else Windows-1252.
std::vector<ItemMail> Items(const QString& ruta) {
    const QByteArray bytes = LeeArchivo(ruta);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    // The error flag is meaningful only after the whole text has been decoded, so the test comes
    // after the conversion.
    if (utf8.hasError()) texto = Desde1252(bytes);
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);
    LectorSecuencial l = LectorSecuencial::DeTexto(texto, ruta);
    std::vector<ItemMail> r;
    while (!l.Fin()) {
        // A read error ends the list but keeps the items gathered so far.
        try {
            r.push_back(Partes(l.Texto()));
        } catch (const ErrorVB&) {
            break;
        }
    }
    return r;
}

// Cuts after the last separator of either kind: "C:\rep/a.txt" gives "a.txt". Without a separator
// the index is -1 and the whole text is returned.
QString NombreArchivo(const QString& ruta) {
    const qsizetype i = std::max(ruta.lastIndexOf('\\'), ruta.lastIndexOf('/'));
    return ruta.mid(i + 1);
}

}  // namespace

// Looks for the opening tag of the block, gathers its texts up to the closing tag and then
// searches the rest for the method. Existe only says that the file is there; if the block is
// missing, subject and body get no text.
PlantillaMail LeePlantillaMail(const QString& ruta, const QString& content, const QString& adjunto, const QString& param1) {
    PlantillaMail p;
    if (!QFileInfo::exists(ruta)) return p;
    p.Existe = true;
    const std::vector<ItemMail> items = Items(ruta);
    size_t i = 0;
    while (i < items.size() && items[i].Etiqueta != content) ++i;
    if (i < items.size()) {
        const QString cierre = "</" + content.mid(1);
        for (++i; i < items.size() && items[i].Etiqueta != cierre; ++i) {
            // A repeated subject replaces the earlier one, whereas body items add up, each as a
            // line ending in "\r\n".
            if (items[i].Etiqueta == "<Subject>") p.Asunto = items[i].Valor;
            else if (items[i].Etiqueta == "<Body>") p.Cuerpo += items[i].Valor + "\r\n";
        }
        // Goes on from where the block ended, so a method placed before or inside the block is not
        // seen. Names outside the list are skipped, and the last valid one wins.
        for (; i < items.size(); ++i)
            if (items[i].Etiqueta == "<Method>" && MetodosMail().contains(items[i].Valor)) p.Metodo = items[i].Valor;
    }
    // Only the first "%1" of the body is replaced, and the subject is left alone. "See %1" with
    // the attachment "C:/d/r1.txt" becomes "See r1.txt".
    const qsizetype k = p.Cuerpo.indexOf("%1");
    if (k >= 0) p.Cuerpo.replace(k, 2, content == "<Content2>" ? param1 : NombreArchivo(adjunto));
    return p;
}

// Scans the whole file without regard to blocks, so a later item overrides an earlier one with the
// same tag. User and password are kept exactly as written, spaces included, while host, port and
// sender are trimmed. A port that is not a number becomes 0.
AjustesSmtp LeeAjustesSmtp(const QString& ruta) {
    AjustesSmtp a;
    if (!QFileInfo::exists(ruta)) return a;
    for (const ItemMail& it : Items(ruta)) {
        const QString& e = it.Etiqueta;
        if (e == "<SmtpHost>") a.Servidor.Host = it.Valor.trimmed();
        else if (e == "<SmtpPort>") a.Servidor.Puerto = it.Valor.trimmed().toInt();
        else if (e == "<SmtpUserName>") a.Servidor.Usuario = it.Valor;
        else if (e == "<SmtpPassword>") a.Servidor.Clave = it.Valor;
        else if (e == "<SmtpTls>") a.Servidor.Tls = correo::SeguridadDe(it.Valor);
        else if (e == "<From>") a.De = it.Valor.trimmed();
        else if (e == "<Method>" && it.Valor != "SMTP") a.MetodosAjenos << it.Valor;
    }
    return a;
}

void ProtegeKTMail(const QString& ruta) {
    QFile f(ruta);
    if (!f.exists()) return;
    const auto solo = QFile::ReadOwner | QFile::WriteOwner;
    // The user bits are tolerated because Qt can report the current user's access besides the
    // owner's. The permissions are changed only when someone else has access or an execute bit is
    // set.
    if ((f.permissions() & ~(solo | QFile::ReadUser | QFile::WriteUser)) != 0) f.setPermissions(solo);
}

// Leaves out blank and repeated addresses. The repeat test minds case but the sorting does not, so
// two spellings that differ only in case both stay.
QStringList CorreosUsuarios(ado::Connection& cnxConf) {
    QStringList r;
    ado::Recordset rs;
    rs.Open("SELECT USUEMAIL FROM USU", cnxConf);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString e = rs.Value(0).toString().trimmed();
        if (!e.isEmpty() && !r.contains(e)) r << e;
    }
    rs.Close();
    r.sort(Qt::CaseInsensitive);
    return r;
}

ResultadoEnvio EnviaMail(const PedidoEnvio& p, const TablaIdioma& lang, Interaccion& ui,
                         const std::function<void(int, const QString&)>& avance, const QString& programaEscritorio) {
    ResultadoEnvio r;
    // The single outlet for errors: automatic requests must not open a box, so theirs go to the
    // log with the recipient.
    auto dice = [&](const QString& texto, int estilo) {
        if (p.Auto) qWarning("Mail (AUTO) to %s: %s", qPrintable(p.Para), qPrintable(texto));
        else ui.Mensaje(texto, estilo);
    };
    if (p.Para.trimmed().isEmpty()) {
        r.Error = lang.T(7, 66);
        dice(r.Error, mb::Exclamation);
        return r;
    }
    if (!MetodosMail().contains(p.Metodo)) {
        r.Error = lang.T(8, 66);
        dice(r.Error, mb::Exclamation);
        return r;
    }
    correo::Mensaje m;
    m.Asunto = p.Asunto;
    m.Cuerpo = p.Cuerpo;
    m.Adjunto = p.Adjunto.trimmed();
    // Several recipients are separated by semicolons, and blank pieces are dropped: "a; b;;c"
    // gives three.
    for (const QString& a : p.Para.split(';'))
        if (!a.trimmed().isEmpty()) m.Para << a.trimmed();
    QString motivo;
    if (p.Metodo == "SMTP") {
        const AjustesSmtp a = LeeAjustesSmtp(p.RutaKTMail);
        // Other methods named in the file are reported one by one, but the sending goes on.
        for (const QString& ajeno : a.MetodosAjenos)
            dice(p.RutaKTMail + "\n<Method>" + ajeno + "\nEl método no es SMTP", mb::Critical);
        m.De = a.De;
        // Only SMTP mail gets the date and time in front of its subject; the desktop route and the
        // error text use the plain one.
        m.Asunto = p.Ahora.toString("dd/MM/yyyy hh:mm:ss") + " " + p.Asunto;
        const correo::Resultado s = correo::EnviaSmtp(a.Servidor, m, avance);
        r.Enviado = s.Enviado;
        r.Avance = s.Avance;
        r.Porcentaje = s.Porcentaje;
        motivo = s.Error.isEmpty() ? s.Avance : s.Error + "\n" + s.Avance;
    } else {
        r.Enviado = correo::EntregaEscritorio(m, &motivo, programaEscritorio);
        // The desktop route has no progress of its own, so the percentage is simply all or
        // nothing.
        r.Porcentaje = r.Enviado ? 100 : 0;
    }
    if (r.Enviado) {
        // A successful automatic mail passes without any message.
        if (!p.Auto) ui.Mensaje(lang.T(6, 66), mb::Information);
        return r;
    }
    r.Error = p.Metodo + "\n" + lang.T(9, 66) + " " + p.Asunto + "\n" + motivo.trimmed();
    dice(r.Error, mb::Exclamation);
    return r;
}

}  // namespace kstr
