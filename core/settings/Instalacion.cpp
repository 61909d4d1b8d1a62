/*
 * Reads the installation settings, a text file of name=value lines, into an InstalacionRec. The
 * raw bytes are first checked as plain, complete text; then each line is looked up by its
 * lower-case name in a map of small readers that test the value and store it in a local record.
 * Refused values are collected and returned as messages, while a damaged file or an unclear
 * password policy throws. The caller's record is set to defaults at the start and receives the
 * values read only at the end.
 */
#include "core/settings/Instalacion.h"

#include "platform/ErrorVB.h"
#include "platform/Texto.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <map>

namespace kstr {

namespace {
[[noreturn]] void Danado(const QString& ruta, const QString& que,
                         const QString& archivo = QStringLiteral("The installation settings file")) {
    throw ErrorVB(err::TipoNoCoincide,
                  archivo + " " + ruta + " is damaged: " + que +
                      ". The program does not start on default settings; put the plant's own file back.",
                  "kstr");
}

// The bytes of a text file of lines as an editor or the plant tool writes it.
void CompruebaTexto(const QByteArray& b, const QString& ruta, const QString& archivo) {
    // This local name hides the function of the same name, so that every check below reports the
    // file description passed in.
    const auto Danado = [&](const QString& r, const QString& que) { kstr::Danado(r, que, archivo); };
    if (b.trimmed().isEmpty()) Danado(ruta, "it is empty");
    if (b.startsWith("\xEF\xBB\xBF") || b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF"))
        Danado(ruta, "it is written in another encoding (it starts with a byte-order mark)");
    int linea = 1;
    for (qsizetype i = 0; i < b.size(); ++i) {
        // Taken as unsigned so that accented letters, codes 0x80 and up, pass; as negative values
        // they would fail the test against 0x20.
        const auto c = static_cast<unsigned char>(b[i]);
        if (c == '\n') ++linea;
        else if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F)
            Danado(ruta, "line " + QString::number(linea) + " holds a byte that is not text (code " +
                             QString::number(c) + ")");
    }
    // The last line must end in LF, which is how a truncated file is told from a whole one. For
    // "a=1\nb=2" the count has reached 2, the unfinished line.
    if (!b.endsWith('\n')) Danado(ruta, "it ends in the middle of line " + QString::number(linea) + " (cut short)");
}

// Answers whether the word was recognised, not the switch's value; that goes into r, which stays
// untouched for an unknown word.
bool Interruptor(const QString& v, bool& r) {
    static const QStringList si = {"1", "-1", "on", "si", "sí", "yes", "true", "verdadero"};
    static const QStringList no = {"0", "off", "no", "false", "falso"};
    if (si.contains(v, Qt::CaseInsensitive)) return r = true, true;
    if (no.contains(v, Qt::CaseInsensitive)) return r = false, true;
    return false;
}
}  // namespace

void CompruebaArchivoAjustes(const QByteArray& bytes, const QString& ruta, const QString& archivo) {
    CompruebaTexto(bytes, ruta, archivo);
}

QStringList LeeInstalacion(const QString& ruta, InstalacionRec& inst) {
    inst = InstalacionRec{};
    QStringList rechazos;
    const QString real = BuscaArchivo(ruta);
    // A missing file is no error: the defaults stand and nothing is reported, not even the absent
    // password policy.
    if (!QFileInfo::exists(real)) return rechazos;
    const QByteArray bytes = LeeArchivo(real);
    CompruebaTexto(bytes, real, "The installation settings file");
    InstalacionRec r;
    int nivelEn = 0;   // line that set the password policy
    using Lector = std::function<bool(const QString&)>;
    // Each reader keeps a reference to its field of r, so r must live as long as the map.
    auto booleano = [](bool& campo) { return Lector([&campo](const QString& v) { return Interruptor(v, campo); }); };
    const std::map<QString, Lector> campos = {
        {"perfilcliente",
         [&](const QString& v) {
             // Stores the spelling of this list whatever the case in the file; an empty value is
             // accepted too.
             for (const char* p : {"", "Brevia", "Corvena Tarsel", "Corvena Quimbalto"})
                 if (v.compare(QString::fromLatin1(p), Qt::CaseInsensitive) == 0) return r.PerfilCliente = p, true;
             return false;
         }},
        {"edicion",
         [&](const QString& v) {
             QString e = v.toUpper();
             if (e != "KT" && e != "KV") return false;
             r.Edicion = e;
             return true;
         }},
        {"nivelseguridad",
         [&](const QString& v) {
             if (v != "1" && v != "2") return false;
             r.NivelSeguridad = v.toInt();
             return true;
         }},
        {"claveinicial", [&](const QString& v) { return r.ClaveInicial = v, true; }},
        {"archivocmc", [&](const QString& v) { return r.ArchivoCMC = v, true; }},
        {"carpetarsview1", [&](const QString& v) { return r.CarpetaRSView[0] = v, true; }},
        {"carpetarsview2", [&](const QString& v) { return r.CarpetaRSView[1] = v, true; }},
        {"carpetarsview3", [&](const QString& v) { return r.CarpetaRSView[2] = v, true; }},
        {"activaventanalectura", booleano(r.ActivaVentanaLectura)},
        {"muestrabannervalor", booleano(r.MuestraBannerValor)},
        {"enlazaterdin", booleano(r.EnlazaTERDIN)},
        {"monitorpesoprom", booleano(r.MonitorPesoProm)},
        {"columnaspedido", booleano(r.ColumnasPedido)},
        {"fechadoblecertificado", booleano(r.FechaDobleCertificado)},
        {"variosconfiguradores", booleano(r.VariosConfiguradores)},
    };
    // As the text ends in LF, the split yields an empty last piece, which is skipped like any
    // blank line.
    const QStringList lineas = Desde1252(bytes).split('\n');
    for (int i = 0; i < lineas.size(); ++i) {
        QString l = lineas[i];
        if (l.endsWith('\r')) l.chop(1);
        const QString t = l.trimmed();
        if (t.isEmpty() || t.startsWith('#')) continue;
        // Only the first "=" separates, so a value may contain more of them. A line without one
        // counts as a name with an empty value.
        qsizetype igual = t.indexOf('=');
        const QString nombre = (igual < 0 ? t : t.left(igual)).trimmed().toLower();
        const QString valor = igual < 0 ? QString() : t.mid(igual + 1).trimmed();
        auto it = campos.find(nombre);
        if (it == campos.end()) {
            // COMn=device: the device serial port n opens (n from 1 to 20).
            static const QRegularExpression com("^com([0-9]{1,2})$");
            const QRegularExpressionMatch m = com.match(nombre);
            // Unknown names are passed over without a message.
            if (!m.hasMatch()) continue;
            const int n = m.captured(1).toInt();
            // COM5 and COM05 both set port 5. COM0, a number above the limit or an empty device is
            // reported, while COM100 does not match the pattern and is ignored.
            if (n >= 1 && n <= kPuertosSerieInstalacion && !valor.isEmpty()) r.PuertosSerie[n] = valor;
            else rechazos << "line " + QString::number(i + 1) + ": " + t;
            continue;
        }
        // When a name is repeated the last accepted value wins; a refused one leaves the field as
        // it was.
        const bool tomado = it->second(valor);
        if (nombre == "nivelseguridad") {
            // A policy the file does not state plainly is never taken as the normal one.
            if (!tomado) Danado(real, "line " + QString::number(i + 1) + " sets NivelSeguridad to \"" + valor +
                                          "\", which is neither 1 nor 2");
            nivelEn = i + 1;
        }
        if (!tomado) {
            // The initial password is never repeated in a message.
            QString mostrado = nombre == "claveinicial" ? t.left(igual + 1) : t;
            rechazos << "line " + QString::number(i + 1) + ": " + mostrado;
        }
    }
    if (nivelEn == 0) Danado(real, "it does not set NivelSeguridad (the password policy, 1 or 2)");
    // Reached only when nothing threw, so the caller gets either the complete settings or the
    // defaults set at the start.
    inst = r;
    return rechazos;
}

}  // namespace kstr
