/*
 * Writes the logbook report as HTML tables, one pair per sheet, while reading the sheet's samples
 * once from first to last. Formato has to run before the Hoja calls of its format, because it
 * leaves in elegidas_ the column list that Hoja filters by. For each sample Hoja first judges the
 * chosen columns, then asks Listada whether the sample is wanted, and only then builds the row,
 * reusing the marks from the judging. SacaCampo gives a single cell by the same path as those
 * rows.
 */
#include "reports/RBitacoProc.h"

#include "core/output/Encabezado.h"
#include "core/output/Salida.h"
#include "core/settings/Idioma.h"
#include "core/sheet/RangoAnalisis.h"
#include "platform/ado/Recordset.h"
#include "reports/ReportesHojaProc.h"

#include <QTextStream>
#include <vector>

namespace kstr {

namespace {

// `n` appended with at least two digits.
void AgregaCifras(QString& t, int n) {
    // Only 0 to 9 get the leading zero: 7 becomes "07" and 12 stays "12", while a negative number
    // is appended as it is.
    if (n >= 0 && n < 10) t += QLatin1Char('0');
    t += QString::number(n);
}

// A value's cell appended to `fila`; `numerica` for kinds V and A, `formato` the column's
// display format, trimmed.
void AgregaCampo(QString& fila, const QVariant& valor, bool numerica, const QString& formato, QChar marca) {
    QString t;
    if (valor.isValid() && !valor.isNull()) {
        // The mark is added before the trim, so 12.5 marked "*" reads "12.5*". A null value skips
        // all this but still gets an empty cell below, which keeps the later columns under their
        // headings.
        t = numerica ? FormatoVB(NumeroValor(valor), formato) : valor.toString();
        if (marca != u' ') t += marca;
        t = t.trimmed();
    }
    AgregaCeldaHTM(fila, Esc(t), marca == u'!' ? u"class=rojo" : marca == u'*' ? u"class=amarillo" : QStringView());
}

bool Numerica(const ColCarac& c) {
    const QString a = c.Anali.trimmed().toUpper();
    return a == "V" || a == "A";
}

}  // namespace

bool Listada(const JuicioMuestra& j, const IncluirMuestras& i) {
    // The conditions overlap, and one is enough. A sample with a missing value and no mark is not
    // Mala, so Buenas alone lists it as well as Faltantes.
    return (j.ConBitacora && i.Bitacora) || (j.Mala && i.Malas) || (!j.Mala && i.Buenas) || (j.Faltante && i.Faltantes);
}

QString SacaCampo(const QVariant& valor, const ColCarac& c, QChar marca) {
    QString fila;
    AgregaCampo(fila, valor, Numerica(c), c.FmtDato.trimmed(), marca);
    return fila;
}

QString InformeBitaco::T(int item, int tabla) const { return o_.Lang ? o_.Lang->Texto(o_.Idioma, item, tabla) : QString(); }

QString InformeBitaco::Titulo() const { return T(0, 36); }

QStringList InformeBitaco::Estilos() const { return {".rojo {color: #ff0000}", ".amarillo {color: #bbbb00}"}; }

void InformeBitaco::Formato(QTextStream& f, const FormatoInforme& fo) {
    CabezaFormato(f, fo, o_.Filtro, o_.Columnas);
    // This replaces the list of the previous format, so a key chosen there cannot carry over to
    // this one's sheets.
    elegidas_ = NombresColumnas(o_.Columnas, fo.Hoja);
}

void InformeBitaco::Hoja(QTextStream& f, HojaInforme& h) {
    const EstadoHoja& hoja = h.Sheet.Hoja;
    ado::Recordset& rs = h.Muestras;
    // The chosen columns in position order, and which of them are judged.
    struct Col {
        int i, campo;
        bool juzgada, numerica;
        QString formato;
    };
    std::vector<Col> cols;
    for (int i = 1; i <= hoja.NumColumnas(); ++i) {
        const ColCarac& c = hoja.Columnas[size_t(i)];
        // The "?" before and the space after the key make the search match whole keys: "?A1 " is
        // not found inside "?A10 ".
        if (!elegidas_.contains("?" + c.Clave + " ")) continue;
        // The range test comes first because Criti is used as an index into Criticidad; a level
        // outside 1 to 3 is shown but never judged.
        const bool nivel = c.Criti >= 1 && c.Criti <= 3 && o_.Criticidad[size_t(c.Criti)];
        cols.push_back({i, rs.IndiceCampo(c.Clave.trimmed()), nivel, Numerica(c), c.FmtDato.trimmed()});
    }
    // A machine not found in the catalogue shows 25 question marks, and a product 40; without a
    // configuration connection the description is just empty.
    const QString maquina = o_.CnxConf ? DescripcionCatalogo(*o_.CnxConf, "MAQ", "MAQ", h.Sheet.Maquina, o_.Idioma)
                                             .value_or(QString(25, '?'))
                                       : QString();
    const QString producto = o_.CnxConf ? DescripcionCatalogo(*o_.CnxConf, "PRO", "PRO", h.Sheet.Producto, o_.Idioma)
                                              .value_or(QString(40, '?'))
                                        : QString();
    f << "<p></p>\r\n<table border=1 cellpadding=5>\r\n<tr>"
      << CeldaHTM(Esc(h.Sheet.Maquina + "  " + maquina)) << CeldaHTM(Esc(h.Sheet.Producto + "  " + producto))
      << "</tr>\r\n</table>\r\n<table border=1 cellpadding=5>\r\n";
    f << "<tr>" << CeldaHTM(Esc(T(44, 0)), "width=200") << CeldaHTM(Esc(T(45, 0)), "width=500")
      << CeldaHTM(Esc(T(47, 0)), "width=200") << CeldaHTM(Esc(T(48, 0)), "width=200");
    for (const Col& c : cols) f << CeldaHTM(Esc(hoja.Columnas[size_t(c.i)].Clave.trimmed()), "width=200");
    f << CeldaHTM(Esc(T(2, 34)), "width=400") << "</tr>\r\n";
    // The units row needs four blank cells to step over number, date, shift and operator, so that
    // each unit falls under its own column key.
    f << "<tr>" << CeldaHTM("") << CeldaHTM("") << CeldaHTM("") << CeldaHTM("");
    for (const Col& c : cols) f << CeldaHTM(Esc(hoja.Columnas[size_t(c.i)].Unidad.trimmed()));
    f << "</tr>\r\n";

    const int iN = rs.IndiceCampo("N"), iF = rs.IndiceCampo("FECHA"), iT = rs.IndiceCampo("TURNO"),
              iO = rs.IndiceCampo("OPERADOR"), iB = rs.IndiceCampo("BITACORA");
    const QVariant nulo;
    // A field the recordset lacks reads as null, so its cell comes out empty. The lambda returns a
    // reference, which is why nulo has to live outside it.
    auto valor = [&](int i) -> const QVariant& { return i >= 0 ? rs.Value(i) : nulo; };
    std::vector<QChar> marcas(cols.size());
    int listadas = 0;
    QString fila, cuando;
    fila.reserve(512);
    cuando.reserve(20);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QVariant& bitacora = valor(iB);
        const QDateTime fecha = valor(iF).toDateTime();
        JuicioMuestra j;
        j.ConBitacora = !bitacora.isNull() && !bitacora.toString().trimmed().isEmpty();
        for (size_t k = 0; k < cols.size(); ++k) {
            marcas[k] = ' ';
            if (!cols[k].juzgada) continue;
            const QVariant& v = valor(cols[k].campo);
            if (cols[k].campo < 0) continue;   // a column the sheet lacks is not judged
            if (v.isNull()) {
                // A missing value makes the sample Faltante but leaves its mark blank, so it does
                // not make the sample Mala by itself.
                j.Faltante = true;
                continue;
            }
            marcas[k] = MarcaValor(hoja.Columnas[size_t(cols[k].i)], hoja.TablaSpecs, cols[k].i, v, fecha, true, false);
            // Either mark, "*" or "!", is enough to make the whole sample bad.
            if (marcas[k] != ' ') j.Mala = true;
        }
        if (!Listada(j, o_.Incluir)) continue;
        ++listadas;
        // The row is made in one text and written at once.
        fila.clear();
        // The count covers listed samples only, so the shading alternates evenly however many
        // samples were skipped between two rows.
        fila += listadas % 2 == 1 ? QLatin1String("<tr class=alt>") : QLatin1String("<tr>");
        AgregaCeldaHTM(fila, valor(iN).toString());
        const QDate d = fecha.date();
        const QTime t = fecha.time();
        cuando.clear();
        // Day and year go without padding, the rest with two digits: 5 March 2024 at 7:04:09 gives
        // "5/03/2024 07:04:09".
        cuando += QString::number(d.day());
        cuando += QLatin1Char('/');
        AgregaCifras(cuando, d.month());
        cuando += QLatin1Char('/');
        cuando += QString::number(d.year());
        cuando += QLatin1Char(' ');
        AgregaCifras(cuando, t.hour());
        cuando += QLatin1Char(':');
        AgregaCifras(cuando, t.minute());
        cuando += QLatin1Char(':');
        AgregaCifras(cuando, t.second());
        AgregaCeldaHTM(fila, cuando);
        AgregaCeldaHTM(fila, valor(iT).toString());
        AgregaCeldaHTM(fila, Esc(valor(iO).toString()));
        for (size_t k = 0; k < cols.size(); ++k) AgregaCampo(fila, valor(cols[k].campo), cols[k].numerica, cols[k].formato, marcas[k]);
        // Escaping comes last, so the wrap at 50 works on the text itself and not on character
        // entities. A null logbook adds no cell, which is harmless to the alignment because this
        // is the last column.
        if (!bitacora.isNull()) AgregaCeldaHTM(fila, Esc(AjustaRenglon(LimpiaTexto(bitacora.toString()).trimmed(), 50)));
        fila += QLatin1String("</tr>\r\n");
        f << fila;
    }
    f << "</table>\r\n";
}

}  // namespace kstr
