#include "acquisition/station/VatLee.h"

#include "acquisition/processing/TavConfigProc.h"
#include "acquisition/station/VatGse.h"
#include "core/base/Rutinas.h"
#include "core/db/Conexion.h"
#include "core/db/Dialecto.h"
#include "core/instrument/DecodificaEstacion.h"
#include "core/instrument/Equipos.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/FiltroAcotado.h"
#include "platform/ports/ClienteTcp.h"
#include "platform/ports/PuertoSerie.h"

#include <QFileInfo>
#include <QLocale>

namespace kstr {

namespace {

constexpr int kPausaMs = 100;      // the wait while a record is incomplete or another is processed
constexpr int kSilencioMs = 2600;  // a record without its end character is taken after this
constexpr int kPoleoMs = 7500;
constexpr int kColectaMs = 2000;   // a filling machine's line must end within this
constexpr int kCicloMs = 60000;    // a filling machine's container cycle after its last "TAH"
const char* const kPideEnvase = "AR365\r\n";
constexpr int kAncho = 95;         // characters of a monitor line
constexpr int kMarcaMs = 1000;     // a weighing indicator: from "+++" to the dial text
constexpr int kOrdenMs = 500;      // and from the dial text to the command
constexpr qsizetype kRegistroMax = 4096;   // the longest record the station takes

ErrorVB ComoErrorVB(const std::exception& e) {
    if (const auto* vb = dynamic_cast<const ErrorVB*>(&e)) return *vb;
    return ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), "TAV2012");
}

// A set-up column as text; null is a failure, as reading it as text always was.
QString Texto(const ado::Recordset& rs, const char* campo) {
    const QVariant& v = rs.Value(QString::fromLatin1(campo));
    if (!v.isValid() || v.isNull())
        throw ErrorVB(err::UsoNoValidoDeNull, QString("Invalid use of Null: COMCONFI.") + campo, "TAV2012");
    return v.toString();
}
// An additional-characteristic column: null is blank.
QString TextoAdic(const ado::Recordset& rs, const char* campo) {
    const QVariant& v = rs.Value(QString::fromLatin1(campo));
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

QString Dos(int n) { return QString("%1").arg(n, 2, 10, QChar('0')); }

}  // namespace

// The reading's date and time as given by a decoder ("yyyymmdd" or "yyyy-MM-dd", "hhnn" or
// "hh:mm:ss"), the clock's where empty.
QDateTime MomentoLectura(const QString& fecha, const QString& hora, const QDateTime& ahora) {
    QDate d = ahora.date();
    QTime t = ahora.time();
    if (!fecha.trimmed().isEmpty()) {
        const QString f = fecha.trimmed();
        d = QDate::fromString(f, f.contains('-') ? "yyyy-MM-dd" : "yyyyMMdd");
    }
    if (!hora.trimmed().isEmpty()) {
        const QString h = hora.trimmed();
        t = h.contains(':') ? QTime::fromString(h, h.size() > 5 ? "hh:mm:ss" : "hh:mm") : QTime::fromString(h, "hhmm");
    }
    if (!d.isValid() || !t.isValid())
        throw ErrorVB(err::TipoNoCoincide, "Type mismatch: " + fecha + " " + hora, "TAV2012");
    return QDateTime(d, QTime(t.hour(), t.minute(), t.second()));
}

QString Banderas(double v, const ConfSecueRec& l) {
    if (!Entre(v, l.LInfC, l.LSupC)) return " ?";
    QString b;
    if (!Entre(v, l.LInfE, l.LSupE)) b += " !";
    if (!Entre(v, l.LInfN, l.LSupN)) b += " *";
    return b;
}

QString LineaMonitor(int canal, int secue, const QDateTime& ahora, const QString& opera, const QString& forma,
                     const QString& maqui, const QString& produ, const QString& carac, const QString& valor,
                     const QString& banderas) {
    QString l = " " + Dos(canal) + "/" + Dos(secue) + " " + ahora.toString("yyyy/MM/dd") + " " +
                ahora.toString("hh:mm:ss") + "  " + AjustaAncho(opera, 8) + " " + AjustaAncho(forma, 8) + " " +
                AjustaAncho(maqui, 8) + " " + AjustaAncho(produ, 16) + " " + AjustaAncho(carac, 8) + "  ";
    // The value gives way to its flags.
    const qsizetype lugar = std::max<qsizetype>(0, kAncho - l.size() - banderas.size());
    return l + valor.left(std::min<qsizetype>(11, lugar)) + banderas;
}

VatLee::VatLee(TavContexto& ctx, const std::array<PuertoSerie*, MAXPUERTO + 1>& comm,
               const std::array<ClienteTcp*, MAXPUERTO + 1>& socket, QObject* parent)
    : QObject(parent), ctx_(ctx), comm_(comm), socket_(socket) {
    for (int p = 1; p <= MAXPUERTO; ++p) {
        pausa_[size_t(p)] = new QTimer(this);
        pausa_[size_t(p)]->setSingleShot(true);
        pausa_[size_t(p)]->setInterval(kPausaMs);
        connect(pausa_[size_t(p)], &QTimer::timeout, this, [this, p] { ComLee(p); });
        silencio_[size_t(p)] = new QTimer(this);
        silencio_[size_t(p)]->setSingleShot(true);
        silencio_[size_t(p)]->setInterval(kSilencioMs);
        connect(silencio_[size_t(p)], &QTimer::timeout, this, [this, p] {
            QByteArray& b = buffer_[size_t(p)];
            if (b.isEmpty() || !ctx_.Tablas.Puerto[size_t(p)].Abierto) return;
            // Another reading goes first; what is whole is cut as usual.
            if (enProceso_) {
                silencio_[size_t(p)]->start(kPausaMs);
                return;
            }
            const PuertoDecodifica& l = ctx_.Tablas.Lectura[size_t(p)];
            const int sep = l.UsaTID ? l.Plantilla.Separador : -1;
            const bool binario = !l.UsaTID && BytesBinariosEstacion(ctx_.Tablas.Puerto[size_t(p)].Conex.trimmed()) > 0;
            if (!binario && b.contains(char(l.FinPuerto))) {
                ComLee(p);
                return;
            }
            const QByteArray crudo = std::exchange(b, QByteArray());
            visto_[size_t(p)] = -1;
            const QString r =
                binario ? Desde1252(crudo)
                        : LimpiaRegistro(crudo, 0, crudo.size(), OpcionesCorte::Estacion(sep >= 0 && sep < 32 ? sep : -1));
            ctx_.ui->Beep();
            try {
                if (!r.isEmpty()) Decodifica(p, r, crudo);
            } catch (const std::exception& e) {
                Error("ComLee", e);
            }
        });
    }
    for (int p = 1; p <= MAXPUERTO; ++p) {
        colecta_[size_t(p)] = new QTimer(this);
        colecta_[size_t(p)]->setSingleShot(true);
        colecta_[size_t(p)]->setInterval(kColectaMs);
        // A line without its line feed in time is dropped.
        connect(colecta_[size_t(p)], &QTimer::timeout, this, [this, p] {
            QByteArray& b = buffer_[size_t(p)];
            if (!b.contains('\n')) b.clear();
            else ComLee(p);
        });
    }
    for (int p : {3, 4}) {
        CommTimer[size_t(p)] = new QTimer(this);
        CommTimer[size_t(p)]->setInterval(0);
        connect(CommTimer[size_t(p)], &QTimer::timeout, this, [this, p] { CommTimer_Timer(p); });
    }
    Demora = [this](int ms, std::function<void()> luego) {
        QTimer::singleShot(ms, Qt::PreciseTimer, this, std::move(luego));
    };
    Timer2.setInterval(kPoleoMs);
    connect(&Timer2, &QTimer::timeout, this, &VatLee::Timer2_Timer);
    Timer2.start();
}

void VatLee::Descarta(int p) {
    if (p < 1 || p > MAXPUERTO) return;
    buffer_[size_t(p)].clear();
    paquetes_[size_t(p)].clear();
    visto_[size_t(p)] = -1;
    ctx_.Tablas.Lectura[size_t(p)].Memoria.Aplazado.reset();
    pausa_[size_t(p)]->stop();
    silencio_[size_t(p)]->stop();
    colecta_[size_t(p)]->stop();
}

bool VatLee::Pendiente(int p) const {
    return !buffer_[size_t(p)].isEmpty() || !paquetes_[size_t(p)].empty() || pausa_[size_t(p)]->isActive() || silencio_[size_t(p)]->isActive() ||
           colecta_[size_t(p)]->isActive();
}

std::vector<QByteArray> PartePaquete(const QByteArray& d, int fin, int binarios) {
    std::vector<QByteArray> r;
    if (binarios > 0) {
        for (qsizetype i = 0; i < d.size(); i += binarios) r.push_back(d.mid(i, binarios));
        return r;
    }
    qsizetype desde = 0;
    if (fin >= 0 && fin < 256)
        for (qsizetype k = d.indexOf(char(fin)); k >= 0; k = d.indexOf(char(fin), desde)) {
            qsizetype hasta = k + 1;
            if (fin == '\r' && hasta < d.size() && d[hasta] == '\n') ++hasta;
            r.push_back(d.mid(desde, hasta - desde));
            desde = hasta;
            if (desde >= d.size()) break;
        }
    if (desde < d.size()) r.push_back(d.mid(desde));
    return r;
}

void VatLee::TomaPaquetes(int p) {
    // Each record an arrival holds, whole, in order.
    const QByteArray d = socket_[size_t(p)]->LeeBytes();
    if (d.isEmpty()) return;
    const PuertoDecodifica& l = ctx_.Tablas.Lectura[size_t(p)];
    const int binarios = l.UsaTID ? 0 : BytesBinariosEstacion(ctx_.Tablas.Puerto[size_t(p)].Conex.trimmed());
    for (QByteArray& x : PartePaquete(d, l.FinPuerto, binarios)) paquetes_[size_t(p)].push_back(std::move(x));
}

void VatLee::Recibe(int p) {
    if (p < 1 || p > MAXPUERTO) return;
    const RegPuerto& r = ctx_.Tablas.Puerto[size_t(p)];
    if (r.TipoC.toUpper() == "TCP/IP") {
        TomaPaquetes(p);
    } else {
        PuertoSerie* c = comm_[size_t(p)];
        // The control hands out one character at a time (its input length).
        if (c->EstaAbierto())
            while (c->CaracteresEsperando() > 0) {
                const QByteArray d = c->LeeBytes();
                if (d.isEmpty()) break;
                buffer_[size_t(p)] += d;
            }
    }
    ComLee(p);
}

void VatLee::ComLee(int p) {
    if (p < 1 || p > MAXPUERTO || !ctx_.Tablas.Puerto[size_t(p)].Abierto) return;
    const QString clave = ctx_.Tablas.Puerto[size_t(p)].Conex.trimmed();
    // One reading at a time: while another is processed (or its box is open) this port
    // waits; within the wait for an incomplete record the bytes gather.
    if (pausa_[size_t(p)]->isActive()) return;
    if (enProceso_) {
        pausa_[size_t(p)]->start();
        return;
    }
    if (clave == "TIMER") {
        try {
            PorEquipo(p, clave, QString(), QByteArray());
        } catch (const std::exception& e) {
            Error("ComLee", e);
        }
        return;
    }
    if (ctx_.Tablas.Puerto[size_t(p)].TipoC.toUpper() == "TCP/IP") {
        std::deque<QByteArray>& q = paquetes_[size_t(p)];
        // What came while this port's own reading was processed raised no event of its own.
        for (TomaPaquetes(p); !q.empty() && ctx_.Tablas.Puerto[size_t(p)].Abierto; TomaPaquetes(p)) {
            const QByteArray d = std::move(q.front());
            q.pop_front();
            if (d.size() > kRegistroMax) {
                Muestra(p, AvisoLargo(p, d.size()));
                continue;
            }
            try {
                Decodifica(p, Desde1252(d), d);
            } catch (const std::exception& e) {
                Error("ComLee", e);
            }
        }
        return;
    }
    if (clave == "MTSX") {
        Llenadora(p);
        return;
    }
    const PuertoDecodifica& l = ctx_.Tablas.Lectura[size_t(p)];
    // A binary device's records are its raw bytes, so many each.
    if (const int n = l.UsaTID ? 0 : BytesBinariosEstacion(clave); n > 0) {
        QByteArray& b = buffer_[size_t(p)];
        while (b.size() >= n && ctx_.Tablas.Puerto[size_t(p)].Abierto) {
            silencio_[size_t(p)]->stop();
            const QByteArray registro = b.left(n);
            b.remove(0, n);
            visto_[size_t(p)] = -1;
            try {
                Decodifica(p, Desde1252(registro), registro);
            } catch (const std::exception& e) {
                Error("ComLee", e);
            }
        }
        if (!buffer_[size_t(p)].isEmpty()) Incompleto(p);
        return;
    }
    // Every whole record the port holds goes at once; the wait applies only to an incomplete
    // one. A template's control-character separator (a tab) stays in the record.
    const int sep = l.UsaTID ? l.Plantilla.Separador : -1;
    while (ctx_.Tablas.Puerto[size_t(p)].Abierto) {
        QByteArray& b = buffer_[size_t(p)];
        if (b.isEmpty()) return;
        QString r;
        qsizetype siguiente = 0;
        if (!CortaRegistro(b, 0, l.FinPuerto, OpcionesCorte::Estacion(sep >= 0 && sep < 32 ? sep : -1), r, siguiente)) {
            if (b.size() > kRegistroMax) {
                // A record that never ends is cut and told, so the port goes on reading.
                Muestra(p, AvisoLargo(p, kRegistroMax));
                b.remove(0, kRegistroMax);
                visto_[size_t(p)] = -1;
                continue;
            }
            Incompleto(p);
            return;
        }
        silencio_[size_t(p)]->stop();
        const QByteArray crudo = b.left(siguiente - 1);
        b.remove(0, siguiente);
        visto_[size_t(p)] = -1;
        if (siguiente - 1 > kRegistroMax) {
            Muestra(p, AvisoLargo(p, siguiente - 1));
            continue;
        }
        try {
            if (!r.isEmpty()) Decodifica(p, r, crudo);
        } catch (const std::exception& e) {
            Error("ComLee", e);
        }
    }
}

void VatLee::Incompleto(int p) {
    // Only bytes that came since the last look restart the silence and the wait.
    const qsizetype n = buffer_[size_t(p)].size();
    if (n == visto_[size_t(p)] || !ctx_.Tablas.Puerto[size_t(p)].Abierto) return;
    visto_[size_t(p)] = n;
    silencio_[size_t(p)]->start(kSilencioMs);
    pausa_[size_t(p)]->start();
}

QString VatLee::AvisoLargo(int p, qsizetype n) const {
    return " " + ctx_.TextoO(140, 43, "Registro de más de 4096 caracteres sin su fin; se descarta:") + " " +
           QString::number(n) + " (" + QString::number(ctx_.Tablas.Lectura[size_t(p)].FinPuerto) + ")";
}

void VatLee::Pausa(int p) {
    // A port an instrument rule has closed keeps nothing pending.
    if (ctx_.Tablas.Puerto[size_t(p)].Abierto) pausa_[size_t(p)]->start();
}

void VatLee::ReintentaEspera(int p) {
    std::deque<Espera>& q = espera_[size_t(p)];
    long& cuenta = ctx_.Tablas.Grabadas[size_t(p)];
    while (!q.empty()) {
        const Espera& e = q.front();
        const int code = GrabaKSTR(e.w, cuenta);
        if (code == codeErr::Ocupada) return;   // still busy: the next pass
        const QString linea = code == codeErr::Grabado
                                  ? " " + Dos(e.c) + "/" + Dos(e.s) + " " +
                                        ctx_.TextoO(146, 43, "Grabada la lectura que esperaba:") + " " + e.w.Valor
                                  : LineaFalloHoja(ctx_, code, e.c, e.s, e.w.Forma, e.w.Maqui, e.w.Produ, e.w.Valor);
        if (!linea.isEmpty()) Muestra(p, linea);
        q.pop_front();
        Cierre(p);
    }
}

void VatLee::Timer2_Timer() {
    // Writes that wait for a busy sheet go first, in order, while no reading is processed.
    if (!enProceso_)
        for (int p = 1; p <= MAXPUERTO; ++p) ReintentaEspera(p);
    for (int p = 1; p <= MAXPUERTO; ++p) {
        const RegPuerto& r = ctx_.Tablas.Puerto[size_t(p)];
        if (!r.Abierto) continue;
        if (r.Conex.trimmed() == "TIMER") ComLee(p);
        else if (comm_[size_t(p)]->EstaAbierto() && comm_[size_t(p)]->CaracteresEsperando() > 0) Recibe(p);
    }
}

void VatLee::CommTimer_Timer(int p) {
    if (p != 3 && p != 4) return;
    ++Envases[size_t(p)];
    if (comm_[size_t(p)]->EstaAbierto()) comm_[size_t(p)]->EscribeBytes(kPideEnvase);
    CommTimer[size_t(p)]->stop();
}

void VatLee::Llenadora(int p) {
    QByteArray& b = buffer_[size_t(p)];
    if (b.isEmpty()) return;
    if (!CommTimer[size_t(p)]) {
        // Only ports 3 and 4 have the filling machine's labels and timer.
        b.clear();
        Muestra(p, " " + ctx_.TextoO(95, 43, "La clave MTSX solo vale en los puertos 3 y 4; se descarta lo recibido."));
        return;
    }
    // Every line that has its line feed, in order; the rest waits at most 2 s from its first
    // character.
    for (qsizetype lf = b.indexOf('\n'); lf >= 0; lf = b.indexOf('\n')) {
        colecta_[size_t(p)]->stop();
        QByteArray r = b.left(lf + 1);
        b.remove(0, lf + 1);
        if (r.endsWith("\r\n")) r.chop(2);
        try {
            LineaLlenadora(p, Desde1252(r));
        } catch (const std::exception& e) {
            Error("ComLee", e);
        }
        if (!ctx_.Tablas.Puerto[size_t(p)].Abierto) return;
    }
    if (!b.isEmpty() && !colecta_[size_t(p)]->isActive()) colecta_[size_t(p)]->start();
}

void VatLee::LineaLlenadora(int p, const QString& linea) {
    qint32& n = Envases[size_t(p)];
    const QString envase = "Llenando Envase ";
    QTimer* ciclo = CommTimer[size_t(p)];
    if (linea.startsWith("TAH")) {
        ++n;
        if (TextoEnvase) TextoEnvase(p, envase + QString::number(n));
        if (n > 1 && comm_[size_t(p)]->EstaAbierto()) comm_[size_t(p)]->EscribeBytes(kPideEnvase);
        ciclo->stop();
        ciclo->setInterval(kCicloMs);
        ciclo->start();
    }
    if (!linea.startsWith("AB")) return;
    const QString peso = QLocale().toString(Val(linea.mid(2)), 'g', QLocale::FloatingPointShortest);
    if (TextoPeso)
        TextoPeso(p, QLocale().toString(ctx_.Hora().Ahora().time(), "hh:mm:ss") + " Peso Neto " +
                         QString::number(n - 1) + " " + peso);
    PorEquipo(p, "MTSX", linea, A1252(linea));
    if (!ciclo->isActive()) {
        n = 0;
        if (TextoEnvase) TextoEnvase(p, envase + "0");
    }
}

void VatLee::Decodifica(int p, const QString& registro, const QByteArray& bytes) {
    PuertoDecodifica& l = ctx_.Tablas.Lectura[size_t(p)];
    if (l.UsaTID) {
        const QString r = l.Plantilla.Separador == -99 ? registro : ExpandeSeparador(registro, l.Plantilla.Separador);
        for (const CampoTID& c : AplicaPlantilla(l.Plantilla, r)) {
            ItemPlantilla = int(c.item - l.Plantilla.Items.data()) + 1;
            const QString canal = c.item->CanalId.isEmpty() ? QString("01") : ("00" + c.item->CanalId).right(2);
            Procesa(p, {}, {}, canal + c.valor);
        }
        return;
    }
    PorEquipo(p, ctx_.Tablas.Puerto[size_t(p)].Conex.trimmed(), registro, bytes);
}

void VatLee::PorEquipo(int p, const QString& codigo, const QString& registro, const QByteArray& bytes) {
    const RegPuerto& puerto = ctx_.Tablas.Puerto[size_t(p)];
    const EntradaEstacion e{p, puerto.Descr, ctx_.Hora().Ahora(), puerto.TipoC.toUpper() != "TCP/IP"};
    const ResultadoEstacion r = DecodificaEstacion(codigo, registro, bytes, e, ctx_.Tablas.Lectura[size_t(p)]);
    if (r.Reinicia) ctx_.Tablas.Canal(p, 1).SecueActual = 0;
    for (const LecturaEstacion& x : r.Lecturas) Procesa(p, x.Fecha, x.Hora, x.Dato);
    if (!bytes.isEmpty() && r.Lecturas.empty() && !r.Aviso && !r.Reinicia && r.Envia.isEmpty() && !r.PideParametros &&
        BytesBinariosEstacion(codigo) > 0)
        Muestra(p, " " + ctx_.TextoO(141, 43, "Registro binario sin lecturas, no se graba:") + " " + bytes.toHex(' '));
    if (!r.Envia.isEmpty()) Envia(p, r.Envia);
    if (r.PideParametros) EnviaParametros(p, *r.PideParametros, r.Marcado, codigo);
    if (r.Aviso) Muestra(p, " " + r.Aviso->Texto());
    if (r.CierraPuerto && CierraPuerto && ctx_.Tablas.Puerto[size_t(p)].Abierto) CierraPuerto(p);
}

void VatLee::Envia(int p, const QString& texto) {
    if (ctx_.Tablas.Puerto[size_t(p)].TipoC.toUpper() == "TCP/IP") {
        if (socket_[size_t(p)]->Estado() == tcp::Conectado) socket_[size_t(p)]->EnviaBytes(A1252(texto));
    } else if (comm_[size_t(p)]->EstaAbierto()) {
        comm_[size_t(p)]->EscribeBytes(A1252(texto));
    }
}

void VatLee::EnviaParametros(int p, int canal, const QString& marcado, const QString& codigo) {
    // The command is made first: when it cannot be, the indicator is not called at all.
    const QString orden = GSEArmaComando(ctx_, p, canal, codigo);
    if (orden.isEmpty()) return;
    Envia(p, "+++");
    const auto abierto = [this, p] { return ctx_.Tablas.Puerto[size_t(p)].Abierto != 0; };
    Demora(kMarcaMs, [=, this] {
        if (!abierto()) return;
        Envia(p, "ATDT0" + marcado + ", WR, CN\r");
        Demora(kOrdenMs, [=, this] {
            if (abierto()) Envia(p, orden);
        });
    });
}

void VatLee::Procesa(int p, const QString& fecha, const QString& hora, const QString& dato) {
    const int c = int(Val(dato.left(2)));
    if (c <= 0 || c > MAXCANAL) return;
    enProceso_ = true;
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{enProceso_};
    TablasEstacion& t = ctx_.Tablas;
    try {
        EstadoCanalRec& ec = t.Canal(p, c);
        const int s = ++ec.SecueActual;
        if (ec.SecueActual >= ec.NumSecues) ec.SecueActual = 0;
        // A reading that has no place is told and counted, never recorded.
        const auto sinLugar = [&](const QString& motivo) {
            Muestra(p, " " + Dos(c) + "/" + Dos(s) + " " + motivo + " " + dato.mid(2));
            ++t.Recibidas[size_t(p)];
            if (Contadores) Contadores(p, false);
        };
        if (s > MAXSECUE) {
            sinLugar(ctx_.TextoO(142, 43, "La secuencia pasa de 50; no se graba:"));
            return;
        }
        ConfSecueRec& conf = t.Secue(p, c, s);
        conf.Valor = dato.mid(2);
        ado::Recordset& rs = ctx_.RsConfi;
        if (!rs.IsOpen()) {
            sinLugar(ctx_.TextoO(143, 43, "La configuración de los canales no está abierta; no se graba:"));
            return;
        }
        ado::FiltroAcotado filtro(rs, QString("Puert = %1 and Canal = %2 and Secue = %3").arg(p).arg(c).arg(s));
        const QDateTime ahora = ctx_.Hora().Ahora();
        if (rs.Bof() && rs.Eof()) {
            Muestra(p, " " + Dos(c) + "/" + Dos(s) + " La configuración del canal " + QString::number(c) +
                           " secuencia " + QString::number(s) + " no existe." + QString(22, ' ') + dato);
            ++t.Recibidas[size_t(p)];
            if (Contadores) Contadores(p, false);
            ec.SecueActual = 0;
            return;
        }
        rs.MoveFirst();
        const PuertoDecodifica& l = t.Lectura[size_t(p)];
        if (l.UsaTID && ItemPlantilla >= 1 && ItemPlantilla <= int(l.Plantilla.Items.size())) {
            const QString col = l.Plantilla.Items[size_t(ItemPlantilla - 1)].Columna;
            static const std::pair<const char*, const char*> kClaves[] = {
                {"@FORMA", "Forma"}, {"@MAQUI", "Maqui"}, {"@PRODU", "Produ"}};
            for (const auto& [marca, campo] : kClaves)
                if (col == QLatin1String(marca)) {
                    const QString v = conf.Valor.trimmed();
                    rs.SetValue(QString::fromLatin1(campo), v.isEmpty() ? QString("XXX") : v);
                    rs.Update();
                    return;
                }
            if (!col.isEmpty() && Texto(rs, "Carac") != col) {
                rs.SetValue("Carac", col);
                rs.Update();
            }
        }
        const QString opera = Texto(rs, "Opera"), forma = Texto(rs, "Forma"), maqui = Texto(rs, "Maqui"),
                      produ = Texto(rs, "Produ"), carac = Texto(rs, "Carac");
        const double v = NumeroEstacion(conf.Valor).value_or(0);
        const bool numerica = conf.Anali == "V" || conf.Anali == "A";
        Muestra(p, LineaMonitor(c, s, ahora, opera, forma, maqui, produ, carac, conf.Valor,
                                numerica ? Banderas(v, conf) : QString()));
        ++t.Recibidas[size_t(p)];
        if (Contadores) Contadores(p, false);
        if (!Entre(v, conf.LInfC, conf.LSupC)) {
            ctx_.ui->Beep();
            return;
        }
        if (PasosPerfil && PasosPerfil(p, c, s, fecha, hora)) return;
        Graba(p, c, s, fecha, hora);
        Cierre(p);
    } catch (const std::exception& e) {
        const ErrorVB x = ComoErrorVB(e);
        QString m = "Vat. Procesa.\n\n" + x.Fuente() + "\n" + QString::number(x.Numero()) + ".- " + x.Descripcion();
        if (x.Numero() != ado::err::ElementoNoEncontrado || !ctx_.CnConf) {
            ctx_.ui->Mensaje(m, mb::Exclamation);
            return;
        }
        m += "\n\nFields COMConfi EAdic3 and EAVal3 will be created next.";
        ctx_.ui->Mensaje(m, mb::Exclamation);
        // Only what is missing is added; the database stays open and its record sets reopen.
        try {
            ctx_.RsConfi.Close();
            ActualizaTavConf(*ctx_.CnConf);
        } catch (const std::exception& e2) {
            ctx_.ui->Mensaje("Vat. Procesa.\n" + ComoErrorVB(e2).Descripcion(), mb::Exclamation);
        }
        if (Recarga) Recarga();
    }
}

void VatLee::Graba(int p, int c, int s, const QString& fecha, const QString& hora) {
    ado::Recordset& rs = ctx_.RsConfi;
    TablasEstacion& t = ctx_.Tablas;
    const ConfSecueRec& conf = t.Secue(p, c, s);
    EscrituraHoja w{Texto(rs, "Forma"), Texto(rs, "Maqui"), Texto(rs, "Produ"), Texto(rs, "Carac").trimmed(),
                    fecha, hora, Texto(rs, "Opera"), conf.Valor, 0};
    const QVariant dtmp = rs.Value("DTMP");
    if (!dtmp.isValid() || dtmp.isNull())
        throw ErrorVB(err::UsoNoValidoDeNull, "Invalid use of Null: COMCONFI.DTMP", "TAV2012");
    w.DTMP = dtmp.toDouble();
    long& cuenta = t.Grabadas[size_t(p)];
    PunteroOcupado ocupado(*ctx_.ui);
    // An undated reading keeps the moment it came, also when its write has to wait.
    if (w.Fecha.trimmed().isEmpty() && w.Hora.trimmed().isEmpty()) {
        const QDateTime ahora = ctx_.Hora().Ahora();
        w.Fecha = ahora.toString("yyyy-MM-dd");
        w.Hora = ahora.toString("hh:mm:ss");
    }
    // Each write that fails tells its own line: the pairs' success hides nothing. A write to
    // a busy sheet waits, after those of the port that wait already.
    const auto falla = [&](const EscrituraHoja& x) {
        const int code = espera_[size_t(p)].empty() ? GrabaKSTR(x, cuenta) : codeErr::Ocupada;
        if (code == codeErr::Ocupada) espera_[size_t(p)].push_back({x, c, s});
        const QString linea = LineaFalloHoja(ctx_, code, c, s, x.Forma, x.Maqui, x.Produ, x.Valor);
        if (!linea.isEmpty()) Muestra(p, linea);
    };
    falla(w);
    static const std::pair<const char*, const char*> kPares[] = {
        {"EAdic1", "EAVal1"}, {"EAdic2", "EAVal2"}, {"EAdic3", "EAVal3"}};
    for (const auto& [k, x] : kPares) {
        const QString clave = TextoAdic(rs, k).trimmed(), valor = TextoAdic(rs, x);
        if (clave.isEmpty() || valor.trimmed().isEmpty()) continue;
        EscrituraHoja a = w;
        a.Carac = clave;
        a.Valor = valor;
        a.DTMP = 999;
        falla(a);
    }
}

QString LineaFalloHoja(const TavContexto& ctx, int code, int c, int s, const QString& forma, const QString& maqui,
                       const QString& produ, const QString& valor) {
    const QString prefijo = " " + Dos(c) + "/" + Dos(s) + " ";
    const QString f = forma.trimmed(), m = maqui.trimmed(), r = produ.trimmed();
    const QString datos = ctx.Cnx.DirDatos;
    switch (code) {
    case codeErr::SinFormato: return prefijo + ctx.Lang.T(9, 43) + " " + datos + f;
    case codeErr::SinMaquina: return prefijo + ctx.Lang.T(9, 43) + " " + datos + f + "/" + m;
    case codeErr::SinHoja: return prefijo + ctx.Lang.T(10, 43) + " " + datos + f + "/" + m + "/" + r + ".MDB";
    case codeErr::SinTabla: return "Invalid name: Datos_" + f + "_" + m + "_" + r;
    case codeErr::SinNumero:
        return prefijo + ctx.TextoO(94, 43, "Valor sin número, no se graba:") + " " + valor;
    case codeErr::Ocupada:
        return prefijo + ctx.TextoO(145, 43, "La hoja está ocupada; la lectura espera:") + " " + valor;
    case codeErr::FueraDeRango:
        return prefijo + ctx.TextoO(144, 43, "Valor que la columna no admite, no se graba:") + " " + valor;
    default: return {};
    }
}

std::optional<QVariant> ValorColumna(const ado::InfoColumna& col, const QString& texto, int& code) {
    // "12,5" is 12.5 and "1E3" 1000, as the main program's capture reads them.
    bool hay = false;
    const std::optional<double> v = NumeroEstacion(texto, &hay);
    if (!hay) {
        code = codeErr::SinNumero;
        return std::nullopt;
    }
    const auto cabe = [&](double menor, double mayor) { return v && *v >= menor && *v <= mayor; };
    bool bien = v.has_value();
    switch (col.tipo) {
    case ado::adSmallInt: bien = cabe(-32768, 32767); break;
    case ado::adInteger: bien = cabe(-2147483648.0, 2147483647.0); break;
    case ado::adBigInt: bien = cabe(-9.2e18, 9.2e18); break;
    case ado::adSingle: bien = cabe(-3.402823e38, 3.402823e38); break;
    case ado::adBoolean: bien = cabe(-1, 1); break;
    default: break;
    }
    if (!bien) {
        code = codeErr::FueraDeRango;
        return std::nullopt;
    }
    return QVariant(*v);
}

int DireccionHoja(const TavContexto& ctx, const QString& forma, const QString& maqui, const QString& produ,
                  QString& conDat, QString& tabla) {
    const QString tipo = ctx.Cnx.TipoCnx;
    const QString f = forma.trimmed(), m = maqui.trimmed(), r = produ.trimmed();
    conDat.clear();
    tabla.clear();
    if (tipo == kJet4) {
        const QString base = ctx.Cnx.DirDatos;
        const QString rf = BuscaArchivo(base + f);
        if (f.isEmpty() || !QFileInfo::exists(rf)) return codeErr::SinFormato;
        const QString rm = BuscaArchivo(rf + "/" + m);
        if (m.isEmpty() || !QFileInfo::exists(rm)) return codeErr::SinMaquina;
        const QString hoja = BuscaArchivo(rm + "/" + r + ".MDB");
        if (r.isEmpty() || !QFileInfo(hoja).isFile()) return codeErr::SinHoja;
        conDat = ConnStr(ctx.Cnx, kJet4, hoja);
        tabla = "Datos";
    } else if (tipo == kSqlServer || tipo == kSybase9) {
        conDat = ConnStr(ctx.Cnx, tipo, ctx.Cnx.Catalogo + "DATA");
        tabla = "Datos_" + f + "_" + m + "_" + r;
    }
    return codeErr::Grabado;
}

int VatLee::GrabaKSTR(const EscrituraHoja& w, long& cuenta) {
    const QString tipo = ctx_.Cnx.TipoCnx;
    QString conDat, tabla;
    if (const int code = DireccionHoja(ctx_, w.Forma, w.Maqui, w.Produ, conDat, tabla); code != codeErr::Grabado)
        return code;
    const QString llamada = "Vat. GrabaKSTR(" +
                            QStringList{w.Forma, w.Maqui, w.Produ, w.Carac, w.Fecha, w.Hora, w.Opera, w.Valor,
                                        QString::number(w.DTMP)}
                                .join(", ") +
                            ").";
    const auto falla = [&](const ErrorVB& e) {
        ctx_.ui->Mensaje(llamada + "\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " + e.Descripcion(),
                         mb::Critical);
        return codeErr::Fallo;
    };
    if (conDat.isEmpty())
        return falla(ErrorVB(err::SinNumero, "No data sheet address for the database kind " + tipo, "TAV2012"));
    ctx_.ConDat = conDat;
    try {
        // The sheets written in one pass of the event loop stay open until it ends.
        std::unique_ptr<HojaAbierta>& h = hojas_[conDat];
        if (!h) {
            auto nueva = std::make_unique<HojaAbierta>();
            nueva->cnx.Open(conDat);
            nueva->cols = nueva->cnx.Columnas(tabla);
            h = std::move(nueva);
            QTimer::singleShot(0, this, [this] { hojas_.clear(); });
        }
        ado::Connection& cnx = h->cnx;
        const std::vector<ado::InfoColumna> cols = h->cols;
        if (cols.empty()) {
            hojas_.erase(conDat);
            return codeErr::SinTabla;
        }
        // The characteristic must be a column of the sheet; its name reaches SQL quoted.
        const ado::InfoColumna* col = nullptr;
        for (const auto& ci : cols)
            if (ci.nombre.compare(w.Carac, Qt::CaseInsensitive) == 0) col = &ci;
        if (!col || w.Carac.isEmpty())
            throw ErrorVB(ado::err::ElementoNoEncontrado, "Item not found in this collection: " + w.Carac, "TAV2012");
        const bool texto = col->tipo == ado::adVarWChar || col->tipo == ado::adVarChar;
        QVariant valor = w.Valor;
        if (!texto) {
            int code = codeErr::Grabado;
            const std::optional<QVariant> v = ValorColumna(*col, w.Valor, code);
            if (!v) return code;
            valor = *v;
        }
        const QString t = TablaSQL(tipo, tabla), k = CampoSQL(tipo, col->nombre);
        const QString top = tipo == kJet4 ? QString() : QString("TOP 1 ");
        const QString limite = tipo == kJet4 ? QString(" LIMIT 1") : QString();
        // The clock in whole seconds, as the rows' dates are kept.
        QDateTime ahora = ctx_.Hora().Ahora();
        ahora = ahora.addMSecs(-ahora.time().msec());
        // The write lock first: the newest row read below is still the newest when written.
        cnx.BeginTransEscritura();
        try {
            ado::Recordset rs;
            rs.Open("SELECT " + top + "N, FECHA, " + k + " FROM " + t + " ORDER BY N DESC" + limite, cnx);
            bool nueva = rs.Eof();
            qint64 n = 0;
            if (!nueva) {
                n = rs.Value(0).toLongLong();
                const QDateTime fila = rs.Value(1).toDateTime();
                const double edad = double(fila.msecsTo(ahora)) / 1000.0;
                // A row dated ahead of the reading by more than the window (another
                // instrument's clock running fast) is no row of this reading either.
                QDateTime lectura = ahora;
                try {
                    lectura = MomentoLectura(w.Fecha, w.Hora, ahora);
                } catch (const ErrorVB&) {
                }
                const double delante = double(lectura.msecsTo(fila)) / 1000.0;
                nueva = edad > w.DTMP || delante > w.DTMP || !rs.Value(2).isNull();
            }
            rs.Close();
            if (nueva) {
                const QDateTime cuando = MomentoLectura(w.Fecha, w.Hora, ahora);
                bool ok = false;
                const int turno = TurnoDe(ctx_.Turnos, cuando.time()).trimmed().toInt(&ok);
                if (!ok)
                    throw ErrorVB(err::TipoNoCoincide, "Type mismatch: TURNO " + TurnoDe(ctx_.Turnos, cuando.time()),
                                  "TAV2012");
                cnx.Execute("INSERT INTO " + t + " (FECHA, TURNO, OPERADOR, " + k + ") VALUES (?, ?, ?, ?)",
                            {cuando, turno, w.Opera, valor});
            } else {
                cnx.Execute("UPDATE " + t + " SET " + k + " = ? WHERE N = ?", {valor, n});
            }
            cnx.CommitTrans();
        } catch (...) {
            try {
                cnx.RollbackTrans();
            } catch (...) {
            }
            throw;
        }
        ++cuenta;   // only once the sheet holds it
        return codeErr::Grabado;
    } catch (const std::exception& e) {
        hojas_.erase(conDat);
        const ErrorVB x = ComoErrorVB(e);
        if (x.Numero() == -2147217865) return codeErr::SinTabla;
        if (x.Numero() == ado::err::Bloqueado) return codeErr::Ocupada;
        return falla(x);
    }
}

void VatLee::Error(const QString& rutina, const std::exception& e) {
    const ErrorVB x = ComoErrorVB(e);
    ctx_.ui->Mensaje("Vat. " + rutina + ".\n" + x.Fuente() + "\n" + QString::number(x.Numero()) + ".- " + x.Descripcion(),
                     mb::Critical);
}

}  // namespace kstr
