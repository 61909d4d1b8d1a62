/*
 * Loads the station's set-up, numbers each channel's sequences, and opens and closes the ports,
 * handing what an open port receives to Lee. IniArch must succeed first, because IniSecue, IniMux
 * and OpenPuertos do nothing without CnConf; IniMux fills the Conex by which AbreCierra and
 * ConnectAbre choose how to open, so it goes before OpenPuertos. The flag Abierto (-1 open, 0
 * closed) decides whether arrivals are read or dropped. Waiting for a TCP connection lets events
 * run, so generacion_, esperando_ and terminando_ tell a call that resumes whether its work still
 * stands.
 */
#include "acquisition/station/VatProc.h"

#include "acquisition/station/Tav.h"
#include "acquisition/station/VatLee.h"
#include "core/base/Rutinas.h"
#include "core/db/Conexion.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/FiltroAcotado.h"
#include "platform/ports/ClienteTcp.h"
#include "platform/ports/PuertoSerie.h"

#include <QFile>
#include <cmath>
#include <map>

namespace kstr {

namespace {

// Compared with msecsTo on the station's clock, hence in milliseconds: EsperaTcp gives up once
// more than 10 s have passed.
constexpr int kEsperaTcpMs = 10000;

// Gives the handlers one shape of error to report: an ErrorVB keeps its number and source, and
// another exception takes the number SinNumero with its text read as UTF-8.
ErrorVB ComoErrorVB(const std::exception& e) {
    if (const auto* vb = dynamic_cast<const ErrorVB*>(&e)) return *vb;
    return ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), "TAV2012");
}

// "Vat. <routine>." and the error, as the window's routines report it.
QString TextoVat(const QString& rutina, const ErrorVB& e) {
    return "Vat. " + rutina + ".\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " + e.Descripcion();
}

// Null and invalid values become an empty text, so callers may trim and compare without a test of
// their own, but can no longer tell null from empty.
QString TextoDe(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); }

// The numeric value of a field: a number as it is, a text by its leading number, null 0.
double NumeroDe(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) return Val(v.toString());
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : Val(v.toString());
}

// A number as a 16-bit integer, rounded half to even; overflow outside its range.
int Entero16(double v) {
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    const double r = std::nearbyint(v);
    // The range is tested after rounding: 32767.4 passes as 32767, while 32767.5 becomes 32768 and
    // throws. The finite test is needed for NaN, which would pass both comparisons.
    if (!std::isfinite(r) || r < -32768 || r > 32767)
        throw ErrorVB(err::Desbordamiento, "Overflow: " + QString::number(v), "TAV2012");
    return int(r);
}

// Rounds and checks as Entero16 does. The bounds are written as literals, so the range stays 32
// bits where long is wider.
long Entero32(double v) {
    const double r = std::nearbyint(v);
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0)
        throw ErrorVB(err::Desbordamiento, "Overflow: " + QString::number(v), "TAV2012");
    return long(r);
}

// A whole number of a key column; null or no number is a failure.
int EnteroClave(const ado::Recordset& rs, const char* campo) {
    const QVariant& v = rs.Value(QString::fromLatin1(campo));
    if (!v.isValid() || v.isNull())
        throw ErrorVB(err::UsoNoValidoDeNull, QString("Invalid use of Null: ") + campo, "TAV2012");
    bool ok = false;
    // Stricter than NumeroDe: the whole text must be a number, so "12" is taken and "12a" is a
    // type mismatch, not 12.
    const double d = v.toDouble(&ok);
    if (!ok) throw ErrorVB(err::TipoNoCoincide, QString("Type mismatch: ") + campo + " [" + v.toString() + "]", "TAV2012");
    return Entero16(d);
}

// Only a set without rows stands at both ends at once; one walked to its end has Eof alone.
// Callers test this before MoveFirst, which has no row to go to in an empty set.
bool Vacio(const ado::Recordset& rs) { return rs.Bof() && rs.Eof(); }

// The eight limit columns of CXP in the order they are copied.
const char* const kColumnasCxp[] = {"CXPANALI", "CXPLIMIT", "CXPLINFE", "CXPLSUPE",
                                    "CXPLINFN", "CXPLSUPN", "CXPLINFC", "CXPLSUPC"};

}  // namespace

// Appends one line to the monitor's file. A failure is answered through the result and `error`,
// not thrown, and `error` is left untouched on success.
bool AnadeMonitor(const TavContexto& ctx, const QString& texto, QString& error) {
    const QString ruta = BuscaArchivo(ctx.Dir.DirParam + "TavMonitor.txt");
    QFile f(ruta);
    const QByteArray linea = A1252(texto + "\r\n");
    // A short write counts as a failure, and the flush brings out an error of Qt's buffered data
    // here instead of at the close, where nobody would see it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(linea) != linea.size() || !f.flush()) {
        error = ruta + "\n" + f.errorString();
        return false;
    }
    return true;
}

// The texts an instrument gets right after its serial port opens; ConnectAbre sends them in this
// order and adds a carriage return to each. The code is compared with its case, and an unlisted
// one gets nothing.
QStringList TextosIniciales(const QString& codigo) {
    const QString c = codigo.trimmed();
    if (c == "XRITE") return {" os"};
    if (c == "DL-10") return {"S1" + QString(QChar(65)) + "1000"};
    if (c == "PEL10") return {"$RE 0", "$RA 3", "$AZ"};
    if (c == "MIG-1" || c == "MUX40") return {" "};
    if (c == "MIG-2" || c == "MX200") return {"R"};
    return {};
}

VatProc::VatProc(TavContexto& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
    // Each port gets both a serial and a TCP object, because its kind is known only when
    // ConnectAbre reads the instrument's row. Entry 0 of both arrays is not filled. The objects
    // are children of this one, so Qt deletes them with it.
    for (int p = 1; p <= MAXPUERTO; ++p) {
        Comm[size_t(p)] = new PuertoSerie(p, this);
        Comm[size_t(p)]->setObjectName("Comm" + QString::number(p));
        Socket[size_t(p)] = new ClienteTcp(p, this);
        Socket[size_t(p)]->setObjectName("Socket" + QString::number(p));
        connect(Comm[size_t(p)], &PuertoSerie::Recibe, this, [this](int i, int) { AlRecibir(i); });
        connect(Socket[size_t(p)], &ClienteTcp::DatosLlegados, this, [this](int i, int) { AlRecibir(i); });
    }
    // Lee keeps references to the two arrays, not copies, so they must outlive it as members of
    // this object; it is built once they are filled.
    Lee = new VatLee(ctx_, Comm, Socket, this);
    // An instrument rule's close is the close button's: lamp, flag and stored flag.
    Lee->CierraPuerto = [this](int p) {
        // AbreCierra toggles, so without this test a request to close a port already closed would
        // open it.
        if (ctx_.Tablas.Puerto[size_t(p)].Abierto == -1) AbreCierra(p);
    };
}

VatProc::~VatProc() = default;

void VatProc::AlRecibir(int p) {
    // What a port shown closed receives is dropped, unless it is being opened; an open
    // port's data waits for the station's reading.
    if (p < 1 || p > MAXPUERTO || esperando_[size_t(p)] || terminando_) return;
    if (ctx_.Tablas.Puerto[size_t(p)].Abierto) {
        Lee->Recibe(p);
        return;
    }
    // The bytes are read only to empty the port, so that stale data is not taken for a reading
    // once it is opened.
    if (Comm[size_t(p)]->EstaAbierto()) (void)Comm[size_t(p)]->LeeBytes();
    (void)Socket[size_t(p)]->LeeBytes();
}

// ------------------------------------------------------------------ the configuration

bool VatProc::IniArch() {
    if (terminando_) return false;
    // A failure keeps the database in use before, with its connection string.
    const QString antes = ctx_.ConnConf;
    try {
        const QString ruta = BuscaArchivo(RutaTavConf(ctx_));
        ctx_.ConnConf = ConnStr(ctx_.Cnx, kJet4, ruta);
        // The connection and the three record sets are built in locals and moved into the context
        // only when all have opened; a failure at the last query still leaves the former set
        // whole.
        auto cn = std::make_unique<ado::Connection>();
        if (!OpenDBOK(ctx_, ctx_.ConnConf, *cn)) {
            // With no former connection there is nothing to return to, and the new string stays.
            if (ctx_.CnConf) ctx_.ConnConf = antes;
            return false;
        }
        ado::Recordset puertos, canales, confi;
        puertos.Open("Select * from COMPUERTOS order by Puert", *cn);
        canales.Open("Select * from COMCANALES order by Puert, Canal", *cn);
        confi.Open("Select * from COMCONFI order by Puert, Canal, Secue", *cn);
        // The record sets are replaced before CnConf, so the old ones are gone before the
        // connection they were opened on is destroyed.
        ctx_.RsPuertos = std::move(puertos);
        ctx_.RsCanales = std::move(canales);
        ctx_.RsConfi = std::move(confi);
        ctx_.CnConf = std::move(cn);
        return true;
    } catch (const std::exception& e) {
        if (ctx_.CnConf) ctx_.ConnConf = antes;
        ctx_.ui->Mensaje(TextoVat("IniArch", ComoErrorVB(e)), mb::Critical);
        return false;
    }
}

// Renumbers the sequences of each channel from 1 without gaps and keeps their count in NumSecues.
// Stored numbers 1, 3, 4 become 1, 2, 3, and only the two rows that differ are written.
void VatProc::IniSecue() {
    if (terminando_ || !ctx_.CnConf) return;
    ado::Recordset& canales = ctx_.RsCanales;
    ado::Recordset& confi = ctx_.RsConfi;
    QStringList fuera;
    try {
        if (Vacio(canales)) return;
        // Both record sets stand in the order of port and channel: one walk through the
        // sequences numbers every channel.
        ado::FiltroAcotado todas(confi, QString());
        ctx_.CnConf->BeginTrans();
        try {
            // The sequences may be empty even though the channels are not; each channel in range
            // then gets a count of 0.
            if (!Vacio(confi)) confi.MoveFirst();
            for (canales.MoveFirst(); !canales.Eof(); canales.MoveNext()) {
                const int p = EnteroClave(canales, "Puert"), c = EnteroClave(canales, "Canal");
                // Such a channel has no place in the tables. Its sequences are left as they are
                // and passed over by the `antes` loop of the next channel in range.
                if (!TablasEstacion::EnRango(p, c)) {
                    fuera << QString("%1/%2").arg(p).arg(c);
                    continue;
                }
                // Compares by port, then channel. It moves the walk past sequences whose channel
                // has no row of its own, which would otherwise block the channels after them.
                const auto antes = [&] {
                    const int pp = EnteroClave(confi, "Puert");
                    return pp < p || (pp == p && EnteroClave(confi, "Canal") < c);
                };
                const auto delCanal = [&] {
                    return EnteroClave(confi, "Puert") == p && EnteroClave(confi, "Canal") == c;
                };
                while (!confi.Eof() && antes()) confi.MoveNext();
                int n = 0;
                // Rows come in ascending Secue, so a number moves down into a gap already passed:
                // with 1, 3, 4 the 3 becomes 2 before the 4 becomes 3.
                for (; !confi.Eof() && delCanal(); confi.MoveNext()) {
                    ++n;
                    if (EnteroClave(confi, "Secue") != n) {
                        confi.SetValue("Secue", n);
                        confi.Update();
                    }
                }
                ctx_.Tablas.Canal(p, c).NumSecues = n;
            }
        } catch (...) {
            // What was numbered stays: every channel keeps distinct numbers.
            ctx_.CnConf->CommitTrans();
            // Passed on to the outer handler, which shows the error; the channels out of range are
            // still told after it.
            throw;
        }
        ctx_.CnConf->CommitTrans();
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoVat("IniSecue", ComoErrorVB(e)), mb::Critical);
    }
    // Told after the commit, so the transaction is not held open while the message is shown.
    if (!fuera.isEmpty())
        ctx_.ui->Mensaje("Vat. IniSecue.\n" +
                             ctx_.TextoO(93, 43, "Channels of COMCANALES out of range, not numbered (port/channel):") +
                             " " + fuera.join(", "),
                         mb::Exclamation);
}

// Copies each row's Conex into the port table, where AbreCierra looks for "NADA", "TIMER" or an
// instrument's code. A port without a row keeps the Conex it had.
void VatProc::IniMux() {
    if (terminando_ || !ctx_.CnConf) return;
    ado::Recordset& rs = ctx_.RsPuertos;
    try {
        if (Vacio(rs)) return;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const int p = EnteroClave(rs, "Puert");
            // Rows outside the range are passed over silently here; OpenPuertos names those below
            // 0 or above MAXPUERTO.
            if (p >= 1 && p <= MAXPUERTO) ctx_.Tablas.Puerto[size_t(p)].Conex = TextoDe(rs.Value("Conex"));
        }
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoVat("IniMux", ComoErrorVB(e)), mb::Critical);
    }
}

// Closes both objects of each port whatever its flag says, since a port still being awaited is not
// yet flagged open. The stored Open column is not touched, unlike in AbreCierra, so the next
// OpenPuertos finds the ports as they were left.
void VatProc::CierraPuertos() {
    for (int p = 1; p <= MAXPUERTO; ++p) {
        Comm[size_t(p)]->Cierra();
        Socket[size_t(p)]->Cierra();
        Lee->Descarta(p);
        RegPuerto& r = ctx_.Tablas.Puerto[size_t(p)];
        if (r.Abierto) {
            r.Abierto = 0;
            Cambia(p);
        }
    }
    // Entry 0 has a flag but no port objects, so there is nothing else to close.
    if (ctx_.Tablas.Puerto[0].Abierto) ctx_.Tablas.Puerto[0].Abierto = 0;
}

void VatProc::OpenPuertos() {
    if (terminando_ || !ctx_.CnConf) return;
    // Identifies this run. A later run or Termina raises the member, and the comparison after
    // AbreCierra then shows that this walk is out of date.
    const unsigned generacion = ++generacion_;
    // A port still open from the database in use before is closed, not toggled.
    CierraPuertos();
    ado::Recordset& rs = ctx_.RsPuertos;
    QStringList fuera;
    try {
        if (Vacio(rs)) return;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const int p = EnteroClave(rs, "Puert");
            if (p < 0 || p > MAXPUERTO) {
                fuera << QString::number(p);
                continue;
            }
            const QVariant& abierto = rs.Value("Open");
            RegPuerto& r = ctx_.Tablas.Puerto[size_t(p)];
            // A null flag counts as closed; any non-zero number counts as open, whether the column
            // gives -1 or 1.
            if (abierto.isValid() && !abierto.isNull() && NumeroDe(abierto) != 0) {
                // The operation stores the flag through this record set: its row is kept.
                const QVariant marca = rs.Bookmark();
                // CierraPuertos has set the flags to 0, so the toggle opens the port. For a TCP
                // port this call may last about 10 s, with events running.
                AbreCierra(p);
                // A reload while the port was awaited has opened the ports as it found them:
                // this walk, over record sets that are gone, stops.
                if (terminando_ || generacion != generacion_) return;
                // GuardaAbierto moves the cursor with MoveFirst and Find; going back lets MoveNext
                // continue from this row.
                rs.SetBookmark(marca);
            } else {
                r.Abierto = 0;
                Cambia(p);
            }
            r.Descr = TextoDe(rs.Value("Descr"));
        }
    } catch (const std::exception& e) {
        const ErrorVB x = ComoErrorVB(e);
        QString t = "Vat. OpenPuertos.\n\n" + x.Fuente() + "\n" + QString::number(x.Numero()) + ".- " + x.Descripcion();
        if (x.Numero() == ado::err::ElementoNoEncontrado)
            t += "\nThe field COMPuertos.Descr (text 40) is missing from " + MascaraClave(ctx_.ConnConf) +
                 "\nPlease reload the configuration file.";
        ctx_.ui->Mensaje(t, mb::Exclamation);
    }
    if (!fuera.isEmpty())
        ctx_.ui->Mensaje("Vat. OpenPuertos.\n\n" +
                             ctx_.TextoO(91, 43, "Rows of COMPUERTOS with a port outside 1 to 20, not used:") + " " +
                             fuera.join(", "),
                         mb::Exclamation);
}

void VatProc::Termina() {
    if (terminando_) return;
    // Set before anything is closed, so that arrivals and further calls turn back at once and a
    // wait in EsperaTcp ends at its next check.
    terminando_ = true;
    ++generacion_;
    Lee->Timer2.stop();
    CierraPuertos();
    Lee->CierraHojas();
    // The record sets are closed before the connection they were opened on.
    ctx_.RsPuertos.Close();
    ctx_.RsCanales.Close();
    ctx_.RsConfi.Close();
    if (ctx_.CnConf) ctx_.CnConf->Close();
}

// ------------------------------------------------------------------ opening and closing a port

void VatProc::AbreCierra(int p) {
    // A port being awaited is refused, so a second call during the wait cannot start another
    // opening.
    if (terminando_ || p < 0 || p > MAXPUERTO || esperando_[size_t(p)]) return;
    RegPuerto& r = ctx_.Tablas.Puerto[size_t(p)];
    const QString clave = r.Conex.trimmed().toUpper();
    const unsigned generacion = generacion_;
    try {
        if (clave == "NADA") return;
        if (clave == "TIMER") {
            // A "TIMER" port has no device to connect: only its flag changes, and then it is
            // stored and its limits are loaded as for the others.
            r.Abierto = r.Abierto == -1 ? 0 : -1;
            Cambia(p);
        } else if (r.Abierto == -1) {
            if (p >= 1) {
                // TipoC was set by ConnectAbre when the port was opened, and so names the object
                // that is in use.
                if (r.TipoC.toUpper() == "TCP/IP") Socket[size_t(p)]->Cierra();
                else Comm[size_t(p)]->Cierra();
                Lee->Descarta(p);
            }
            r.Abierto = 0;
            Cambia(p);
        } else {
            // Must come before the test of TipoC, which it fills from the instrument's row.
            bool abierto = ConnectAbre(p);
            if (abierto && r.TipoC.toUpper() == "TCP/IP") {
                abierto = EsperaTcp(p);
                // After a reload the flag and the record sets belong to the newer run, so nothing
                // is marked or stored here.
                if (terminando_ || generacion != generacion_) return;   // the station reloaded meanwhile
                // A connection that did not come in time is given up, so it cannot come later.
                if (!abierto) Socket[size_t(p)]->Cierra();
            }
            if (!abierto) ctx_.ui->Beep();
            else {
                r.Abierto = -1;
                Cambia(p);
            }
        }
        // A failed opening is stored too: a port stored as open whose connection does not come is
        // written back as 0, and a later OpenPuertos leaves it closed.
        GuardaAbierto(p);
        if (r.Abierto == 0) return;
        CargaLimites(p);
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoVat("cmdAbre_Click", ComoErrorVB(e)), mb::Critical);
    }
}

// Waits in pauses of 0.01 s until the port is connected, the station ends or reloads, or the time
// runs out.
bool VatProc::EsperaTcp(int p) {
    ClienteTcp* s = Socket[size_t(p)];
    PunteroOcupado ocupado(*ctx_.ui);
    // Set before the first pause: meanwhile AbreCierra refuses this port and AlRecibir leaves its
    // bytes unread.
    esperando_[size_t(p)] = true;
    Reloj& reloj = ctx_.Hora();
    const QDateTime inicio = reloj.Ahora();
    const unsigned generacion = generacion_;
    while (s->Estado() != tcp::Conectado && !terminando_ && generacion == generacion_ &&
           inicio.msecsTo(reloj.Ahora()) <= kEsperaTcpMs)
        reloj.Pausa(0.01, true);
    esperando_[size_t(p)] = false;
    // The state is asked again instead of the reason the loop ended, so a connection made during
    // the last pause still counts.
    return s->Estado() == tcp::Conectado;
}

void VatProc::GuardaAbierto(int p) {
    ado::Recordset& rs = ctx_.RsPuertos;
    if (!rs.IsOpen() || Vacio(rs)) return;
    // Find searches forward from the current row, so it has to start at the first. A port without
    // a row stores nothing.
    rs.MoveFirst();
    if (!rs.Find("Puert=" + QString::number(p))) return;
    rs.SetValue("Open", ctx_.Tablas.Puerto[size_t(p)].Abierto);
    rs.Update();
}

void VatProc::CargaLimites(int p) {
    ado::Connection cnx;
    // Without this database the sequences keep the limits they had.
    if (!OpenDBOK(ctx_, ctx_.Cnx.StrCnxConf, cnx)) return;
    QStringList fallos;
    ErrorVB primero(0, QString());
    {
        ado::FiltroAcotado filtro(ctx_.RsConfi, "Puert = " + QString::number(p));
        ado::Recordset& rs = ctx_.RsConfi;
        // The limits found for a machine, product and characteristic, within this loading.
        std::map<QString, ConfSecueRec> hallados;
        ado::Recordset q;
        if (!Vacio(rs)) rs.MoveFirst();
        for (; !rs.Eof(); rs.MoveNext()) {
            // Stays -1 in the failure line when the key itself could not be read.
            int c = -1, s = -1;
            QString filaCxp;
            try {
                c = EnteroClave(rs, "Canal");
                s = EnteroClave(rs, "Secue");
                ConfSecueRec& destino = ctx_.Tablas.Secue(p, c, s);
                const QString m = TextoDe(rs.Value("Maqui")).trimmed(), r = TextoDe(rs.Value("Produ")).trimmed(),
                              k = TextoDe(rs.Value("Carac")).trimmed();
                // The separator keeps the parts apart: without it machine "A" with product "BC"
                // would share a key with "AB" and "C".
                const QString llave = m + '\x1f' + r + '\x1f' + k;
                auto it = hallados.find(llave);
                if (it == hallados.end()) {
                    // The exact machine and product first, then any machine, any product, both.
                    q.Open("Select CXPANALI,CXPLIMIT,CXPLInfE,CXPLSupE,CXPLInfN,CXPLSupN,CXPLInfC,CXPLSupC,CXPMAQUI,"
                           "CXPPRODU from CXP where CXPCARAC=? and (CXPMAQUI=? or CXPMAQUI='***') and "
                           "(CXPPRODU=? or CXPPRODU='***')",
                           cnx, {k, m, r});
                    // The ranks below run from 0 to 3, so 4 means that no row has been taken yet.
                    int mejor = 4;
                    QVariantList fila;
                    for (; !q.Eof(); q.MoveNext()) {
                        // A sequence whose own machine is '***' matches such a row exactly, so it
                        // is not ranked as a fallback; the product is treated alike.
                        const bool maquina = TextoDe(q.Value("CXPMAQUI")).trimmed() != "***" || m == "***";
                        const bool producto = TextoDe(q.Value("CXPPRODU")).trimmed() != "***" || r == "***";
                        // Exact gives 0, any machine 1, any product 2, both 3, and the lowest
                        // wins. For M1 and P1, a row (***, P1) ranks 1 and is preferred to (M1,
                        // ***), which ranks 2.
                        const int intento = (maquina ? 0 : 1) + (producto ? 0 : 2);
                        // Of two rows with the same rank the first one read is kept.
                        if (intento >= mejor) continue;
                        mejor = intento;
                        fila.clear();
                        for (const char* col : kColumnasCxp) fila << q.Value(QString::fromLatin1(col));
                        filaCxp = "CXP (" + TextoDe(q.Value("CXPMAQUI")).trimmed() + ", " +
                                  TextoDe(q.Value("CXPPRODU")).trimmed() + ", " + k + ")";
                    }
                    q.Close();
                    // An empty column of the row leaves only that setting as it is unset.
                    ConfSecueRec l;
                    // When no row was found the record keeps its unset values, and these are
                    // remembered as well, so the same key is not queried again.
                    if (!fila.isEmpty()) {
                        const auto hay = [&](int i) { return fila[i].isValid() && !fila[i].isNull(); };
                        if (hay(0)) l.Anali = fila[0].toString();
                        if (hay(1)) l.Limit = fila[1].toString();
                        // Must follow the order of kColumnasCxp from its third name on: numeros[0]
                        // takes fila[2], CXPLINFE, and numeros[5] takes fila[7], CXPLSUPC.
                        double* numeros[] = {&l.LInfE, &l.LSupE, &l.LInfN, &l.LSupN, &l.LInfC, &l.LSupC};
                        for (int i = 0; i < 6; ++i)
                            if (hay(i + 2)) *numeros[i] = NumeroDe(fila[i + 2]);
                    }
                    // Reached only when all the columns converted, so a row that fails is not
                    // remembered and each sequence that needs it is listed.
                    it = hallados.emplace(llave, l).first;
                }
                // The record is replaced whole, and Valor is not among the limits: without this
                // copy, loading them would wipe it.
                const QString valor = destino.Valor;
                destino = it->second;
                destino.Valor = valor;
            } catch (const std::exception& e) {
                // Caught for each sequence, so one bad row does not keep the others from getting
                // their limits.
                const ErrorVB x = ComoErrorVB(e);
                if (fallos.isEmpty()) primero = x;
                fallos << QString("%1/%2%3: %4.- %5")
                              .arg(c)
                              .arg(s)
                              .arg(filaCxp.isEmpty() ? QString() : " " + filaCxp)
                              .arg(x.Numero())
                              .arg(x.Descripcion());
            }
        }
    }
    cnx.Close();
    constexpr int kLineas = 20;   // sequences named at most
    if (fallos.size() > kLineas) {
        // With 23 failures the first 20 are named and the last line reads "... (+3)".
        const qsizetype resto = fallos.size() - kLineas;
        fallos = fallos.mid(0, kLineas);
        fallos << "... (+" + QString::number(resto) + ")";
    }
    if (fallos.isEmpty()) return;
    // Told in the port's monitor and its file, so that an unattended start goes on at once.
    const QString cabeza = ctx_.TextoO(92, 43, "Sequences whose limits were not loaded (channel/sequence) on port") +
                           QString(" %1 (%2):").arg(p).arg(primero.Fuente());
    if (Lee->MuestraLinea) {
        Lee->MuestraLinea(p, " " + cabeza);
        for (const QString& f : fallos) Lee->MuestraLinea(p, "  " + f);
    }
    QString error;
    // The file gets one dated line with the failures joined by "; ", where the monitor shows one
    // line for each.
    if (!AnadeMonitor(ctx_, ctx_.Hora().Ahora().toString("yyyy/MM/dd hh:mm:ss") + " " + cabeza + " " + fallos.join("; "),
                      error))
        qWarning("%s", qPrintable(error));
}

// True means that a serial port is open, but for TCP only that the connection was asked for;
// AbreCierra then waits in EsperaTcp.
bool VatProc::ConnectAbre(int p) {
    if (terminando_) return false;
    RegPuerto& reg = ctx_.Tablas.Puerto[size_t(p)];
    ado::Connection cnx;
    if (!OpenDBOK(ctx_, ctx_.Cnx.StrCnxConf, cnx)) return false;
    ado::Recordset rs;
    rs.Open("SELECT * FROM INS WHERE INSCLAVE=?", cnx, {reg.Conex.trimmed()});
    PuertoSerie* serie = p >= 1 && p <= MAXPUERTO ? Comm[size_t(p)] : nullptr;
    try {
        if (rs.Eof()) {
            ctx_.ui->Mensaje(reg.Conex + ". " + ctx_.Lang.T(32, 0), mb::Exclamation);
            return false;
        }
        const QString tipo = TextoDe(rs.Value("INSTIPOC")).toUpper();
        reg.TipoC = tipo;
        // Thrown inside the try, so that port 0, which has no objects, is reported like other
        // failures of the opening.
        if (!serie) throw ErrorVB(err::NumeroPuertoNoValido, "Invalid port number: " + QString::number(p), "kstr");
        if (tipo == "TCP/IP") {
            ClienteTcp* s = Socket[size_t(p)];
            s->PonHostRemoto(TextoDe(rs.Value("INSRMTIP")).trimmed());
            const long puerto = Entero32(NumeroDe(rs.Value("INSTCPPR")));
            // Checked while still a long, before the narrowing to int, since a TCP port number has
            // 16 bits.
            if (puerto < 0 || puerto > 65535)
                throw ErrorVB(err::ValorPropiedadNoValido, "Invalid property value: remote port " + QString::number(puerto),
                              "kstr");
            s->PonPuertoRemoto(int(puerto));
            s->Conecta();
        } else {
            serie->PonNumeroPuerto(p);
            // The four columns form one settings text in the style of "9600,N,8,1".
            serie->PonConfiguracion(TextoDe(rs.Value("INSBAUDI")).trimmed() + "," + TextoDe(rs.Value("INSPARID")) + "," +
                                    TextoDe(rs.Value("INSBDATO")) + "," + TextoDe(rs.Value("INSBPARO")));
            serie->PonLongitudEntrada(1);
            const double buffer = NumeroDe(rs.Value("INSBUFFE"));
            // A null size, or one up to 1024, leaves the port's own buffer size in place.
            if (buffer > 1024) serie->PonTamanoBufferEntrada(int(Entero32(buffer)));
            // The size is a minimum: a burst beyond it loses nothing.
            serie->PonBufferCreciente(true);
            const int umbral = Entero16(NumeroDe(rs.Value("INSRCVTH")));
            // A null, zero or negative threshold becomes 1.
            serie->PonUmbralRecepcion(umbral > 1 ? umbral : 1);
            serie->PonDTR(true);
            serie->PonRTS(true);
            serie->Abre();
            const QString codigo = reg.Conex.trimmed();
            // Sent after Abre, since the port must be open to write; "PEL10" gets three texts,
            // each with its own carriage return.
            for (const QString& t : TextosIniciales(codigo)) serie->Escribe(t + "\r");
            if (codigo == "PEL10") ctx_.ui->Mensaje("PEL10: Initialization OK.", mb::OK);
        }
        PuertoDecodifica& lectura = ctx_.Tablas.Lectura[size_t(p)];
        // Read after the port was opened or the connection asked for: a value beyond 16 bits
        // throws here, and the handler closes the port again.
        lectura.PonLinea(Entero16(NumeroDe(rs.Value("INSINICI"))), Entero16(NumeroDe(rs.Value("INSTERMI"))));
        // A database without the INSTABLA column is accepted and treated as having an empty
        // template.
        const QString plantilla = rs.IndiceCampo("INSTABLA") >= 0 ? TextoDe(rs.Value("INSTABLA")) : QString();
        // A template that cannot be used is told, but does not stop the opening: the port still
        // answers true.
        if (const auto e = lectura.PonPlantilla(plantilla))
            ctx_.ui->Mensaje(TextoError("Módulo1. ComInitTablaTID(" + QString::number(p) + ", " + plantilla + ")", *e),
                             mb::Exclamation);
        return true;
    } catch (const std::exception& e) {
        // The first failure ends the opening: the port is left closed.
        const ErrorVB x = ComoErrorVB(e);
        // Both objects are closed, because the failure may have come before or after either was
        // started.
        if (serie) serie->Cierra();
        if (p >= 1 && p <= MAXPUERTO) Socket[size_t(p)]->Cierra();
        ctx_.ui->Mensaje("TAV.BAS. ConnectAbre.\n\n" + ctx_.TextoO(1, 43, "Puerto") + " " + QString::number(p) + "\n" +
                             x.Fuente() + "\n" + QString::number(x.Numero()) + ".- " + x.Descripcion(),
                         mb::Exclamation);
        return false;
    }
}

}  // namespace kstr
