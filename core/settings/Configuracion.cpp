/*
 * Loads and saves the program's settings: the chart parameters, the data selection, the print
 * layout, the colour palette and the list of viewers. Apart from the palette, each is a run of
 * items read by position, so a reader and its writer must name the same fields in the same order.
 * The palette is a file of fixed-length records that is reached by offset and rewritten whole.
 * LeeConf ties the loading together: it reads into copies, has out-of-range numbers replaced and
 * reported, and hands the results to the caller once every file has been read. The remaining
 * functions adjust loaded values for use, such as the horizontal scale and the next print cell.
 */
#include "core/settings/Configuracion.h"

#include "core/base/Rutinas.h"
#include "core/settings/Idioma.h"
#include "core/settings/RangosGrafParm.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kstr {

namespace {

// The message takes the item count and line from the reader's current state, so this has to be
// called before another item is read from l.
[[noreturn]] void Desborde(const LectorSecuencial& l, long v) {
    throw ErrorVB(err::Desbordamiento,
                  "Overflow: item " + QString::number(l.ItemsLeidos()) + " (" + QString::number(v) + ") on line " +
                      QString::number(l.LineaDelItem()) + " of " + l.Ruta(),
                  "kstr");
}

// A value that does not fit is refused instead of wrapped: 40000 throws here, where a plain cast
// would give -25536.
int16_t E16(LectorSecuencial& l) {
    long v = l.Entero();
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) Desborde(l, v);
    return int16_t(v);
}

// The test matters where long has 64 bits; where it has 32, every long passes it.
int32_t E32(LectorSecuencial& l) {
    long v = l.Entero();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) Desborde(l, v);
    return int32_t(v);
}

QString Letra(LectorSecuencial& l, int ancho = 1) { return l.Texto().left(ancho); }

// A text written bare unless it would not read back as one item.
QString Bare(const QString& s) {
    // Three things force quotes: a comma, a leading double quote, and blanks at either end. A
    // quote further in, as in 5"x, stays bare, and so does an empty text.
    if (s.contains(',') || s.startsWith('"') || s != s.trimmed()) return EscritorSecuencial::Cita(s);
    return s;
}

// A single-precision value in its shortest exact form.
QString NumSimple(float v) {
    // to_chars without a precision gives the fewest digits that read back to the same float, so
    // 0.65f is written as 0.65 and not with the extra digits it shows as a double. It adds no
    // terminating zero, hence the explicit length below.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// Gives a flag as text for Campos, which takes strings; true is -1, as in Visual Basic.
QString B(bool b) { return b ? "-1" : "0"; }

}  // namespace

// Reads a range such as "3-5"; a single number means from 1 up to it, so "7" gives 1 to 7.
// Whatever the text, the result satisfies 1 <= ini <= fin <= 16.
void NivelAgrupa(const QString& texto, int16_t& ini, int16_t& fin) {
    auto val = [](const QString& s) { return long(std::trunc(ValNum(s.trimmed()))); };
    long a = 1, b;
    qsizetype guion = texto.indexOf('-');
    if (guion >= 0) {
        a = val(texto.left(guion));
        b = val(texto.mid(guion + 1));
    } else {
        b = val(texto);
    }
    // Each end is replaced before the two are put in order: "5-3" becomes 3 to 5, but "20-3"
    // becomes 1 to 3, because 20 is out of range and turns into 1 first. An upper end out of range
    // becomes 16.
    if (a < 1 || a > 16) a = 1;
    if (b < 1 || b > 16) b = 16;
    if (b < a) std::swap(a, b);
    ini = int16_t(a);
    fin = int16_t(b);
}

// Fields are filled directly in g, so an exception halfway leaves it partly read; LeeConf passes a
// copy for that reason. The position of an item is also its number in the range checks and their
// messages, so an item inserted in the middle shifts the numbers of all that follow.
void LeeGrafParm(const QString& ruta, GrafParmRec& g) {
    LectorSecuencial l(ruta);
    g.LimEspec = l.Texto();
    g.ColTamano = l.Texto();
    g.AgrupaAtr = Letra(l).toUpper();
    // The empty test is needed because contains() is true for an empty string. Lower case is
    // accepted, and any other letter falls back to "D".
    if (g.AgrupaAtr.isEmpty() || !QString("MWDTSHI").contains(g.AgrupaAtr)) g.AgrupaAtr = "D";
    g.ColY = E16(l);
    g.Intervalos = E16(l);
    g.Sigmas = l.Doble();
    g.AcumPareto = Letra(l);
    g.Reservado = E32(l);
    g.PuntosGrafica = E32(l);
    g.MarcarCada = E16(l);
    g.Etiqueta = Letra(l);
    g.PatronFecha = Letra(l, 13);
    g.MallaVertical = Letra(l);
    g.IdiomaGraf = E16(l);
    g.Alarmas = Letra(l);
    g.Bitacoras = Letra(l);
    g.IndiceHab = l.Texto();
    g.DistNormal = Letra(l);
    // Twelve values of t by four of c, three numbers each: 144 items. EntradaRegla decides where
    // each triple is stored, while the loop order decides where it stands in the file, so
    // GrabaGrafParm must nest its loops the same way.
    for (int t = 1; t <= 12; ++t)
        for (int c = 1; c <= 4; ++c) {
            int e = EntradaRegla(c, t);
            g.ReglaActiva[e] = E16(l);
            g.ReglaK[e] = E16(l);
            g.ReglaM[e] = E16(l);
        }
    g.ReiniciaAlarma = l.Booleano();
    g.UltimoPunto = l.Booleano();
    g.VistoBueno = l.Booleano();
    g.BitacoraForzosa = l.Booleano();
    g.AjustaLimites = l.Booleano();
    g.ParetoDefectos = l.Booleano();
    g.ParetoCosto = l.Booleano();
    g.ParetoClave = l.Texto();
    NivelAgrupa(l.Texto(), g.NivelAgrupaIni, g.NivelAgrupaFin);
    g.ColEstrato = l.Texto();
    g.Lote105 = E32(l);
    g.Nivel105 = l.Texto();
    g.NCA105 = float(l.Doble());
    g.Lote414 = E32(l);
    g.Nivel414 = l.Texto();
    g.NCA414 = float(l.Doble());
    g.LoteZ19 = E32(l);
    g.NivelZ19 = l.Texto();
    g.NCAZ19 = float(l.Doble());
    g.Refresco = l.Booleano();
    g.RefrescoMs = E32(l);
    g.Lote1916 = E32(l);
    g.NivelVerif1916 = E16(l);
    g.Etapa1916 = Letra(l);
    g.LambdaEWMA = l.Doble();
}

// Builds one line per rejected number. The record has already been corrected by the time this
// runs, so the rejected value comes from `fuera` and the replacement from a default record.
QString AvisoGrafParm(const QString& ruta, const std::vector<ValorFueraDeRango>& fuera, const TablaIdioma* lang) {
    // Without a language table, or when its entry is empty, the built-in English text is used.
    auto texto = [&](int item, const char* porDefecto) {
        const QString t = lang ? lang->T(item, 94) : QString();
        return t.isEmpty() ? QString(porDefecto) : t;
    };
    // The line of each item as the reader counts them (a hand-edited file may put them elsewhere).
    std::vector<int> lineas;
    // Goes through the file a second time just to note the line of each item, so that lineas[i -
    // 1] belongs to item i. If reading stops early, later items show "?" as their line.
    try {
        LectorSecuencial l(ruta);
        while (!l.Fin()) {
            l.Texto();
            lineas.push_back(l.LineaDelItem());
        }
    } catch (const std::exception&) {
        // Only the lines are missing from the message.
    }
    // A freshly built record holds the defaults, from which each range entry picks the value that
    // was put in place of the bad one.
    const GrafParmRec d;
    QStringList r{texto(0, "Numbers of %1 outside the ranges their dialogs allow; their defaults are used:").arg(ruta), ""};
    for (const ValorFueraDeRango& f : fuera) {
        const int i = f.rango->item;
        r << texto(1, "item %1 (%2), line %3: %4 is out of its range (%5); %6 is used")
                 .arg(i)
                 .arg(QLatin1String(f.rango->campo))
                 .arg(i <= int(lineas.size()) ? QString::number(lineas[size_t(i - 1)]) : QString("?"))
                 .arg(QString::number(f.valor))
                 .arg(TextoRango(*f.rango, texto(2, "from %1 to %2"), texto(3, "above %1 and up to %2")))
                 .arg(QString::number(f.rango->valor(d)));
    }
    return r.join("\n");
}

// Mirrors LeeGrafParm item by item; a field added to one must be added at the same place in the
// other. The path is not needed until the final Graba.
void GrabaGrafParm(const QString& ruta, const GrafParmRec& g) {
    EscritorSecuencial w;
    w.Texto(g.LimEspec);
    w.Bare(Bare(g.ColTamano)).Bare(Bare(g.AgrupaAtr)).Entero(g.ColY).Entero(g.Intervalos).Numero(g.Sigmas);
    w.Bare(Bare(g.AcumPareto)).Entero(g.Reservado).Entero(g.PuntosGrafica).Entero(g.MarcarCada);
    w.Bare(Bare(g.Etiqueta)).Bare(Bare(g.PatronFecha)).Bare(Bare(g.MallaVertical)).Entero(g.IdiomaGraf);
    w.Bare(Bare(g.Alarmas)).Bare(Bare(g.Bitacoras)).Bare(Bare(g.IndiceHab)).Bare(Bare(g.DistNormal));
    for (int t = 1; t <= 12; ++t)
        for (int c = 1; c <= 4; ++c) {
            int e = EntradaRegla(c, t);
            w.Campos({QString::number(g.ReglaActiva[e]), QString::number(g.ReglaK[e]), QString::number(g.ReglaM[e])});
        }
    w.Booleano(g.ReiniciaAlarma).Booleano(g.UltimoPunto).Booleano(g.VistoBueno).Booleano(g.BitacoraForzosa);
    w.Booleano(g.AjustaLimites).Booleano(g.ParetoDefectos).Booleano(g.ParetoCosto);
    w.Bare(Bare(g.ParetoClave));
    // The two ends go out as one item, such as 1-16, which NivelAgrupa splits again on reading.
    w.Bare(QString::number(g.NivelAgrupaIni) + "-" + QString::number(g.NivelAgrupaFin));
    w.Bare(Bare(g.ColEstrato));
    // Writes three items that LeeGrafParm reads one by one: number, quoted text, single-precision
    // value. NumSimple keeps the float from being widened to a double with spurious digits.
    auto plan = [&](int32_t lote, const QString& nivel, float nca) {
        w.Campos({QString::number(lote), EscritorSecuencial::Cita(nivel), NumSimple(nca)});
    };
    plan(g.Lote105, g.Nivel105, g.NCA105);
    plan(g.Lote414, g.Nivel414, g.NCA414);
    plan(g.LoteZ19, g.NivelZ19, g.NCAZ19);
    w.Campos({B(g.Refresco), QString::number(g.RefrescoMs)});
    w.Campos({QString::number(g.Lote1916), QString::number(g.NivelVerif1916), EscritorSecuencial::Cita(g.Etapa1916)});
    w.Numero(g.LambdaEWMA);
    w.Graba(ruta);
}

// Sets the fields that have no item in GRAFPARM.ZUL. LeeConf calls it on every load, so values
// given to them during a session do not survive a reload.
void PonNoGuardados(GrafParmRec& g) {
    g.ColEtiqueta = 1;
    g.EscalaAuto = "S";
    g.MinimoHab = 2;
    g.OpcBitacora = {0, 1, 1, 0, 0};
    g.NivelCritico = {0, 0, 1, 1};
    g.HabFuera = 0;
}

// ---- SELEDATA.ZUL ----

namespace {
// Date text that cannot be understood does not stop the load; the item takes what FechaOHoy gives
// for an empty value.
QDateTime FechaItem(LectorSecuencial& l) {
    QDateTime d = FechaDeTexto(l.Texto());
    return d.isValid() ? d : FechaOHoy(QVariant());
}
// A quoted item cannot hold a double quote: it would end the item early and shift every
// item after it.
QString TextoCitable(const QString& s) {
    // The change is not undone on reading: a filter saved as A = "x" comes back as A = 'x'.
    QString r = s.trimmed();
    return r.replace('"', '\'');
}
}  // namespace

// Reads 18 items straight into s without judging their values, which is left to RevisaSeleData.
// Ventana2 has no item here and keeps what the caller had in it.
void LeeSeleData(const QString& ruta, SeleDataRec& s) {
    LectorSecuencial l(ruta);
    s.Filtro = l.Texto();
    s.Columnas = l.Texto();
    s.ModoIni = E16(l);
    s.NumIni = E32(l);
    s.FechaIni = FechaItem(l);
    s.FechaIni2 = FechaItem(l);
    s.FechaIni3 = FechaItem(l);
    s.SubgruposAtras = E32(l);
    s.PeriodoIniDesp = E16(l);
    s.PeriodoIniUnidad = E16(l);
    s.ModoFin = E16(l);
    s.NumFin = E32(l);
    s.FechaFin = FechaItem(l);
    s.FechaFin2 = FechaItem(l);
    s.FechaFin3 = FechaItem(l);
    s.SubgruposAdelante = E32(l);
    s.PeriodoFinDesp = E16(l);
    s.PeriodoFinUnidad = E16(l);
}

void GrabaSeleData(const QString& ruta, const SeleDataRec& s) {
    EscritorSecuencial w;
    w.Texto(TextoCitable(s.Filtro)).Texto(TextoCitable(s.Columnas));
    w.Entero(s.ModoIni).Entero(s.NumIni);
    w.Bare(TextoDeFecha(s.FechaIni)).Bare(TextoDeFecha(s.FechaIni2)).Bare(TextoDeFecha(s.FechaIni3));
    w.Entero(s.SubgruposAtras).Entero(s.PeriodoIniDesp).Entero(s.PeriodoIniUnidad);
    w.Entero(s.ModoFin).Entero(s.NumFin);
    w.Bare(TextoDeFecha(s.FechaFin)).Bare(TextoDeFecha(s.FechaFin2)).Bare(TextoDeFecha(s.FechaFin3));
    w.Entero(s.SubgruposAdelante).Entero(s.PeriodoFinDesp).Entero(s.PeriodoFinUnidad);
    w.Graba(ruta);
}

// Corrects s in place and answers one line per correction, so an empty list means nothing was
// changed. A ModoIni of 9, for example, is reported as "ModoIni = 9" and then takes its default.
QStringList RevisaSeleData(SeleDataRec& s) {
    const SeleDataRec d;
    QStringList r;
    // Both limits are allowed values. The note is made before the field is overwritten, since it
    // has to show the rejected value.
    auto revisa = [&](auto& campo, auto bajo, auto alto, auto defecto, const char* nombre) {
        if (campo < bajo || campo > alto) {
            r << QString("%1 = %2").arg(nombre).arg(campo);
            campo = defecto;
        }
    };
    revisa(s.ModoIni, 0, 6, d.ModoIni, "ModoIni");
    revisa(s.ModoFin, 0, 6, d.ModoFin, "ModoFin");
    revisa(s.PeriodoIniUnidad, 0, 5, d.PeriodoIniUnidad, "PeriodoIniUnidad");
    revisa(s.PeriodoFinUnidad, 0, 5, d.PeriodoFinUnidad, "PeriodoFinUnidad");
    revisa(s.PeriodoIniDesp, 0, 99, d.PeriodoIniDesp, "PeriodoIniDesp");
    revisa(s.PeriodoFinDesp, 0, 99, d.PeriodoFinDesp, "PeriodoFinDesp");
    revisa(s.SubgruposAtras, 1, 9999, d.SubgruposAtras, "SubgruposAtras");
    revisa(s.SubgruposAdelante, 1, 9999, d.SubgruposAdelante, "SubgruposAdelante");
    // Dates are the user's only where a date mode chooses them; other modes write them.
    const QDateTime hoy = QDateTime(QDate::currentDate(), QTime(0, 0));
    // The comma joins the note and the assignment into one statement, so the condition governs
    // both. Missing dates are filled before the comparison below, which then works on two valid
    // ones.
    if (s.ModoIni == 1 && !s.FechaIni.isValid()) r << "FechaIni = ?", s.FechaIni = hoy;
    if (s.ModoFin == 1 && !s.FechaFin.isValid()) r << "FechaFin = ?", s.FechaFin = hoy;
    // A reversed range collapses to its start: from the 10th to the 3rd becomes the 10th for both.
    if (s.ModoIni == 1 && s.ModoFin == 1 && s.FechaFin < s.FechaIni) {
        r << "FechaFin < FechaIni";
        s.FechaFin = s.FechaIni;
    }
    // The second pair counts when Ventana2 is set, and an invalid date in it is left alone instead
    // of being replaced by today.
    if (s.Ventana2 && s.FechaFin2.isValid() && s.FechaIni2.isValid() && s.FechaFin2 < s.FechaIni2) {
        r << QString("FechaFin2 < FechaIni2");
        s.FechaFin2 = s.FechaIni2;
    }
    return r;
}

QString AvisoSeleData(const QStringList& revisados) {
    return "Selección de datos fuera de sus valores; se toman los predeterminados:\n" + revisados.join("\n");
}

// ---- KTIMPRE.ZUL ----

void LeeParamImpre(const QString& ruta, ParamImpreRec& p) {
    // Everything is read into a copy and assigned at the end, so p is untouched when an item
    // fails. Cells above the count read keep the values p already had.
    LectorSecuencial l(ruta);
    ParamImpreRec r = p;
    r.Graficas = E16(l);
    // The count sets how many groups of five numbers follow, so it is checked before it drives the
    // loop and indexes the arrays. With 2 charts, ten numbers come before the three colour flags.
    if (r.Graficas < 1 || r.Graficas > 4)
        throw ErrorVB(err::TipoNoCoincide,
                      "Charts per page must be 1 to 4, not " + QString::number(r.Graficas) + ": " + ruta, "kstr");
    r.Avanzar = l.Booleano();
    for (int i = 1; i <= r.Graficas; ++i) {
        r.Alto[i] = l.Doble();
        r.MargSup[i] = l.Doble();
        r.Ancho[i] = l.Doble();
        r.MargIzq[i] = l.Doble();
        r.Grosor[i] = E16(l);
    }
    r.ColorByN = l.Booleano();
    r.ColorFG = l.Booleano();
    r.ColorBG = l.Booleano();
    // Zero means no cell has been used yet; SiguienteCelda adds one first and so starts at cell 1.
    r.CeldaActual = 0;
    p = r;
}

void GrabaParamImpre(const QString& ruta, const ParamImpreRec& p) {
    EscritorSecuencial w;
    // The clamped count is both written and used for the loop, so the number of groups agrees with
    // it and LeeParamImpre accepts it; a count of 0 is saved as 1.
    int n = std::clamp<int>(p.Graficas, 1, 4);
    w.Entero(n).Entero(p.Avanzar ? 1 : 0);   // the advance flag is 1 or 0, the colour flags -1 or 0
    for (int i = 1; i <= n; ++i)
        w.Numero(p.Alto[i]).Numero(p.MargSup[i]).Numero(p.Ancho[i]).Numero(p.MargIzq[i]).Entero(p.Grosor[i]);
    w.Booleano(p.ColorByN).Booleano(p.ColorFG).Booleano(p.ColorBG);
    w.Graba(ruta);
}

// ---- ColoresV.ZUL ----

namespace {
// Lays out one record: the gradient, then the colours, each right-aligned in ten characters, then
// a line end. Colours go out as signed numbers, so one with its top bit set is negative in the
// file; the cast back to uint32_t in LeePaleta restores the same bits.
QByteArray RegistroPaleta(const PaletaRec& p, int16_t degradado) {
    QString r = AlineaDer(QString::number(degradado), 10);
    for (uint32_t c : p.Color) r += AlineaDer(QString::number(int32_t(c)), 10);
    r += "\r\n";
    return r.toLatin1();
}

// A blank field counts as 0, while other text that is not a whole number throws. Positions in the
// message count from 1, so desde = 10 is reported as characters 11 to 20. Record and line number
// agree because each record ends its line.
long long CampoPaleta(const QByteArray& reg, int desde, int k, const QString& ruta) {
    QByteArray t = reg.mid(desde, 10).trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    long long v = t.toLongLong(&ok);
    if (!ok)
        throw ErrorVB(err::TipoNoCoincide,
                      "Type mismatch: characters " + QString::number(desde + 1) + " to " + QString::number(desde + 10) +
                          " of record " + QString::number(k) + " (line " + QString::number(k) + ") of " + ruta +
                          " are not a whole number.",
                      "kstr");
    return v;
}
}  // namespace

// Record 0 stands for an all-black palette made without touching the file; degradado and
// p.Registro stay as they were. Other records count from 1.
void LeePaleta(const QString& ruta, int k, PaletaRec& p, int16_t& degradado) {
    if (k == 0) {
        p.Color.fill(0);
        return;
    }
    if (k < 0) throw ErrorVB(err::SubindiceFueraDeRango, "Subscript out of range: palette record " + QString::number(k), "kstr");
    QByteArray datos = LeeArchivoGuardado(ruta);   // read again on every redraw
    qsizetype desde = qsizetype(k - 1) * kLargoRegistroPaleta;
    // 220 is 22 fields of ten characters. The line end is not required, so a last record without
    // one can still be read.
    if (datos.size() < desde + 220)
        throw ErrorVB(err::FinDeArchivo,
                      "Input past end of file: palette record " + QString::number(k) + " of " + ruta, "kstr");
    QByteArray reg = datos.mid(desde, 220);
    long long b = CampoPaleta(reg, 0, k, ruta);
    // All fields are converted before p or degradado is assigned, so a bad field leaves both as
    // they were.
    PaletaRec r = p;
    for (int i = 0; i < 21; ++i) r.Color[size_t(i)] = uint32_t(CampoPaleta(reg, 10 + 10 * i, k, ruta));
    // Limited before it is narrowed: 70000 becomes 100, whereas casting first would give 4464.
    degradado = int16_t(std::clamp<long long>(b, -100, 100));
    // Remembers where the palette came from, which is where EligeColor saves it again.
    r.Registro = int16_t(k);
    p = r;
}

// Reads the whole file, replaces one record and writes everything back, so the other records keep
// their contents. A missing file starts out empty, and k of 0 or less has no record to write.
void GrabaPaleta(const QString& ruta, int k, const PaletaRec& p, int16_t degradado) {
    if (k <= 0) return;
    QByteArray datos;
    if (QFileInfo::exists(BuscaArchivo(ruta))) datos = LeeArchivo(ruta);
    const qsizetype desde = qsizetype(k - 1) * kLargoRegistroPaleta;
    // When the file ends before the wanted record, the gap is filled with black records. Taking
    // the byte at i modulo the record length keeps the filler in step, so a record cut off in the
    // middle is completed from the same column on.
    if (datos.size() < desde) {
        const QByteArray negro = RegistroPaleta(PaletaRec{}, 0);
        for (qsizetype i = datos.size(); i < desde; ++i) datos += negro[i % kLargoRegistroPaleta];
    }
    const QByteArray reg = RegistroPaleta(p, degradado);
    // Gives the last record its full length when it is new or lacks its line end. The added bytes
    // need no value, as the replace below overwrites them.
    if (datos.size() < desde + kLargoRegistroPaleta) datos.resize(desde + kLargoRegistroPaleta);
    datos.replace(desde, kLargoRegistroPaleta, reg);
    GrabaArchivo(ruta, datos);
}

bool ColorUsado(const PaletaRec& p, uint32_t color) {
    return std::find(p.Color.begin(), p.Color.end(), color) != p.Color.end();
}

// Red goes in the lowest byte and blue in the third, as in a Windows COLORREF: red 255, green 128,
// blue 0 gives 33023. Transparency is dropped.
uint32_t ColorVB(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }
QColor ColorQt(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Replaces the palette entry that equals colorActual with the colour the user picks. Answers
// false, without a message, when the colour is not in the palette, the choice is cancelled or
// anything throws. If p.Registro is 0 or less, GrabaPaleta writes nothing and the change lives in
// memory alone.
bool EligeColor(Interaccion& ui, const QString& ruta, PaletaRec& p, int16_t degradado, uint32_t colorActual) {
    try {
        // Entries are found by their colour, so two equal ones could not be told apart; this is
        // why a pick that is already in use gets shifted below. The entry being replaced still
        // counts as used, so picking black again for a black entry tries 0x010101 next.
        auto it = std::find(p.Color.begin(), p.Color.end(), colorActual);
        if (it == p.Color.end()) return false;
        auto elegido = ui.Color(ColorQt(colorActual));
        if (!elegido || !elegido->isValid()) return false;
        uint32_t c = ColorVB(*elegido);
        // Moves each part one step towards the middle, so the change is barely visible: 200, 10,
        // 128 becomes 199, 11, 127.
        auto haciaElMedio = [](uint32_t v) {
            uint32_t r = 0;
            for (int s = 0; s < 24; s += 8) {
                uint32_t parte = (v >> s) & 0xFF;
                parte = parte >= 128 ? parte - 1 : parte + 1;
                r |= parte << s;
            }
            return r;
        };
        // Parts at 127/128 swing between the two values; after a bounded number of steps the
        // blue part is walked instead, which always finds a free colour among 21.
        for (int paso = 0; paso < 256 && ColorUsado(p, c); ++paso) c = haciaElMedio(c);
        while (ColorUsado(p, c)) c = (c & 0x00FFFF) | ((((c >> 16) & 0xFF) + 1) & 0xFF) << 16;
        // The file is written from a copy and p follows afterwards, so a failed save leaves the
        // palette in memory as it was.
        PaletaRec nueva = p;
        nueva.Color[size_t(it - p.Color.begin())] = c;
        GrabaPaleta(ruta, nueva.Registro, nueva, degradado);
        p = nueva;
        return true;
    } catch (...) {
        return false;
    }
}

// ---- KTViewer.ZUL ----

void LeeViewers(const QString& ruta, VisoresRec& v) {
    // Pairs of extension and folder are read until the word FIN, in any letter case, or the end of
    // the file. They are gathered in a new record, so v keeps its old lists if reading throws.
    LectorSecuencial l(ruta);
    VisoresRec r;
    while (!l.Fin()) {
        QString ext = l.Texto();
        if (ext.toUpper() == "FIN") break;
        // An extension at the very end without a folder gets an empty one, which keeps both lists
        // the same length.
        QString carpeta = l.Fin() ? QString() : l.Texto();
        r.Extension << ext;
        r.Carpeta << carpeta;
    }
    v = r;
}

void GrabaViewers(const QString& ruta, const VisoresRec& v) {
    EscritorSecuencial w;
    // A folder missing from the shorter list is written as an empty text; leaving it out would
    // make the next extension read as a folder.
    for (qsizetype i = 0; i < v.Extension.size(); ++i)
        w.Campos({EscritorSecuencial::Cita(TextoCitable(v.Extension[i])),
                  EscritorSecuencial::Cita(TextoCitable(i < v.Carpeta.size() ? v.Carpeta[i] : QString()))});
    w.Texto("FIN");
    w.Graba(ruta);
}

// ---- chart scale and printer cells ----

int32_t EscalaH(int32_t a, int32_t n) {
    // Zero or less becomes -n, and a positive value is raised to at least n. With n = 50, both 0
    // and -20 give -50, 30 gives 50 and 80 stays 80. A result of 1 or -1 is then widened to 2 or
    // -2.
    if (a <= 0) a = -n;
    else if (a < n) a = n;
    if (a == 1) a = 2;
    else if (a == -1) a = -2;
    return a;
}

// The result is stored back, so repeated calls differ by sign: a negative scale follows n up and
// down, while a positive one can grow but does not shrink again.
void AjustaEscalaH(GrafParmRec& g, int32_t n) { g.PuntosGrafica = EscalaH(g.PuntosGrafica, n); }

// Steps through the cells in a circle: with two charts per page the calls give 1, 2, 1 and so on.
// The position moves before the size is checked, so after an exception the next call goes on to
// the following cell.
CeldaImpresion SiguienteCelda(ParamImpreRec& p) {
    int n = std::clamp<int>(p.Graficas, 1, 4);
    p.CeldaActual = int16_t(p.CeldaActual + 1);
    if (p.CeldaActual > n || p.CeldaActual < 1) p.CeldaActual = 1;
    const int i = p.CeldaActual;
    const double h = p.Alto[i], t = p.MargSup[i], w = p.Ancho[i], l = p.MargIzq[i];
    if (h == 0 || w == 0)
        throw ErrorVB(err::DivisionPorCero, "Division by zero: print cell " + QString::number(i) + " has no size",
                      "kstr");
    CeldaImpresion c;
    c.celda = p.CeldaActual;
    // The sizes act as percentages of the page, with the chart 480 units high and 640 wide. For h
    // = 50 and t = 10 the page is 960 units high and starts at -96, so the chart begins a tenth of
    // the way down and fills half the height. The width works the same way with 640.
    c.escalaAlto = 48000.0 / h;
    c.escalaAncho = 64000.0 / w;
    c.escalaArriba = -480.0 * t / h;
    c.escalaIzquierda = -640.0 * l / w;
    c.grosor = p.Grosor[i] >= 2 ? p.Grosor[i] : 1;
    return c;
}

// ---- the whole set ----

bool LeeConf(const QString& dirParam, GrafParmRec& grafParm, SeleDataRec& seleData, ParamImpreRec& paramImpre,
             PaletaRec& paleta, Interaccion& ui, const TablaIdioma* lang) {
    // Declared outside the try and set before each read, so the handler can name the file that
    // failed.
    QString ruta;
    try {
        // Each set is read into a copy that starts from the caller's values, so a failure in a
        // later file does not leave the caller with a mixture of old and new settings.
        GrafParmRec g = grafParm;
        ruta = dirParam + "GRAFPARM.ZUL";
        LeeGrafParm(ruta, g);
        // A number out of the range its dialog allows is told and takes its default.
        if (const std::vector<ValorFueraDeRango> f = RevisaGrafParm(g); !f.empty())
            ui.Mensaje(AvisoGrafParm(BuscaArchivo(ruta), f, lang), mb::Exclamation);
        PonNoGuardados(g);
        SeleDataRec s = seleData;
        ruta = dirParam + "SELEDATA.ZUL";
        LeeSeleData(ruta, s);
        // A hand-edited selection is told and takes its defaults; the run goes on.
        if (const QStringList r = RevisaSeleData(s); !r.isEmpty())
            ui.Mensaje(BuscaArchivo(ruta) + "\n\n" + AvisoSeleData(r), mb::Exclamation);
        ParamImpreRec pi = paramImpre;
        ruta = dirParam + "KTIMPRE.ZUL";
        LeeParamImpre(ruta, pi);
        PaletaRec pal = paleta;
        ruta = dirParam + "ColoresV.ZUL";
        // The gradient comes from the palette file but belongs to the chart parameters, so this
        // must run before g is handed over below.
        LeePaleta(ruta, 18, pal, g.Degradado);
        grafParm = g;
        seleData = s;
        paramImpre = pi;
        paleta = pal;
        return true;
    } catch (const std::exception& e) {
        // Numbers outside their ranges were only warned about above; a file that makes its reader
        // throw ends the load here, with the caller's four records unchanged.
        ui.Mensaje(TextoError("Module1. LeeConf.", e, BuscaArchivo(ruta)) + "\n\n", mb::Critical);
        return false;
    }
}

}  // namespace kstr
