/*
 * Gathers general helpers: padding text, reading numbers and dates, handling paths and folders,
 * opening documents, picking fields out of lines, and sizing fonts and report pages. Most are
 * plain functions of their arguments. The number readers share one replaceable locale, so changing
 * it alters how later text is read. Failures are told in different ways: an ErrorVB, a message
 * through the Interaccion passed in, an empty or false result, or a text that begins with "Err
 * No".
 */
#include "core/base/Rutinas.h"

#include "core/base/Reloj.h"
#include "platform/ErrorVB.h"
#include "platform/Idiomas.h"
#include "platform/Texto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <limits>
#include <optional>

namespace kstr {

// ---- text and values ----

QString AjustaAncho(const QString& texto, int n) {
    if (n <= 0) return {};
    return texto.size() >= n ? texto.left(n) : texto + QString(n - texto.size(), ' ');
}

QString AlineaDer(const QString& texto, int n) {
    if (n <= 0) return {};
    // Text that is too long loses its start: "12345" in 3 columns gives "345".
    return texto.size() >= n ? texto.right(n) : QString(n - texto.size(), ' ') + texto;
}

QString Centra(const QString& texto, int n) {
    // An odd spare column goes to the right: 5 characters in 10 give p = 2, so 2 spaces before and
    // 3 after. Text that is too long is cut at its end by AjustaAncho.
    int p = (n - int(texto.size())) / 2;
    if (p <= 0) return AjustaAncho(texto, n);
    return AjustaAncho(QString(p, ' ') + texto, n);
}

QString QuitaCaracter(const QString& texto, int codigo) {
    QString r = texto;
    r.remove(QChar(char16_t(codigo)));
    return r;
}

QString ExpandeSeparador(const QString& texto, int codigo) {
    QString r;
    for (QChar c : texto) {
        // Fills up to the next multiple of 15 columns and adds at least one space: after 4
        // characters come 11 spaces, after exactly 15 come 15 more.
        if (c.unicode() == codigo) r += QString(15 - int(r.size() % 15), ' ');
        else r += c;
    }
    return r;
}

QString ComaPunto(const QString& texto) {
    QString r = texto;
    return r.replace(',', '.');
}

QString NullVacio(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    return v.toString();
}

double NullCero(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    double d = v.toDouble(&ok);
    // QVariant reads text with "." as decimal point; the second try uses the system locale, so
    // "3,5" is accepted where the comma is the decimal mark. Text that fails both, blank text
    // included, raises an error instead of counting as 0.
    if (!ok) {
        QString s = v.toString().trimmed();
        d = LocaleSistema().toDouble(s, &ok);
        if (!ok) throw ErrorVB(err::TipoNoCoincide, "Type mismatch: [" + s + "]", "kstr");
    }
    return d;
}

QDateTime FechaDeTexto(const QString& texto) {
    QString s = texto.trimmed();
    // The length test is for a lone "#", which both starts and ends with the mark.
    if (s.startsWith('#') && s.endsWith('#') && s.size() >= 2) s = s.mid(1, s.size() - 2).trimmed();
    if (s.isEmpty()) return {};
    static const char* formas[] = {
        "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd H:mm", "yyyy-MM-ddTHH:mm:ss",
        "yyyy-MM-dd", "d/M/yyyy H:mm:ss", "d/M/yyyy H:mm", "d/M/yyyy", "d-M-yyyy H:mm:ss", "d-M-yyyy",
        "yyyy/M/d H:mm:ss", "yyyy/M/d",
    };
    // The first form that matches wins, and the slash forms put the day first: 3/4/2024 is 3
    // April.
    for (const char* f : formas) {
        QDateTime d = QDateTime::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return {};
}

QString TextoDeFecha(const QDateTime& d) {
    return d.isValid() ? d.toString("yyyy-MM-dd hh:mm:ss") : QString();
}

QDateTime FechaOHoy(const QVariant& v, const Reloj* reloj) {
    if (v.isValid() && !v.isNull()) {
        // Values that already hold a date skip the text forms. Null, invalid or unreadable values
        // end at the current time, so a caller cannot tell a bad date from today's.
        if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid()) return v.toDateTime();
        if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) return v.toDate().startOfDay();
        QDateTime d = FechaDeTexto(v.toString());
        if (d.isValid()) return d;
    }
    return reloj ? reloj->Ahora() : RelojDelSistema().Ahora();
}

int32_t EnteroLargo(double x) {
    double f = std::floor(x);
    // Written as a negated range test so that NaN, which fails both comparisons, also raises.
    // Rounding is downwards: -1.5 becomes -2.
    if (!(f >= double(std::numeric_limits<int32_t>::min()) && f <= double(std::numeric_limits<int32_t>::max())))
        throw ErrorVB(err::Desbordamiento, "Overflow", "kstr");
    return int32_t(f);
}

void OrdenaDesc(double& a, double& b) {
    if (a < b) std::swap(a, b);
}

namespace {
QLocale& LocaleRef() {
    // Created at first use and handed out by reference, so PonLocaleSistema changes it for the
    // other functions here too.
    static QLocale l = QLocale::system();
    return l;
}

// The leading number of `s` read with "." as decimal point (sign, digits, fraction,
// exponent); 0 when none. `desborda` is raised when it does not fit in a double.
double NumeroInicial(const QString& s, bool* desborda = nullptr) {
    // Not anchored at the end, so trailing text is ignored: "12abc" gives 12.
    static const QRegularExpression re(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?))");
    auto m = re.match(s);
    if (!m.hasMatch()) return 0;
    QString t = m.captured(1);
    // strtod does not take D as an exponent mark, so "1.5D2" is turned into "1.5e2", which is 150.
    t.replace('d', 'e').replace('D', 'e');
    double v = std::strtod(t.toLatin1().constData(), nullptr);
    if (std::isinf(v)) {
        if (desborda) *desborda = true;
        return v;
    }
    return v;
}
}  // namespace

const QLocale& LocaleSistema() { return LocaleRef(); }
void PonLocaleSistema(const QLocale& l) { LocaleRef() = l; }

// Tries the whole text in the system locale, then looks for overflow, and last takes the leading
// number with "." as decimal point. With a comma locale "1,5" gives 1.5, but "1,5x" fails the
// first step and gives 1.
double ValNum(const QString& texto) {
    constexpr double kMaximo = 1.797E308;
    const QString s = texto.trimmed();
    bool ok = false;
    double v = LocaleSistema().toDouble(s, &ok);
    // The finite test keeps infinity and NaN from being returned.
    if (ok && std::isfinite(v)) return v;
    // A whole number too large for a double reads as infinity in either notation.
    bool desborda = false;
    QString normal = s;
    // This copy serves just the overflow test: with a comma locale "1.000,5" becomes "1000.5",
    // which the pattern below can match.
    if (LocaleSistema().decimalPoint() != ".") {
        normal.remove(LocaleSistema().groupSeparator());
        normal.replace(LocaleSistema().decimalPoint(), ".");
    }
    static const QRegularExpression numero(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
    if (numero.match(normal).hasMatch()) {
        NumeroInicial(normal, &desborda);
        // The sign comes from the text, so "-1E400" gives -1.797E308.
        if (desborda) return s.startsWith('-') ? -kMaximo : kMaximo;
    }
    double r = NumeroInicial(s, &desborda);
    if (desborda) return s.startsWith('-') ? -kMaximo : kMaximo;
    return r;
}

double Val(const QString& texto) {
    constexpr double kMaximo = 1.797E308;
    // Does not consult the locale: "1,5" gives 1 everywhere. Overflow is clamped as in ValNum.
    const double v = NumeroInicial(texto);
    return std::isinf(v) ? (v < 0 ? -kMaximo : kMaximo) : v;
}

QString CorrigeDecimal(const QString& texto, Interaccion& ui) {
    qsizetype e = texto.indexOf('E');
    // The message is a warning and the work goes on. The loop below stops at the E, so "1.5E3"
    // comes back as "1.5".
    if (e >= 0 && NumeroInicial(texto.mid(e + 1)) != 0)
        ui.Mensaje("CorrigeDecimal\n" + texto + "\nFormato con exponente", mb::Exclamation);
    const QString s = texto.trimmed();
    static const QString primeros = "0123456789.,+-", siguientes = "0123456789.,";
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A sign counts just in first place; the first other character ends the number.
        if (!(i == 0 ? primeros : siguientes).contains(s[i])) break;
        r += s[i];
    }
    qsizetype coma = r.lastIndexOf(',');
    // The comma is the decimal mark when no point follows the last one: "1.234,5" and "1,5" are
    // comma texts, "1,234.5" is not.
    const QChar delTexto = (coma >= 0 && r.indexOf('.', coma) < 0) ? QChar(',') : QChar('.');
    bool ok = false;
    // Probes the locale: "1,234" reads as 1.234 where the comma is the decimal mark.
    double unoComa = LocaleSistema().toDouble("1,234", &ok);
    const QChar delSistema = (ok && std::fabs(unoComa - 1.234) < 1e-12) ? QChar(',') : QChar('.');
    if (delTexto != delSistema) {
        // Both marks are exchanged in one pass, so "1.234,5" becomes "1,234.5"; group marks stay
        // in the result.
        for (QChar& c : r) {
            if (c == '.') c = ',';
            else if (c == ',') c = '.';
        }
    }
    return r;
}

// ---- dates ----

QString FechaCorta(const QDate& d) { return d.toString("d/MM/yyyy"); }

QString FecLang(const QDateTime& d, int idioma, Interaccion& ui) {
    switch (idioma) {
        case 1: case 2: case 3: case 6: case 7:
            return d.toString("dd") + "-" + MesCorto(d.date().month(), idioma) + "-" + d.toString("yyyy") + "  " +
                   d.toString("hh:mm:ss");
        case 4: case 5: return d.toString("yyyy-MM-dd  hh:mm:ss");
        default:
            ui.Mensaje("Module1. FecLang$.\n" + QString::number(idioma) + " is a wrong language number", mb::OK);
            return {};
    }
}

// ---- paths ----

QString Slash(const QString& ruta) {
    QString r = ruta.trimmed();
    // A path ending in a colon or slash is kept as it is; an empty one becomes "/".
    if (r.endsWith(':') || r.endsWith('/')) return r;
    return r + "/";
}

QString sExtraeRuta(const QString& ruta) {
    // A missing mark gives -1, so max picks the later one present. The mark stays in the result,
    // ready for a file name to be appended.
    qsizetype p = std::max(ruta.lastIndexOf(':'), ruta.lastIndexOf('/'));
    return p < 0 ? QString() : ruta.left(p + 1);
}

QString NombreArchivo(const QString& ruta) {
    qsizetype p = ruta.lastIndexOf('/');
    return p < 0 ? ruta : ruta.mid(p + 1);
}

bool ClaveEsNombre(const QString& clave) {
    // Accepts a key that can stand as one name inside a folder: no separators of either kind, no
    // "." or "..", no null character. The trimmed text is tested; the caller's own keeps its
    // spaces.
    const QString k = clave.trimmed();
    return !k.isEmpty() && k != "." && k != ".." && !k.contains(QLatin1Char('/')) && !k.contains(QLatin1Char('\\')) &&
           !k.contains(QChar(0));
}

QString DirProgramaInicial() {
    QString d = qEnvironmentVariable("KSTR_HOME");
    // applicationDirPath needs the application object to exist, so without KSTR_HOME this must run
    // after it is created.
    if (d.trimmed().isEmpty()) d = QCoreApplication::applicationDirPath();
    return Slash(QDir::fromNativeSeparators(d));
}

bool CreaDir(const QString& ruta, Interaccion& ui) {
    QString r = ruta;
    while (r.size() > 1 && r.endsWith('/')) r.chop(1);
    // Trailing slashes had to go first: with one, absolutePath would name the folder itself and
    // not its parent.
    QFileInfo fi(r);
    bool ok = true;
    ErrorVB e(0, QString());
    // A folder that already exists counts as success. Just the last level is created; a missing
    // parent is reported as an error.
    if (!fi.isDir()) {
        if (fi.exists()) {
            e = ErrorVB(err::AccesoDenegado, "Path/File access error", "kstr");
            ok = false;
        } else if (!QFileInfo(fi.absolutePath()).isDir()) {
            e = ErrorVB(err::RutaNoEncontrada, "Path not found", "kstr");
            ok = false;
        } else if (!QDir().mkdir(r)) {
            e = ErrorVB(err::AccesoDenegado, "Path/File access error", "kstr");
            ok = false;
        }
    }
    // Pending events run here, so handlers may be entered before the caller gets its answer.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    if (!ok) ui.Mensaje(TextoError("Module1. CreaDir.", e, ruta), mb::Exclamation);
    return ok;
}

namespace {
// How long the desktop's opener is given to answer. One still running by then has started a
// program that holds the document (on a plain desktop it waits for that program to close).
constexpr int kEsperaAbridorMs = 3000;
}  // namespace

bool AbreConEscritorio(const QString& ruta) {
    auto* p = new QProcess;
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(QFileInfo(ruta).absoluteFilePath()).toString()});
    if (!p->waitForStarted()) {
        delete p;
        return false;
    }
    // If the opener ends in time its exit code decides the result; if it is still running, the
    // document counts as opened.
    if (p->waitForFinished(kEsperaAbridorMs)) {
        const bool ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        delete p;
        return ok;
    }
    // The process object must outlive this call, since destroying a QProcess kills its program. It
    // deletes itself once finished, which needs a running event loop.
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    return true;
}

bool AbreDocumento(const QString& archivo, const QString& parametros) {
    QFileInfo fi(BuscaArchivo(archivo));
    if (!fi.exists()) return false;
    // Parameters go just to executable files, started detached in their own folder; for other
    // documents they are ignored.
    if (!parametros.trimmed().isEmpty() && fi.isExecutable() && fi.isFile())
        return QProcess::startDetached(fi.absoluteFilePath(), QProcess::splitCommand(parametros), fi.absolutePath());
    return AbreConEscritorio(fi.absoluteFilePath());
}

// ---- tags ----

QString TagDeLinea(const QString& linea) {
    // Returns the first tag with its brackets. Failure is returned as text, so callers must check
    // for "Err No".
    qsizetype a = linea.indexOf('<');
    if (a < 0) return "Err No hay <";
    qsizetype b = linea.indexOf('>', a + 1);
    if (b < 0) return "Err No hay >";
    return linea.mid(a, b - a + 1);
}

QString ValorDeTag(const QString& linea, const QString& tag) {
    qsizetype a = linea.indexOf(tag);
    // An empty tag would be found at position 0, hence the separate test.
    if (a < 0 || tag.isEmpty()) return "Err No " + tag;
    a += tag.size();
    // The tag may come with or without its opening bracket; both give the same closing tag.
    // Without a closing tag the value runs to the end of the line.
    QString cierre = "</" + (tag.startsWith('<') ? tag.mid(1) : tag);
    qsizetype b = linea.indexOf(cierre, a);
    return b < 0 ? linea.mid(a) : linea.mid(a, b - a);
}

// ---- command line ----

QString ParamComando(const QString& lineaComando, int k) {
    // Fields count from 1; one past the end gives empty text, the same as a blank field.
    if (k < 1) return {};
    const QStringList campos = lineaComando.split(',');
    return k <= campos.size() ? campos[k - 1].trimmed() : QString();
}

// Arguments are joined before the commas are split: "a,b" and "c" give "b c" as field 2.
QString ParamComando(const QStringList& argumentos, int k) { return ParamComando(argumentos.join(' '), k); }

// ---- fonts ----

bool EligeFuente(Interaccion& ui, FuenteVentana& f) {
    auto r = ui.Fuente(FuenteElegida{f.FuenteFont, f.FuentePtos, f.FuenteNegr, f.FuenteItal});
    // When nothing is chosen the window's font stays untouched.
    if (!r) return false;
    f.FuenteFont = r->nombre;
    f.FuentePtos = r->puntos;
    f.FuenteNegr = r->negrita;
    f.FuenteItal = r->cursiva;
    return true;
}

QFont FuenteControl(const FuenteVentana& f, double anchoTwips, double altoTwips) {
    QFont q(f.FuenteFont);
    q.setBold(f.FuenteNegr);
    q.setItalic(f.FuenteItal);
    // The smaller ratio wins, so the text shrinks with the tighter side: 10 points on 4597.5 by
    // 6150 twips give 5.
    double puntos = f.FuentePtos * std::min(anchoTwips / 9195.0, altoTwips / 6150.0);
    if (puntos > 0 && std::isfinite(puntos)) q.setPointSizeF(puntos);
    return q;
}

QFont FuenteImpresora(const FuenteVentana& f, double anchoImpresora, double altoImpresora, double escalaAncho,
                      double escalaAlto) {
    QFont q("Courier New");
    // These sizes remain when the scale is not positive: a setting below 8 is used as it is, a
    // larger one leaves 40.
    q.setPointSizeF(40);
    if (f.FuentePtos > 0 && f.FuentePtos < 8) q.setPointSizeF(f.FuentePtos);
    if (!f.FuenteFont.isEmpty()) q.setFamily(f.FuenteFont);
    if (escalaAncho > 0 && escalaAlto > 0) {
        // On 9195 by 6150 twips with a 640 by 480 scale the factor is 1; a 1280 by 960 scale
        // halves it.
        double puntos = f.FuentePtos * std::min(anchoImpresora / 9195.0 * 640.0 / escalaAncho,
                                                altoImpresora / 6150.0 * 480.0 / escalaAlto);
        if (puntos > 0 && std::isfinite(puntos)) q.setPointSizeF(puntos);
    }
    q.setBold(f.FuenteNegr);
    q.setItalic(f.FuenteItal);
    return q;
}

MedidasPagina MedidasHoja(int paso, int renglonesMinimos, double escalaAncho, double escalaAlto, double anchoTexto,
                          double altoTexto) {
    MedidasPagina m;
    // A measure that is zero, negative or NaN returns the default page.
    if (!(anchoTexto > 0 && altoTexto > 0 && escalaAncho > 0 && escalaAlto > 0)) return m;
    int c = std::max(1, paso);
    // The measured sample is ten characters long, hence the 10, and a tenth of the width is left
    // free: width 1000 and sample 100 give 90.
    int caracteres = int(std::lround(escalaAncho / anchoTexto * 10.0 * 9.0 / 10.0));
    // Rounded down to a multiple of the step, but at least one step: 90 with step 8 gives 88.
    caracteres = std::max(c, caracteres / c * c);
    int renglones = int(std::floor(escalaAlto / altoTexto));
    // The page must hold more rows than the minimum: 15 that fit with a minimum of 20 give 21.
    if (renglones <= renglonesMinimos) renglones = renglonesMinimos + 1;
    m.caracteres = caracteres;
    m.renglones = renglones;
    return m;
}

}  // namespace kstr
