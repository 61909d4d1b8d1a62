/*
 * Writes the HTML page of a scope report and supplies the pieces its sections are built from.
 * HazInforme opens the page, writes the head, lets RecorreAlcance walk the sheets through a
 * VisitaInforme, and closes the page; the visitor hands formats, products and sheets on to the
 * report's InformeAlcance. The visitor keeps the current format's columns and description, so
 * Formato has to run before the Hoja and FinFormato calls of that format. An exception that leaves
 * the walk removes the page, while one that the walk hands to the callback is told and writing
 * goes on.
 */
#include "reports/MarcoAlcance.h"

#include "core/db/Dialecto.h"
#include "core/db/LecturaCatalogo.h"
#include "core/output/Encabezado.h"
#include "core/sheet/AlmacenHoja.h"
#include "core/sheet/FiltroHoja.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/RangoAnalisis.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "reports/ReportesHojaProc.h"

#include <QFile>
#include <QTextStream>

namespace kstr {

AlcanceInforme AlcanceDe(const QStringList& formatos, const QStringList& maquinas, const QStringList& productos,
                         const QString& formato, const QString& maquina, const QString& producto) {
    AlcanceInforme a{formatos, maquinas, productos};
    AjustaAlcance(a.Formatos, formato);
    AjustaAlcance(a.Maquinas, maquina);
    AjustaAlcance(a.Productos, producto);
    return a;
}

// The length test matters because contains looks for substrings: "HT" is found in "HTDSMA" but is
// no period letter. So " m " becomes "M" and is known, while "HT" and "" are unknown and take the
// period of "D".
FechasInforme FechasDesatendidas(const QDateTime& ahora, const QString& letra, const TurnosRec& turnos) {
    FechasInforme f;
    const QString l = letra.trimmed().toUpper();
    f.LetraConocida = l.size() == 1 && QStringLiteral("HTDSMA").contains(l);
    const QString inicio = InicioPeriodo(ahora, f.LetraConocida ? l : QStringLiteral("D"), turnos, ahora.time());
    f.Desde = FechaDeTexto(inicio);
    // InicioPeriodo answers with text; when that does not read back as a date, the window starts
    // at midnight of the current day.
    if (!f.Desde.isValid()) f.Desde = QDateTime(ahora.date(), QTime(0, 0));
    f.Hasta = ahora;
    return f;
}

// No row gives nullopt, while a row without the description column gives an empty text, so callers
// can tell the two apart. The table and prefix become part of the SQL text and must be plain
// identifiers; only the key is bound.
std::optional<QString> DescripcionCatalogo(ado::Connection& cnxConf, const QString& tabla, const QString& prefijo,
                                           const QString& clave, int idioma) {
    ado::Recordset rs;
    rs.Open("Select * from " + tabla + " where " + prefijo + "CLAVE=?", cnxConf, {clave.trimmed()});
    if (rs.Eof()) return std::nullopt;
    // Languages outside 1 to 7 are moved to the nearest end: 0 reads DESC1 and 9 reads DESC7.
    const int i = rs.IndiceCampo(prefijo + "DESC" + QString::number(std::clamp(idioma, 1, 7)));
    return i < 0 ? QString() : TextoCampo(rs.Value(i));
}

// Cutting comes first, so the result has exactly the asked width: with 4, "ABCDEF" gives "ABCD"
// and "AB" gets two blanks.
QString Ajusta(const QString& texto, int ancho) { return texto.left(ancho).leftJustified(ancho, ' '); }

void CabezaPagina(QTextStream& f, const CabezaInforme& c, Interaccion& ui) {
    CabezaHTM(f, c.Fuente, c.Estilos);
    f << "<p>" << Esc(c.Empresa) << "</p>\r\n";
    f << "<h1>" << Esc(c.Titulo) << "  " << Esc(c.Del) << " " << Esc(FecLang(c.Desde, c.IdiomaPrograma, ui)) << " "
      << Esc(c.Al) << " " << Esc(FecLang(c.Hasta, c.IdiomaPrograma, ui)) << ".</h1>\r\n";
    f << "<p></p>\r\n";
}

void PiePagina(QTextStream& f) { f << "<p></p>\r\n</body></html>\r\n"; }

void AbreMuestras(ado::Recordset& rs, HojaRecorrida& h, const QDateTime& desde, const QDateTime& hasta,
                  const QString& filtro) {
    QString sql = "Select " + h.Hoja.CamposHoja + " from " + h.Hoja.HojaDatos + " where Fecha >= ? and Fecha <= ?";
    // The values follow the order of the question marks: the two dates first, then those of the
    // filter.
    QVariantList params{desde, hasta};
    const QString f = filtro.trimmed();
    if (!f.isEmpty()) {
        try {
            const CondicionFiltro c = TraduceFiltro(f, ColumnasDeLista(h.Hoja.CamposHoja), h.Cnx.TipoCnx);
            // The parentheses keep an "or" inside the filter from letting in rows outside the date
            // window.
            sql += " and (" + c.sql + ")";
            params += c.params;
        } catch (const ErrorVB& x) {
            // The distinct type lets HazInforme end the whole report on a bad filter; the filter
            // text goes first in the message so the user sees what was refused.
            throw ErrorFiltroInforme(x.Numero(), f + "\n" + x.Descripcion(), x.Fuente());
        }
    }
    sql += " order by Fecha,N";
    rs.Open(sql, h.Datos, params);
}

void CabezaFormato(QTextStream& f, const FormatoInforme& fo, const QString& filtro, const QString& columnas) {
    f << "<p></p>\r\n<table border=1 cellpadding=5>\r\n";
    f << "<tr>" << CeldaHTM(Esc(fo.Clave + " " + fo.Descripcion)) << "</tr>\r\n";
    if (!filtro.trimmed().isEmpty() || !columnas.trimmed().isEmpty())
        f << "<tr>" << CeldaHTM(Esc(filtro.trimmed() + " " + columnas.trimmed())) << "</tr>\r\n";
    f << "</table>\r\n";
}

namespace {
// The first letter of a one-letter setting, upper-cased; a blank when there is none.
QChar Letra(const QString& s) {
    // Leading blanks are skipped and the first other character decides, so "  bx" gives 'B'. The
    // blank returned for an empty setting matches no kind letter.
    for (QChar c : s) {
        if (c.isSpace()) continue;
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z') return QChar(char16_t(u - u'a' + u'A'));
        return u < 128 ? c : c.toUpper();
    }
    return ' ';
}
}  // namespace

// The control test runs before the tolerance test, so '!' replaces '*' when both limits are
// broken. With control limits 9 to 11, tolerance 8 to 12, kind "B" and a stage "C" column under
// control, 11.5 gives '*', 12.5 gives '!' and 11 gives a blank.
QChar MarcaValor(const ColCarac& c, const TablaSpecsRec& t, int col, const QVariant& valor, const QDateTime& fecha,
                 bool control, bool soloVA) {
    if (!valor.isValid() || valor.isNull()) return ' ';
    const QChar anali = Letra(c.Anali);
    if (anali == 'L') return ' ';
    // A verdict is text, so it is judged here, before the soloVA test and before the value is
    // turned into a number.
    if (anali == 'D') {
        const QString v = valor.toString();
        return !v.isEmpty() && v[0].toUpper() == 'R' ? QChar('!') : QChar(' ');
    }
    if (soloVA && anali != 'V' && anali != 'A') return ' ';
    const double x = NumeroValor(valor);
    // The limits in force, or the defaults of an entry when none is.
    static const HistEsp ninguna;
    const HistEsp* v = Vigente(t, col, fecha);
    const HistEsp& l = v ? *v : ninguna;
    QChar m = ' ';
    if (control && Letra(c.Etapa) == 'C' && (x < l.LimInfN || x > l.LimSupN)) m = '*';
    const QChar k = Letra(c.Limit);
    const bool dos = k == 'B', arriba = dos || k == 'S', abajo = dos || k == 'I';
    if ((arriba && x > l.LimSupE) || (abajo && x < l.LimInfE)) m = '!';
    return m;
}

namespace {

// The frame's side of the walk: format descriptions, sample query, page lines.
struct VisitaInforme : VisitaAlcance {
    const EntornoInforme& e;
    InformeAlcance& inf;
    QTextStream& f;
    EstadoHoja columnas;          // the format's columns with units and descriptions
    QString descripcion;

    VisitaInforme(const EntornoInforme& en, InformeAlcance& i, QTextStream& s) : e(en), inf(i), f(s) {}

    // The result refers to the visitor's own columnas instead of copying it, so it must not be
    // kept past the call: the next Formato overwrites those columns.
    FormatoInforme Actual(const QString& clave) const { return {clave, descripcion, columnas}; }

    // When n is 0 the user is warned, but the format still gets its header and true is returned.
    // The descriptions must be read into h before it is copied, because Hoja later takes units and
    // descriptions from that copy.
    bool Formato(const QString& clave, EstadoHoja& h, int n) override {
        if (n == 0) e.Hoja.ui->Mensaje(e.Hoja.T(41, 0) + " " + clave + "\n" + e.Hoja.T(36, 0), mb::Exclamation);
        LeeDescripciones(h, e.Hoja);
        columnas = h;
        descripcion = DescripcionCatalogo(*e.Hoja.CnxConf, "FRM", "FRM", clave, e.Idioma).value_or(QString());
        inf.Formato(f, Actual(clave));
        return true;
    }

    void Producto(const QString& p) override { inf.Producto(f, p); }

    void Hoja(HojaRecorrida& w) override {
        // The sheet's limits with the format's units and descriptions.
        for (int i = 1; i <= w.Hoja.NumColumnas() && i <= columnas.NumColumnas(); ++i) {
            w.Hoja.Columnas[size_t(i)].Unidad = columnas.Columnas[size_t(i)].Unidad;
            w.Hoja.Columnas[size_t(i)].Desc = columnas.Columnas[size_t(i)].Desc;
        }
        ado::Recordset rs;
        AbreMuestras(rs, w, e.Desde, e.Hasta, e.Filtro);
        if (!rs.Eof()) {
            HojaInforme h{w, rs};
            inf.Hoja(f, h);
        }
        // The check lets a report close the record set itself inside its Hoja.
        if (rs.IsOpen()) rs.Close();
        if (e.Avance) e.Avance(QString());
    }

    void Desigual(const QString& ruta) override { f << "<p>" << Esc(ruta + " " + e.Hoja.T(30, 38)) << "</p>\r\n"; }

    void FinFormato(const QString& clave) override { inf.FinFormato(f, Actual(clave)); }
};

}  // namespace

ResultadoInforme HazInforme(const EntornoInforme& e, InformeAlcance& inf) {
    Interaccion& ui = *e.Hoja.ui;
    const QString lugar = inf.Nombre() + ". " + inf.Procedimiento() + ".";
    const QString lugarDeta = inf.Nombre() + ". " + inf.Procedimiento() + "Deta.";
    ResultadoInforme r;
    BorraReporte(e.RutaAnterior, e.DirDatos);
    r.Ruta = ArchivoReporte(e.DirDatos, e.Caption, e.Ahora);
    QFile archivo(r.Ruta);
    // Closes the file before removing it and clears the path, so the result names no page. Callers
    // put r.Ruta into the text, which works because the argument is built before the path is
    // cleared here.
    auto falla = [&](const QString& texto) {
        if (archivo.isOpen()) archivo.close();
        QFile::remove(r.Ruta);
        r.Ruta.clear();
        r.Error = texto;
        ui.Mensaje(texto, mb::Critical);
        return r;
    };
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return falla(TextoError(lugar, ErrorVB(err::AccesoDenegado, archivo.errorString(), inf.Nombre())) + "\n\n" +
                     r.Ruta);
    try {
        // The stream lives inside the try, so on an exception it is destroyed, with its buffer,
        // before falla closes and removes the file.
        QTextStream f(&archivo);
        CabezaInforme c;
        c.Fuente = e.Fuente;
        c.Estilos = inf.Estilos();
        c.Empresa = e.Empresa;
        c.Titulo = inf.Titulo();
        c.Del = e.Hoja.Lang->Texto(e.Idioma, 1, 10);
        c.Al = e.Hoja.Lang->Texto(e.Idioma, 2, 10);
        c.Desde = e.Desde, c.Hasta = e.Hasta;
        c.IdiomaPrograma = e.IdiomaPrograma;
        CabezaPagina(f, c, ui);
        inf.Cabeza(f);
        VisitaInforme v(e, inf, f);
        AlcanceRecorrido a;
        a.Hoja = e.Hoja;
        a.Formatos = e.Alcance.Formatos;
        a.Maquinas = e.Alcance.Maquinas;
        a.Productos = e.Alcance.Productos;
        a.Avance = e.Avance;
        // The bare throw passes on the exception being handled, so this callback may only be
        // called from within a catch block; otherwise the program would terminate.
        const ResultadoRecorrido rr = RecorreAlcance(a, v, [&](const QString&, const std::exception& x) {
            // A filter the sheets cannot take ends the report; anything else ends the format.
            if (dynamic_cast<const ErrorFiltroInforme*>(&x)) throw;
            ui.Mensaje(TextoError(lugarDeta, x), mb::Critical);
        });
        r.Formatos = rr.Formatos;
        r.Hojas = rr.Hojas;
        PiePagina(f);
        // Both the stream and the file hold data back, so a full disk may show only after both are
        // flushed. The throw below then reaches the catch, and the incomplete page is removed.
        f.flush();
        if (f.status() != QTextStream::Ok || !archivo.flush() || archivo.error() != QFileDevice::NoError)
            throw ErrorVB(err::AccesoDenegado, archivo.errorString(), inf.Nombre());
        archivo.close();
    } catch (const std::exception& x) {
        return falla(TextoError(lugar, x) + "\n\n" + r.Ruta);
    }
    if (r.Formatos == 0) ui.MensajeTemporal(e.Hoja.T(1, 26), mb::Exclamation, 3);
    r.Escrito = true;
    return r;
}

}  // namespace kstr
