#include "core/output/Encabezado.h"

#include "core/output/RichText.h"
#include "core/base/Rutinas.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"

#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace kstr {

namespace {

QString SinFinales(QString s) {
    while (!s.isEmpty() && s.back() == ' ') s.chop(1);
    return s;
}

QString Esc(const QString& s) { return s.toHtmlEscaped(); }

// A font name as a quoted CSS value: nothing in it can close the value or the style.
QString FuenteCSS(const QString& nombre) {
    QString r;
    for (QChar c : nombre)
        if (!QStringLiteral("\"\\<>{};").contains(c)) r += c;
    return Comillas(r.trimmed());
}

int IdiomaValido(int i) { return std::clamp(i, 1, 7); }

}  // namespace

TextosEncabezado ArmaEncabezado(const SeleccionEncabezado& sel, const ColumnaEncabezado& col, int banderas,
                                const SeleDataRec& sd, const TablaIdioma& lang, int idiomaGraf, Interaccion& ui) {
    const size_t L = size_t(IdiomaValido(idiomaGraf));
    auto T = [&](int i, int t) { return lang.Texto(int(L), i, t); };
    TextosEncabezado t;
    t.Titulo = sel.TituloGraf;
    t.Estacion = sel.DescEstacion[L].trimmed();
    t.Formato = (banderas & cabecera::TodosFormatos) ? T(4, 36) : sel.DescFormato[L].trimmed();
    t.Maquina = (banderas & cabecera::TodasMaquinas) ? T(5, 36) : sel.DescMaquina[L].trimmed();
    t.Producto = (banderas & cabecera::TodosProductos) ? T(6, 36) : sel.DescProducto[L].trimmed();
    QString desc = col.Desc[L].trimmed();
    t.Caracteristica = desc;
    if (!desc.isEmpty() && desc[0] != QChar(0)) t.Caracteristica += " (" + col.Unidad.trimmed() + ")";
    t.Ruta = SinFinales(sel.Estacion);
    t.Ruta += (banderas & cabecera::TodosFormatos) ? QStringLiteral("/*") : "/" + sel.Formato.trimmed().toLower();
    t.Ruta += (banderas & cabecera::TodasMaquinas) ? QStringLiteral("/*") : "/" + sel.Maquina.trimmed().toLower();
    t.Ruta += (banderas & cabecera::TodosProductos) ? QStringLiteral("/*") : "/" + sel.Producto.toLower();
    t.Ruta += "/" + col.Clave.toLower();
    t.Inicio = T(1, 10) + "  " + FecLang(sd.FechaIni, lang.Idioma, ui);
    t.Fin = T(2, 10) + "  " + FecLang(sd.FechaFin, lang.Idioma, ui);
    t.Filtro = sd.Filtro.toLower();
    return t;
}

QString LlenaPlantilla(const QString& plantilla, const TextosEncabezado& t) {
    const std::pair<const char*, const QString*> marcas[] = {
        {"@TITUL", &t.Titulo}, {"@ESTAC", &t.Estacion}, {"@MAQUI", &t.Maquina}, {"@PRODU", &t.Producto},
        {"@CARAC", &t.Caracteristica}, {"@FORMA", &t.Formato}, {"@RUTA", &t.Ruta}, {"@FEINI", &t.Inicio},
        {"@FEFIN", &t.Fin}, {"@FILTR", &t.Filtro}};
    struct Cambio { qsizetype pos, largo; const QString* texto; };
    std::vector<Cambio> cambios;
    for (const auto& [marca, texto] : marcas) {
        QLatin1String m(marca);
        qsizetype p = plantilla.indexOf(m, 0, Qt::CaseInsensitive);
        if (p >= 0) cambios.push_back({p, m.size(), texto});
    }
    std::sort(cambios.begin(), cambios.end(), [](const Cambio& a, const Cambio& b) { return a.pos < b.pos; });
    QString r;
    qsizetype desde = 0;
    for (const Cambio& c : cambios) {
        r += plantilla.mid(desde, c.pos - desde) + *c.texto;
        desde = c.pos + c.largo;
    }
    return r + plantilla.mid(desde);
}

namespace {

// The band's texts, drawn on the band's box. False when a text could not be drawn (and the
// user was told).
bool DibujaBanda(Salida& s, const TextosEncabezado& t, const QString& nombreEmpresa, const QString* rtf) {
    ObjSalida& o = s.O();
    o.ForeColor = s.Color(9);
    // Every text stays inside the band: a long one is cut where the next one begins.
    constexpr double kDerecha = 633, kHueco = 8, kAnchoDerecho = 200;
    const QString empresa = RecortaTexto(o, nombreEmpresa, 300);
    if (!rtf) {
        // Three rows under the title, each of a left, a middle and a right-aligned text.
        const double alto = o.TextHeight("A");
        if (alto > 16) o.FontSize *= 16 / alto;
        auto der = [&](int x, int y, const QString& texto) {
            const QString r = RecortaTexto(o, texto, kAnchoDerecho);
            s.TextoDer(x, y, r);
            return x - o.TextWidth(r);
        };
        auto izq = [&](int x, int y, const QString& texto, double hasta) {
            s.TextoIzq(x, y, RecortaTexto(o, texto, hasta - kHueco - x));
        };
        const double e = der(630, 4, empresa);
        izq(6, 4, t.Titulo, e);
        const std::array<std::array<const QString*, 3>, 3> filas{{{&t.Estacion, &t.Producto, &t.Inicio},
                                                                  {&t.Formato, &t.Caracteristica, &t.Fin},
                                                                  {&t.Maquina, &t.Filtro, &t.Ruta}}};
        const int ys[] = {22, 40, 58}, xs[] = {622, 622, 630};
        for (int i = 0; i < 3; ++i) {
            const double borde = der(xs[i], ys[i], *filas[size_t(i)][2]);
            izq(12, ys[i], *filas[size_t(i)][0], 240);
            izq(240, ys[i], *filas[size_t(i)][1], borde);
        }
        return true;
    }
    s.TextoDer(630, 5, empresa);
    return RichTextaPicture(s, *rtf, 4, 4, kDerecha, 74);
}

// Everything the band's pixels depend on besides the palette, gradient, scale and state:
// the texts and the template they fill.
QString ClaveBanda(const TextosEncabezado& t, const QString& empresa, const QString* rtf) {
    return QStringList{"HeadGraf", t.Titulo, t.Estacion, t.Formato, t.Maquina, t.Producto, t.Caracteristica, t.Ruta,
                       t.Inicio, t.Fin, t.Filtro, empresa, rtf ? "R" + *rtf : QString("F")}
        .join(QChar(0x1f));
}

}  // namespace

void HeadGraf(Salida& s, const FuenteVentana& ventana, const SeleccionEncabezado& sel, const ColumnaEncabezado& col,
              int banderas, const SeleDataRec& sd, const QString& dirParam) {
    const TextosEncabezado t = ArmaEncabezado(sel, col, banderas, sd, s.Lang, s.GrafParm.IdiomaGraf, s.Ui);
    ObjSalida& o = s.O();
    const QString plantilla = BuscaArchivo(dirParam + "KstrHead.rtf");
    std::optional<QString> fuente;
    if (QFileInfo(plantilla).isFile()) fuente = Desde1252(LeeArchivoGuardado(plantilla));
    // The band is the same picture for the same texts and template: laid down from its pixels
    // once it has been drawn twice.
    s.Pieza(ClaveBanda(t, sel.NombreEmpresa, fuente ? &*fuente : nullptr), [&] {
        s.RectanguloDegradado(2, 2, 637, 75, s.Color(1), true);
        if (!fuente) return DibujaBanda(s, t, sel.NombreEmpresa, nullptr);
        const QString rtf = LlenaPlantilla(*fuente, t);
        return DibujaBanda(s, t, sel.NombreEmpresa, &rtf);
    });
    if (s.Imprimiendo) FuenteImpresora(ventana, o);
    else AplicaFuente(ventana, o);
}

QString CeldaHTM(const QString& valor, const QString& atributos) {
    QString c;
    c.reserve(valor.size() + atributos.size() + 10);
    AgregaCeldaHTM(c, valor, atributos);
    return c;
}

void AgregaCeldaHTM(QString& fila, QStringView valor, QStringView atributos) {
    fila += QLatin1String("<td");
    if (!atributos.isEmpty()) fila += QLatin1Char(' '), fila += atributos;
    fila += QLatin1Char('>');
    fila += valor;
    fila += QLatin1String("</td>");
}

void CabezaHTM(QTextStream& f, const FuenteVentana& ventana, const QStringList& estilos) {
    const QString fuente = FuenteCSS(ventana.FuenteFont);
    const QString pts = QString::number(ventana.FuentePtos);
    auto linea = [&](const QString& s) { f << s << "\r\n"; };
    linea("<html>");
    linea("<head>");
    linea("<style type=\"text/css\">");
    linea("h1 {font-family: " + fuente + "; font-size:" + QString::number(std::floor(1.25 * ventana.FuentePtos)) + "pt}");
    linea("p {font-family: " + fuente + "; font-size:" + pts + "pt}");
    linea("table {border-collapse: collapse;}");
    linea("tr.alt {background-color:#F7FFE0;}");
    linea("td {font-family: " + fuente + "; font-size:" + pts + "pt; text-align: center;}");
    linea(".left {text-align: left}");
    linea(".right {text-align: right}");
    for (const QString& e : estilos) linea(e);
    linea("</style>");
    linea("</head>");
    linea("<body>");
    linea("<p></p>");
}

bool HeadRepo(QTextStream& f, const FuenteVentana& ventana, const QString& titulo, bool conColumna,
              const QString& archivoReporte, const SeleccionEncabezado& sel, const ColumnaEncabezado& col,
              const SeleDataRec& sd, const TablaIdioma& lang, int idiomaGraf, Interaccion& ui) {
    if (!archivoReporte.endsWith("HTM")) {
        ui.Mensaje("Salida.HeadRepo\n" + titulo + "\n" + archivoReporte + " debe ser tipo HTM", mb::OK);
        return false;
    }
    const size_t L = size_t(IdiomaValido(idiomaGraf));
    auto linea = [&](const QString& s) { f << s << "\r\n"; };
    CabezaHTM(f, ventana);
    linea("<p>" + Esc(sel.NombreEmpresa) + "</p>");
    linea("<h1>" + Esc(titulo) + "</h1>");
    QString claves = sel.Estacion.trimmed() + "/" + sel.Formato.trimmed() + "/" + sel.Maquina.trimmed() + "/" + sel.Producto;
    if (conColumna) claves += "/" + col.Clave;
    linea("<p>" + Esc(claves) + "</p>");
    linea("<table border=1 cellpadding=5>");
    auto fila = [&](const QString& celdas) { linea("<tr>" + celdas + "</tr>"); };
    fila(CeldaHTM(Esc(sel.DescEstacion[L]), "class=left width=600") + CeldaHTM("") + CeldaHTM(""));
    fila(CeldaHTM(Esc(sel.DescFormato[L]), "class=left") + CeldaHTM(Esc(lang.Texto(int(L), 1, 10)), "width=30") +
         CeldaHTM(Esc(FecLang(sd.FechaIni, lang.Idioma, ui)), "width=200"));
    fila(CeldaHTM(Esc(sel.DescMaquina[L]), "class=left") + CeldaHTM(Esc(lang.Texto(int(L), 2, 10))) +
         CeldaHTM(Esc(FecLang(sd.FechaFin, lang.Idioma, ui))));
    fila(CeldaHTM(Esc(sel.DescProducto[L]), "class=left"));
    if (conColumna) fila(CeldaHTM(Esc(col.Desc[L]), "class=left"));
    linea("</table>");
    linea("<p>" + Esc(sd.Filtro.trimmed()) + "</p>");
    linea("<p></p>");
    return true;
}

QString LeyendaHoja(const TablaIdioma& lang, const ParamImpreRec& p, const QString& impresora) {
    // A tool tip shows no accelerator marks.
    QString t = lang.T(8, 2).replace("&&", QChar(1)).remove('&').replace(QChar(1), "&");
    if (p.Graficas != 1) {
        int k = p.CeldaActual >= p.Graficas ? 1 : p.CeldaActual + 1;
        t += QString::number(k) + "/" + QString::number(p.Graficas);
    }
    return t + " " + impresora;
}

QString LeeReporte(const QString& ruta, const TablaIdioma& lang) {
    const QByteArray datos = LeeArchivo(BuscaArchivo(ruta));
    const QString texto = Desde1252(datos);
    QString r;
    long cuenta = 0;
    qsizetype p = 0;
    const qsizetype n = texto.size();
    while (p < n) {
        qsizetype q = p;
        while (q < n && texto[q] != '\r' && texto[q] != '\n') ++q;
        const QString l = texto.mid(p, q - p);
        p = q;
        if (p < n && texto[p] == '\r') ++p;
        if (p < n && texto[p] == '\n') ++p;
        if (l.startsWith('!') || l.startsWith('[')) continue;
        long suma = long(l.size()) + 2;
        if (cuenta + suma >= 29998) {
            r += lang.T(7, 24) + QString::number(long(datos.size()) - cuenta) + " bytes)\r\n";
            break;
        }
        cuenta += suma;
        if (l.startsWith('@')) {
            if (l.size() > 1 && (l[1] == '!' || l[1] == '[')) continue;
            r += l.mid(1) + "\r\n";
        } else {
            r += l + "\r\n";
        }
    }
    return r;
}

void EditHead(const QString& dirParam, Interaccion& ui) {
    QString comando;
    try {
        LectorSecuencial menu(BuscaArchivo(dirParam + "Menu.ZUL"));
        bool siguiente = false;
        while (!menu.Fin()) {
            QString item = menu.Texto();
            if (siguiente) {
                comando = item.trimmed();
                break;
            }
            if (!item.trimmed().isEmpty() && item.trimmed().left(10) == "[RICHTEXT]") siguiente = true;
        }
        QString plantilla = BuscaArchivo(dirParam + "KstrHead.rtf");
        if (!QFileInfo(plantilla).isFile()) return;
        QString programa;
        QStringList args;
        if (QFileInfo(comando).isFile() && QFileInfo(comando).isExecutable()) {
            programa = comando;
        } else {
            args = QProcess::splitCommand(comando);
            if (!args.isEmpty()) programa = args.takeFirst();
        }
        args << QFileInfo(plantilla).absoluteFilePath();
        if (programa.isEmpty() || !QProcess::startDetached(programa, args))
            throw ErrorVB(err::ArchivoNoEncontrado, "File not found", "kstr");
    } catch (const std::exception& e) {
        auto vb = dynamic_cast<const ErrorVB*>(&e);
        if (vb && vb->Numero() == err::ArchivoNoEncontrado)
            ui.Mensaje(TextoError("Salida. EditHead.", e) + "\n" + comando, mb::Exclamation);
        else
            ui.Mensaje(TextoError("Salida. EditHead.", e), mb::Critical);
    }
}

void ViewDocumento(const QString& ruta, const TablaIdioma& lang, Interaccion& ui) {
    const QString ayuda = ruta + "\n\n" + lang.T(6, 5) + "\n" + lang.T(7, 5);
    try {
        QString real = BuscaArchivo(ruta);
        if (ruta.trimmed().isEmpty()) throw ErrorVB(err::NumeroArchivoIncorrecto, "Bad file name", "kstr");
        if (!QFileInfo::exists(real)) throw ErrorVB(err::ArchivoNoEncontrado, "File not found", "kstr");
        if (!AbreDocumento(real)) ui.Mensaje(ayuda, mb::Exclamation);
    } catch (const std::exception& e) {
        QString t = TextoError("Salida. ViewDocumento.", e) + "\n";
        auto vb = dynamic_cast<const ErrorVB*>(&e);
        if (vb && (vb->Numero() == err::ArchivoNoEncontrado || vb->Numero() == err::NumeroArchivoIncorrecto ||
                   vb->Numero() == err::RutaNoEncontrada)) t += ayuda;
        ui.Mensaje(t, mb::Exclamation);
    }
}

}  // namespace kstr
