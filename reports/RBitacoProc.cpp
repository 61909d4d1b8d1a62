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
QString DosCifras(int n) { return QString::number(n).rightJustified(2, '0'); }
}  // namespace

bool Listada(const JuicioMuestra& j, const IncluirMuestras& i) {
    return (j.ConBitacora && i.Bitacora) || (j.Mala && i.Malas) || (!j.Mala && i.Buenas) || (j.Faltante && i.Faltantes);
}

QString SacaCampo(const QVariant& valor, const ColCarac& c, QChar marca) {
    QString t;
    if (valor.isValid() && !valor.isNull()) {
        const QString a = c.Anali.trimmed().toUpper();
        t = (a == "V" || a == "A") ? FormatoVB(NumeroValor(valor), c.FmtDato.trimmed()) : valor.toString();
        t = (t + marca).trimmed();
    }
    const QString clase = marca == '!' ? "class=rojo" : marca == '*' ? "class=amarillo" : QString();
    return CeldaHTM(Esc(t), clase);
}

QString InformeBitaco::T(int item, int tabla) const { return o_.Lang ? o_.Lang->Texto(o_.Idioma, item, tabla) : QString(); }

QString InformeBitaco::Titulo() const { return T(0, 36); }

QStringList InformeBitaco::Estilos() const { return {".rojo {color: #ff0000}", ".amarillo {color: #bbbb00}"}; }

void InformeBitaco::Formato(QTextStream& f, const FormatoInforme& fo) {
    CabezaFormato(f, fo, o_.Filtro, o_.Columnas);
    elegidas_ = NombresColumnas(o_.Columnas, fo.Hoja);
}

void InformeBitaco::Hoja(QTextStream& f, HojaInforme& h) {
    const EstadoHoja& hoja = h.Sheet.Hoja;
    ado::Recordset& rs = h.Muestras;
    // The chosen columns in position order, and which of them are judged.
    struct Col {
        int i, campo;
        bool juzgada;
    };
    std::vector<Col> cols;
    for (int i = 1; i <= hoja.NumColumnas(); ++i) {
        const ColCarac& c = hoja.Columnas[size_t(i)];
        if (!elegidas_.contains("?" + c.Clave + " ")) continue;
        const bool nivel = c.Criti >= 1 && c.Criti <= 3 && o_.Criticidad[size_t(c.Criti)];
        cols.push_back({i, rs.IndiceCampo(c.Clave.trimmed()), nivel});
    }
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
    f << "<tr>" << CeldaHTM("") << CeldaHTM("") << CeldaHTM("") << CeldaHTM("");
    for (const Col& c : cols) f << CeldaHTM(Esc(hoja.Columnas[size_t(c.i)].Unidad.trimmed()));
    f << "</tr>\r\n";

    const int iN = rs.IndiceCampo("N"), iF = rs.IndiceCampo("FECHA"), iT = rs.IndiceCampo("TURNO"),
              iO = rs.IndiceCampo("OPERADOR"), iB = rs.IndiceCampo("BITACORA");
    const QVariant nulo;
    auto valor = [&](int i) -> const QVariant& { return i >= 0 ? rs.Value(i) : nulo; };
    std::vector<QChar> marcas(cols.size());
    int listadas = 0;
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
                j.Faltante = true;
                continue;
            }
            marcas[k] = MarcaValor(hoja.Columnas[size_t(cols[k].i)], hoja.TablaSpecs, cols[k].i, v, fecha, true, false);
            if (marcas[k] != ' ') j.Mala = true;
        }
        if (!Listada(j, o_.Incluir)) continue;
        ++listadas;
        const QDate d = fecha.date();
        const QTime t = fecha.time();
        const QString cuando = QString::number(d.day()) + "/" + DosCifras(d.month()) + "/" + QString::number(d.year()) +
                               " " + DosCifras(t.hour()) + ":" + DosCifras(t.minute()) + ":" + DosCifras(t.second());
        f << (listadas % 2 == 1 ? "<tr class=alt>" : "<tr>") << CeldaHTM(valor(iN).toString()) << CeldaHTM(cuando)
          << CeldaHTM(valor(iT).toString()) << CeldaHTM(Esc(valor(iO).toString()));
        for (size_t k = 0; k < cols.size(); ++k)
            f << SacaCampo(valor(cols[k].campo), hoja.Columnas[size_t(cols[k].i)], marcas[k]);
        if (!bitacora.isNull()) f << CeldaHTM(Esc(AjustaRenglon(LimpiaTexto(bitacora.toString()).trimmed(), 50)));
        f << "</tr>\r\n";
    }
    f << "</table>\r\n";
}

}  // namespace kstr
