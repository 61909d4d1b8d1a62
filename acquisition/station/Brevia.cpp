#include "acquisition/station/Brevia.h"

#include "acquisition/station/Tav.h"
#include "acquisition/station/VatLee.h"
#include "core/base/Rutinas.h"
#include "core/instrument/DecodificaEstacion.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/FiltroAcotado.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <cmath>

namespace kstr {

namespace {

constexpr double kSinLimite = 99999999;
const char* const kCaptionCanal = "Canal";
const char* const kCaptionEtiqueta = "Máquina Hora Caducidad(mmdd) Código";

// A set-up column as text; null is a failure, as reading it as text always was.
QString Columna(const ado::Recordset& rs, const char* campo) {
    const QVariant& v = rs.Value(QString::fromLatin1(campo));
    if (!v.isValid() || v.isNull())
        throw ErrorVB(err::UsoNoValidoDeNull, QString("Invalid use of Null: COMCONFI.") + campo, "TAV2012");
    return v.toString();
}
// A label column of the set-up row: null is blank.
QString Etiqueta(const ado::Recordset& rs, const QString& campo) {
    const QVariant& v = rs.Value(campo);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}
double Doble(const ado::Recordset& rs, const char* campo, const char* tabla) {
    const QVariant& v = rs.Value(QString::fromLatin1(campo));
    if (!v.isValid() || v.isNull())
        throw ErrorVB(err::UsoNoValidoDeNull, QString("Invalid use of Null: ") + tabla + "." + campo, "TAV2012");
    return v.toDouble();
}
QString Numero(double v) { return QString::number(v, 'f', QLocale::FloatingPointShortest); }
QString Dos(int n) { return QString("%1").arg(n, 2, 10, QChar('0')); }

}  // namespace

void CentraEntrada(SolicitudEntrada& s) {
    s.colorFondo = QColor(223, 231, 223);
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    if (!pantalla) return;
    const QSize t = pantalla->size() * 15;
    s.xTwips = (t.width() - 5100) / 2;
    s.yTwips = (t.height() - 2400) / 2;
}

namespace {

const std::pair<const char*, const char*> kAdicionales[] = {{"EAdic1", "EAVal1"}, {"EAdic2", "EAVal2"}, {"EAdic3", "EAVal3"}};

}  // namespace

const QString Brevia::Permitidos = QStringLiteral("0123456789 -ABCDEFGHIJKLMNOPQRSTUVWXYZ");

Brevia::Brevia(TavContexto& ctx, VatLee& lee, Reproductor& reproductor)
    : Habla(reproductor, ctx.Hora(), ctx.Dir.DirPrograma + "Voz/"), ctx_(ctx), lee_(lee) {}

void Brevia::CargaTablas(QString& progreso) {
    const QString dir = ctx_.Cnx.DirConf + "Brevia/";
    progreso = dir + "Tabla_SAP_Proceso. Leyendo ...\n";
    TablaSapProceso.clear();
    PasoMaquina.clear();
    {
        LectorSecuencial f(BuscaArchivo(dir + "TABLA_SAP_PROCESO.TXT"));
        while (!f.Fin()) {
            const QString codigo = f.Texto();
            TablaSapProceso.emplace_back(codigo, f.Texto());
        }
    }
    progreso += "Tabla_SAP_Proceso. Leído.\nPasoMaquina. Leyendo ...\n";
    {
        LectorSecuencial f(BuscaArchivo(dir + "PASOMAQUINA.TXT"));
        while (!f.Fin()) {
            FilaPasoMaquina r;
            r.Maquina = f.Texto();
            r.Formato = f.Texto();
            const long paso = f.Entero();
            if (paso < -32768 || paso > 32767)
                throw ErrorVB(err::Desbordamiento, "Overflow: " + QString::number(paso), f.Ruta());
            r.Paso = int(paso);
            PasoMaquina.push_back(r);
        }
    }
    progreso += "PasoMaquina. Leído.";
    LectorSecuencial g(BuscaArchivo(ctx_.Dir.DirParam + "GRAFPARM.ZUL"));
    for (int i = 0; i < 165; ++i) g.Texto();
    BitacoraForzosa = g.Entero() != 0;
}

QString Brevia::RevisaTxt(const QString& cadena) {
    QString r;
    for (const QChar ch : cadena) {
        if (Permitidos.contains(ch)) {
            r += ch;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            ctx_.ui->Beep();
            Espera(0.2, ctx_.Hora());
        }
    }
    if (r.size() < cadena.size())
        ctx_.ui->Mensaje("Lectura Incorrecta\n" + cadena + "\n\nSolo se permiten " + Permitidos, mb::Exclamation);
    return r;
}

QString Brevia::Teclea(const QString& texto, int puertoActual) {
    if (CanalLeido.isEmpty()) {
        CanalLeido = RevisaTxt(texto);
        return QString::fromUtf8(CanalLeido.isEmpty() ? kCaptionCanal : kCaptionEtiqueta);
    }
    EtiquetaLeida = RevisaTxt(texto);
    {
        PunteroOcupado ocupado(*ctx_.ui);
        Configura(puertoActual, CanalLeido, EtiquetaLeida);
    }
    CanalLeido.clear();
    EtiquetaLeida.clear();
    return QString::fromUtf8(kCaptionCanal);
}

void Brevia::Configura(int p, const QString& canalLeido, const QString& etiqueta) {
    Interaccion& ui = *ctx_.ui;
    // The ports' readings wait while the label is applied and its boxes are open.
    struct Retenido {
        VatLee& l;
        ~Retenido() { l.Retiene(false); }
    } retenido{lee_};
    lee_.Retiene(true);
    const auto procesa = [&](const QString& dato) {
        lee_.Retiene(false);
        lee_.Procesa(p, {}, {}, dato);
    };
    try {
        const double canal = std::trunc(Val(canalLeido));
        if (canal < -32768 || canal > 32767)
            throw ErrorVB(err::Desbordamiento, "Overflow: " + canalLeido, "TAV2012");
        const int c = int(canal);
        const int s = 1;
        const qsizetype b1 = etiqueta.indexOf(' ');
        const qsizetype b2 = b1 < 0 ? -1 : etiqueta.indexOf(' ', b1 + 1);
        const qsizetype b3 = b2 < 0 ? -1 : etiqueta.indexOf(' ', b2 + 1);
        if (b3 < 0) {
            ui.Mensaje("Lectura incorrecta \n" + etiqueta, mb::Exclamation);
            return;
        }
        const QString maquina = etiqueta.left(b1);
        QString caducidad = etiqueta.mid(b2 + 1, b3 - b2 - 1);
        const QString codigo = etiqueta.mid(b3 + 1);
        if (caducidad.size() == 4) {
            // An expiry in January to March read in October to December is of next year.
            const QDate hoy = ctx_.Hora().Ahora().date();
            const int anio = hoy.year() + (hoy.month() >= 10 && Val(caducidad.left(2)) <= 3 ? 1 : 0);
            caducidad += Dos(anio % 100);
        }
        const QString tarima = etiqueta.left(7) + " " + caducidad;

        ado::Recordset& puertos = ctx_.RsPuertos;
        bool hay = !(puertos.Bof() && puertos.Eof());
        if (hay) {
            puertos.MoveFirst();
            hay = puertos.Find("Puert = " + QString::number(p));
        }
        if (!hay) {
            ui.Mensaje("El puerto " + QString::number(p) + " no está definido.", mb::Exclamation);
            return;
        }
        {
            ado::FiltroAcotado f(ctx_.RsCanales, QString("Puert = %1 and Canal = %2").arg(p).arg(c));
            if (ctx_.RsCanales.Bof() && ctx_.RsCanales.Eof()) {
                ui.Mensaje("El canal " + QString::number(c) + " del puerto " + QString::number(p) + " no está definido.",
                           mb::Exclamation);
                return;
            }
        }
        QString carac;
        {
            ado::Recordset& rs = ctx_.RsConfi;
            ado::FiltroAcotado f(rs, QString("Puert = %1 and Canal = %2 and Secue = %3").arg(p).arg(c).arg(s));
            if (rs.Bof() && rs.Eof()) {
                ui.Mensaje("La secuencia " + QString::number(s) + " del canal " + QString::number(c) + " del puerto " +
                               QString::number(p) + " no está definido.",
                           mb::Exclamation);
                return;
            }
            carac = Columna(rs, "Carac");
            const QString producto = Traduce(codigo);
            NuevosLimites(p, c, s, maquina, producto, carac);
            const QString formato = BuscaFormato(producto, carac);
            rs.SetValue("Maqui", maquina.trimmed());
            rs.SetValue("Produ", producto.trimmed());
            if (!formato.isEmpty()) rs.SetValue("Forma", formato.trimmed());
            const QString valores[] = {tarima, codigo, caducidad};
            for (int i = 0; i < 3; ++i) {
                const QString campo = QString::fromLatin1(kAdicionales[i].second);
                const int largo = rs.Fields(campo).DefinedSize();
                rs.SetValue(campo, largo > 0 ? valores[i].left(largo) : valores[i]);
            }
            rs.Update();
        }
        if (c == 3 || c == 4 || c == 5 || c == 8) return;
        if (c == 38) {
            // The colour software's result: the number after the last blank of its last line.
            const QString ruta = ctx_.Inst.ArchivoCMC.isEmpty() ? ctx_.Dir.DirPrograma + "CMC.TXT" : ctx_.Inst.ArchivoCMC;
            LectorSecuencial f(BuscaArchivo(ruta));
            QString registro;
            while (!f.Fin()) registro = f.Linea();
            QString cmc;
            const qsizetype blanco = registro.lastIndexOf(' ');
            if (blanco >= 0) cmc = Numero(Val(registro.mid(blanco)));
            ui.Mensaje("Registro: " + registro + "\nValor CMC: " + cmc, mb::OK, "DataColor");
            procesa(Dos(c) + cmc);
            return;
        }
        SolicitudEntrada pide;
        pide.prompt = "Meta el dato de " + carac + " para\nMáquina \t" + maquina + "\nProducto \t" + codigo +
                      "\nCaducidad \t" + caducidad + "\nTarima \t\t" + tarima;
        pide.titulo = carac;
        CentraEntrada(pide);
        const ResultadoEntrada r = ui.Entrada(pide);
        if (!r.texto.trimmed().isEmpty()) procesa(Dos(c) + r.texto);
    } catch (const std::exception& e) {
        ui.Mensaje(TextoError("Vat. Configura.", e), mb::Exclamation);
    }
}

QString Brevia::Traduce(const QString& original) const {
    for (const auto& [codigo, producto] : TablaSapProceso)
        if (codigo == original) return producto;
    return original;
}

int Brevia::BuscaPaso(const QString& maquina, const QString& formato) {
    const QString m = maquina.trimmed().toUpper(), f = formato.trimmed().toUpper();
    for (const FilaPasoMaquina& r : PasoMaquina)
        if (r.Maquina.trimmed().toUpper() == m && r.Formato.trimmed().toUpper() == f) return r.Paso;
    ctx_.ui->Mensaje("No se encontró " + maquina + "," + formato + " en " + ctx_.Cnx.DirConf +
                         "Brevia/PasoMaquina.Txt. Se usará 1.",
                     mb::Exclamation);
    return 1;
}

ado::Recordset Brevia::Catalogo(ado::Connection& cnx, const QString& sql, const QVariantList& valores) {
    QString cadena = ctx_.Cnx.StrCnxConf;
    OpenDBOK(ctx_, cadena, cnx);
    ado::Recordset rs;
    rs.Open(sql, cnx, valores);
    return rs;
}

QString Brevia::BuscaFormato(const QString& producto, const QString& carac) {
    ado::Connection cnx;
    ado::Recordset rs = Catalogo(cnx, "SELECT CXF.CXFCARAC, FXP.FXPPRODU, FXP.FXPFORMA FROM FXP INNER JOIN CXF ON FXP.FXPFORMA = CXF.CXFFORMA"
            " WHERE FXPPRODU = ? AND CXFCARAC = ?",
            {producto, carac});
    return rs.Eof() ? QString() : rs.Value("FXPFORMA").toString().trimmed();
}

void Brevia::NuevosLimites(int p, int c, int s, const QString& maquina, const QString& producto, const QString& carac) {
    ado::Connection cnx;
    ado::Recordset rs = Catalogo(cnx, "SELECT CXPANALI, CXPLIMIT, CXPLINFE, CXPLSUPE, CXPLINFN, CXPLSUPN, CXPLINFC, CXPLSUPC FROM CXP"
            " WHERE CXPMAQUI = ? AND CXPPRODU = ? AND CXPCARAC = ?",
            {maquina.trimmed(), producto.trimmed(), carac.trimmed()});
    ConfSecueRec& l = ctx_.Tablas.Secue(p, c, s);
    if (rs.Eof()) {
        l.Anali = "V";
        l.Limit = "B";
        l.LInfE = l.LInfN = l.LInfC = -kSinLimite;
        l.LSupE = l.LSupN = l.LSupC = kSinLimite;
        return;
    }
    const ConfSecueRec nuevo{l.Valor, rs.Value("CXPANALI").toString(), rs.Value("CXPLIMIT").toString(),
                             Doble(rs, "CXPLINFE", "CXP"), Doble(rs, "CXPLSUPE", "CXP"), Doble(rs, "CXPLINFN", "CXP"),
                             Doble(rs, "CXPLSUPN", "CXP"), Doble(rs, "CXPLINFC", "CXP"), Doble(rs, "CXPLSUPC", "CXP")};
    l = nuevo;
}

CondicionEtiqueta Brevia::Where() const {
    CondicionEtiqueta w;
    for (const auto& [k, x] : kAdicionales) {
        const QString clave = Etiqueta(ctx_.RsConfi, QString::fromLatin1(k)).trimmed();
        if (!clave.isEmpty()) w.Pares.emplace_back(clave, Etiqueta(ctx_.RsConfi, QString::fromLatin1(x)).trimmed());
    }
    return w;
}

EscrituraBrevia Brevia::Fila() const {
    const ado::Recordset& rs = ctx_.RsConfi;
    EscrituraBrevia w{Columna(rs, "Forma"),
                      Columna(rs, "Maqui"),
                      Columna(rs, "Produ"),
                      fechaLectura_,
                      horaLectura_,
                      Columna(rs, "Opera"),
                      Columna(rs, "Carac").trimmed(),
                      {},
                      {},
                      {},
                      Doble(rs, "DTMP", "COMCONFI")};
    for (int i = 0; i < 3; ++i) {
        w.CaracA[size_t(i)] = Etiqueta(rs, QString::fromLatin1(kAdicionales[i].first)).trimmed();
        w.ValorA[size_t(i)] = Etiqueta(rs, QString::fromLatin1(kAdicionales[i].second));
    }
    return w;
}

void Brevia::Linea(int p, const QString& l) {
    if (lee_.MuestraLinea) lee_.MuestraLinea(p, l);
}

void Brevia::Procesa(int p, int c, int s, const QString& fecha, const QString& hora) {
    fechaLectura_ = fecha;
    horaLectura_ = hora;
    struct Fin {
        QString &f, &h;
        ~Fin() { f.clear(), h.clear(); }
    } fin{fechaLectura_, horaLectura_};
    Interaccion& ui = *ctx_.ui;
    ado::Recordset& rs = ctx_.RsConfi;
    ConfSecueRec& conf = ctx_.Tablas.Secue(p, c, s);
    const QString titulo = QCoreApplication::applicationName();
    // Limits and the logbook remark.
    const QString carac = Columna(rs, "Carac");
    const double v = NumeroEstacion(conf.Valor).value_or(0);
    QString mensaje = "Valor Fuera de Límites.\nCaracterística: " + carac + "\nValor: " + conf.Valor + "\n";
    const bool numerica = conf.Anali == "V" || conf.Anali == "A";
    if (numerica) {
        if (conf.Limit == "B") {
            if (Entre(v, conf.LInfN, conf.LSupN)) mensaje.clear();
            else mensaje += "Límites de Control: " + Numero(conf.LInfN) + " - " + Numero(conf.LSupN) + "\n\nObservación:";
        } else if (conf.Limit == "I") {
            if (v < conf.LInfN) mensaje += "Límite de Control Mínimo: " + Numero(conf.LInfN) + "\n\nObservación:";
            else mensaje.clear();
        } else if (conf.Limit == "S") {
            if (v > conf.LSupN) mensaje += "Límite de Control Máximo: " + Numero(conf.LSupN) + "\n\nObservación:";
            else mensaje.clear();
        }
    } else if (conf.Anali == "D" || conf.Anali == "L") {
        if (!conf.Valor.isEmpty()) conf.Valor[0] = conf.Valor[0].toUpper();
        if (conf.Valor.startsWith('R')) mensaje += "\n\nObservación:";
        else mensaje.clear();
    }
    // A box lets events run: the reading's own set-up row is selected again after each.
    const auto fila = [&] {
        rs.SetFilter(QString("Puert = %1 and Canal = %2 and Secue = %3").arg(p).arg(c).arg(s));
        if (!rs.Bof() || !rs.Eof()) rs.MoveFirst();
    };
    QString bitaco;
    if (!mensaje.isEmpty()) do {
            SolicitudEntrada pide;
            pide.prompt = mensaje;
            pide.titulo = titulo;
            bitaco = ui.Entrada(pide).texto;
            fila();
        } while (BitacoraForzosa && bitaco.size() < 3);
    if (Especial && Especial()) bitaco = "<ME> " + bitaco;
    if (numerica && !Entre(v, conf.LInfE, conf.LSupE)) {
        ui.Mensaje("Valor Fuera de Límites.\nCaracterística: " + carac + "\nValor: " + conf.Valor +
                       "\nLímites de Especificación: " + Numero(conf.LInfE) + " - " + Numero(conf.LSupE) + "\n",
                   mb::Critical);
        fila();
    }

    const CondicionEtiqueta where = Graba(p, c, s, bitaco);
    if (!where.Vacia()) Derivadas(p, where);
    // The channel points at no label until the next one is applied.
    for (const char* campo : {"Forma", "Maqui", "Produ", "EAVal1", "EAVal2", "EAVal3"})
        rs.SetValue(QString::fromLatin1(campo), QStringLiteral("x"));
    rs.Update();
    if (lee_.Contadores) lee_.Contadores(p, true);
    // The value spoken with its sign; a decimal comma reads as the point.
    QString t = SoloPermitidos(conf.Valor, "-.,0123456789");
    t.replace(',', '.');
    Habla.DiNumero(Val(t));
}

CondicionEtiqueta Brevia::Graba(int p, int c, int s, const QString& bitacoLectura) {
    const ConfSecueRec& conf = ctx_.Tablas.Secue(p, c, s);
    const CondicionEtiqueta where = Where();
    if (where.Vacia()) {
        Linea(p, " " + Dos(c) + "/" + Dos(s) + " " +
                     ctx_.TextoO(130, 43, "La secuencia no tiene características de etiqueta (EAdic1 a EAdic3); no se graba."));
        return where;
    }
    EscrituraBrevia w = Fila();
    w.Valor = conf.Valor;
    long& cuenta = ctx_.Tablas.Grabadas[size_t(p)];
    QString bitaco = bitacoLectura;
    int code = codeErr::Grabado;
    {
        PunteroOcupado ocupado(*ctx_.ui);
        GrabaKSTRBrevia(w, bitaco, where, code, cuenta);
    }
    const QString l = LineaFalloHoja(ctx_, code, c, s, w.Forma, w.Maqui, w.Produ, w.Valor);
    if (!l.isEmpty()) Linea(p, l);
    if (code != codeErr::Grabado) return where;
    if (Especial && Especial()) {
        ctx_.ui->Mensaje("La muestra es Especial y solo fue grabada en " + w.Forma, mb::Information);
        return where;
    }
    // The label goes over to the product's other formats.
    ado::Connection cnx;
    ado::Recordset fxp = Catalogo(cnx, "SELECT FXPFORMA FROM FXP WHERE FXPPRODU = ?", {w.Produ});
    for (; !fxp.Eof(); fxp.MoveNext()) {
        const QString forma = fxp.Value(0).toString();
        if (forma.trimmed() == w.Forma.trimmed()) continue;
        EscrituraBrevia o = w;
        o.Forma = forma;
        o.Carac.clear();
        o.Valor.clear();
        QString vacio;
        int otro = 0;
        GrabaKSTRBrevia(o, vacio, where, otro, cuenta);
    }
    return where;
}

void Brevia::Derivadas(int p, const CondicionEtiqueta& where) {
    static const struct {
        const char *clave, *primera, *segunda;
    } kDerivadas[] = {{"ASP", "CONS", "SAB"}, {"ASP_D_1", "CONS_D_1", "SAB_D_1"}, {"ASP_CAD", "CONS_CAD", "SAB_CAD"}};
    ado::Recordset& rs = ctx_.RsConfi;
    const QString carac = Columna(rs, "Carac").trimmed();
    for (const auto& d : kDerivadas) {
        if (carac != QLatin1String(d.clave)) continue;
        for (const auto& [derivada, valor] : {std::pair{d.primera, "A_C5Z"}, std::pair{d.segunda, "A_S5Z"}}) {
            EscrituraBrevia w = Fila();
            w.Carac = QString::fromLatin1(derivada);
            w.Valor = QString::fromLatin1(valor);
            QString bitaco;
            int code = 0;
            GrabaKSTRBrevia(w, bitaco, where, code, ctx_.Tablas.Grabadas[size_t(p)]);
        }
        return;
    }
}

}  // namespace kstr
