#include "mainwin/CapturaDirecta.h"

#include "core/base/Reloj.h"
#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "mainwin/CapturaDirectaProc.h"
#include "mainwin/HojaVentana.h"
#include "mainwin/Indicador.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ports/ClienteTcp.h"
#include "platform/ports/PuertoSerie.h"
#include "platform/widgets/grid/DBGrid.h"

#include <QLineEdit>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace kstr {

namespace {
const QString kNombre = QStringLiteral("CapturaDirecta");
constexpr int kEsperaConexionMs = 10000;
constexpr qsizetype kDrenajeMaximo = 1 << 20;   // bytes one drain takes at most
}  // namespace

CapturaDirecta& CapturaDirecta::Adjunta(KSTRMain& w, KstrContexto& ctx) {
    if (CapturaDirecta* c = De(&w)) return *c;
    return *new CapturaDirecta(w, ctx);
}

CapturaDirecta* CapturaDirecta::De(QWidget* principal) {
    return principal ? principal->findChild<CapturaDirecta*>(kNombre, Qt::FindDirectChildrenOnly) : nullptr;
}

CapturaDirecta::CapturaDirecta(KSTRMain& w, KstrContexto& ctx) : QObject(&w), w_(w), ctx_(ctx) {
    setObjectName(kNombre);
    for (int p = 1; p <= 8; ++p) {
        connect(w_.Comm[size_t(p)], &PuertoSerie::Recibe, this, [this](int i, int ev) { Comm_OnComm(i, ev); });
        connect(w_.Socket[size_t(p)], &ClienteTcp::DatosLlegados, this,
                [this](int i, int n) { Socket_DataArrival(i, n); });
    }
    Puertos[0].FinPuerto = 10;
    repite_ = new QTimer(this);
    repite_->setObjectName("TimerPide");
    repite_->setSingleShot(true);
    connect(repite_, &QTimer::timeout, this, &CapturaDirecta::Repite);
}

void CapturaDirecta::Eventos() { QCoreApplication::processEvents(); }

const ColCarac* CapturaDirecta::Columna(int i) const {
    const EstadoHoja& h = ctx_.Hoja;
    return i >= 1 && i <= h.NumColumnas() ? &h.Columnas[size_t(i)] : nullptr;
}

int CapturaDirecta::ColumnaActual() const {
    const HojaVentana* h = HojaVentana::De(&w_);
    return h && h->Abierta() ? w_.Table2->ColumnaActual() - 5 : 0;
}

void CapturaDirecta::FallaPuerto(const QString& clave, const QString& texto) {
    if (fallidos_.contains(clave)) return;
    fallidos_.insert(clave);
    ctx_.ui->Mensaje(texto, mb::Exclamation);
}

// ------------------------------------------------------------------ opening a column's link

void CapturaDirecta::ComAbre(int p) {
    const int i = ColumnaActual();
    const ColCarac* c = Columna(i);
    if (!c || enIndicador_) return;
    const QString d = c->Equipo.trimmed();
    if (c->Parametros.isEmpty()) {
        ctx_.ui->Mensaje(d + ". " + ctx_.Lang.T(32, 0), mb::Exclamation);
        return;
    }
    if (EsEquipoIndicador(d)) {
        Indicador_(p, i, *c);
        return;
    }
    if (p < 1 || p > 8) return;
    if (c->TipoCom.trimmed() == "TCP/IP") AbreTcp(p, *c);
    else AbreSerie(p, *c);
    if (const auto e = Puertos[size_t(p)].PonPlantilla(c->TablaTID))
        ctx_.ui->Mensaje(TextoError("KSTRMain. ComInitTablaTID(" + QString::number(p) + ", " + c->TablaTID + ")", *e),
                         mb::Exclamation);
}

bool CapturaDirecta::AbreSerie(int p, const ColCarac& c) {
    PuertoSerie* s = w_.Comm[size_t(p)];
    if (s->EstaAbierto()) {
        if (PuertoSirve(s->Etiqueta(), s->Configuracion(), c)) return true;
        s->Cierra();
    }
    const QString clave = "COM" + QString::number(p) + ":" + PuertoSerie::RutaDePuerto(p) + ":" + c.Parametros;
    try {
        Puertos[size_t(p)].PonLinea(c.PosInicio, c.CodigoFin);
        s->PonNumeroPuerto(p);
        s->PonEtiqueta(c.Equipo.trimmed());
        s->PonConfiguracion(c.Parametros);
        s->PonLongitudEntrada(0);
        s->PonCaracterParidad(QString());
        s->PonTamanoBufferEntrada(c.Buffer > 1024 ? c.Buffer : 1024);
        s->PonUmbralRecepcion(c.Umbral > 1 ? c.Umbral : 1);
        s->PonDTR(true);
        s->PonRTS(c.RTS);
        s->PonHandshaking(c.Handshake);
        s->Abre();
        fallidos_.remove(clave);
        (void)s->LeeBytes();
        if (!c.TextoInicial.isEmpty()) s->Escribe(c.TextoInicial);
        return true;
    } catch (const ErrorVB& e) {
        const long n = e.Numero();
        if (n == err::DispositivoNoDisponible || n == err::NumeroPuertoNoValido)
            w_.PieForm->setText(w_.PieForm->text() + " " + ctx_.Lang.T(34, 0));
        FallaPuerto(clave, TextoError("KSTRMain. ComAbre(" + QString::number(p) + ").", e));
        return false;
    }
}

bool CapturaDirecta::AbreTcp(int p, const ColCarac& c) {
    ClienteTcp* t = w_.Socket[size_t(p)];
    if (t->Estado() != tcp::Cerrado) return t->Estado() == tcp::Conectado;
    const QString destino = c.Host.trimmed() + ":" + QString::number(c.PuertoTCP);
    const QString clave = "SCK" + QString::number(p) + ":" + destino;
    try {
        t->PonHostRemoto(c.Host.trimmed());
        t->PonPuertoRemoto(int(c.PuertoTCP));
        t->Conecta();
        {
            PunteroOcupado ocupado(*ctx_.ui);
            QElapsedTimer reloj;
            reloj.start();
            while (t->Estado() != tcp::Conectado && t->Estado() != tcp::Cerrado && reloj.elapsed() < kEsperaConexionMs) {
                Eventos();
                QThread::msleep(2);
            }
        }
        Puertos[size_t(p)].PonLinea(c.PosInicio, c.CodigoFin);
        if (t->Estado() != tcp::Conectado) {
            const QString motivo = t->UltimoError().isEmpty() ? QString() : ": " + t->UltimoError();
            t->Cierra();
            throw ErrorVB(err::EstadoConexionIncorrecto, "Could not connect to " + destino + motivo, "kstr");
        }
        fallidos_.remove(clave);
        if (!c.TextoInicial.isEmpty()) t->Envia(c.TextoInicial);
        return true;
    } catch (const ErrorVB& e) {
        w_.PieForm->setText(w_.PieForm->text() + " " + ctx_.Lang.T(34, 0));
        FallaPuerto(clave, TextoError("KSTRMain. ComAbre(" + QString::number(p) + ").", e));
        return false;
    }
}

// ------------------------------------------------------------------ the gauge road

void CapturaDirecta::Indicador_(int p, int i, const ColCarac& c) {
    const QString d = c.Equipo.trimmed();
    w_.PieForm->setText(PieIndicador(c, p, ctx_.Lang.T(43, 44)));
    if (p >= 1 && p <= 8 && w_.Comm[size_t(p)]->EstaAbierto()) w_.Comm[size_t(p)]->Cierra();
    Eventos();
    Indicador ind(ctx_, &w_);
    ind.Puerto = p;
    ind.Params = c.Parametros;
    ind.Canal = int(ValNum(c.Canal));
    ind.Mux = MuxIndicador(d);
    ind.Decim = c.Decim;
    ind.n = 0;
    ind.Min = ind.Max = ind.Rng = 0;
    if (MuestraIndicador) MuestraIndicador(ind);
    else ind.exec();
    const int minimo = MinimoLecturas(d);
    if (ind.n <= 0) return;
    if (ind.n < minimo) {
        ctx_.ui->Mensaje(TextoMinimoLecturas(minimo, ind.n), mb::Exclamation);
        return;
    }
    const std::vector<ResultadoIndicador> orden = ColumnasIndicador(d);
    const QString formato = c.FmtDato;
    enIndicador_ = true;
    for (size_t k = 0; k < orden.size(); ++k) {
        if (k > 0) Espera(0.3, ctx_.Hora());
        const double v = orden[k] == ResultadoIndicador::Min ? ind.Min : orden[k] == ResultadoIndicador::Max ? ind.Max : ind.Rng;
        if (Columna(i + int(k))) ComPoneMueve(QString(), QString(), i + int(k), FormatoNum(v, formato).trimmed());
    }
    if (orden.size() > 1) {
        Espera(0.3, ctx_.Hora());
        Eventos();
        // Back to the first column filled, whatever the columns' own cursor moves did.
        TablaCursorMover(0, i + 5 - w_.Table2->ColumnaActual());
    }
    enIndicador_ = false;
}

// ------------------------------------------------------------------ the reading request

void CapturaDirecta::ComPideAutoDato(int i) {
    const ColCarac* c = Columna(i);
    if (!c) return;
    const int k = w_.Table2->ColumnaActual();
    const std::optional<qint64> fila = w_.Table2->Marcador();
    if (k != repiteColumna_ || fila != repiteFila_) {
        repite_->stop();
        repiteColumna_ = k;
        repiteFila_ = fila;
        repeticiones_ = 0;
    }
    if (c->Equipo.trimmed() == "TP844") {
        Vendedor(i);
        return;
    }
    const int p = c->Puerto;
    if (c->TextoPide.isEmpty() || p < 1 || p > 8) return;
    try {
        if (c->TipoCom.trimmed() != "TCP/IP") {
            if (!w_.Comm[size_t(p)]->EstaAbierto()) return;
            w_.Comm[size_t(p)]->Escribe(c->TextoPide);
        } else {
            if (w_.Socket[size_t(p)]->Estado() != tcp::Conectado) return;
            w_.Socket[size_t(p)]->Envia(c->TextoPide);
        }
        ++Peticiones[size_t(p)];
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(TextoError("KSTRMain. ComPideAutoDato.", e), mb::Exclamation);
    }
}

// The vendor program: started without a shell, given its timing file's seconds to write its
// result (less when it ends sooner) and ended when it outlives them. A missing file is told
// once and asks for nothing more.
void CapturaDirecta::Vendedor(int i) {
    const QString dir = ctx_.Dir.DirPrograma;
    const QString programa = BuscaArchivo(dir + "pcl844w.exe");
    const QString datos = BuscaArchivo(dir + "pcl844w.dat");
    try {
        const std::optional<double> s = LeeSegundosVendedor(LeeArchivo(dir + "pcl844w.tme"));
        if (!s) throw ErrorVB(err::TipoNoCoincide, "Type mismatch: " + dir + "pcl844w.tme", "kstr");
        const QFileInfo info(programa);
        if (!info.isFile() || !info.isExecutable())
            throw ErrorVB(err::ArchivoNoEncontrado, "File not found: " + programa, "kstr");
        QFile::remove(datos);
        QProcess proc;
        proc.setProgram(programa);
        proc.setWorkingDirectory(dir);
        proc.start();
        ++Peticiones[0];
        if (!proc.waitForStarted(5000))
            throw ErrorVB(err::ArchivoNoEncontrado, "Could not start " + programa + ": " + proc.errorString(), "kstr");
        QElapsedTimer reloj;
        reloj.start();
        while (proc.state() != QProcess::NotRunning && reloj.elapsed() < qint64(*s * 1000)) {
            Eventos();
            QThread::msleep(5);
        }
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(2000);
        }
        const std::optional<ResultadoVendedor> r = LeeResultadoVendedor(LeeArchivo(datos));
        if (!r) throw ErrorVB(err::TipoNoCoincide, "Type mismatch: " + datos, "kstr");
        HojaVentana* h = HojaVentana::De(&w_);
        if (r->n <= 0) {
            if (h) h->AceptaDato = false;
            Rechazo();
            return;
        }
        BufferPuerto[0] = r->registro;
        Puertos[0].FinPuerto = 10;
        ComDecodifica(0);
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(TextoError("KSTRMain. ComPideAutoDato.", e), mb::Exclamation);
    }
    (void)i;
}

void CapturaDirecta::Rechazo() {
    const ColCarac* c = Columna(repiteColumna_ - 5);
    if (!c || (c->TextoPide.isEmpty() && c->Equipo.trimmed() != "TP844")) return;
    if (repeticiones_ >= kRepeticiones) return;
    repite_->start(IntervaloRepeticion);
}

void CapturaDirecta::Repite() {
    const HojaVentana* h = HojaVentana::De(&w_);
    if (!h || !h->Abierta() || h->AceptaDato || !w_.MSerial->isChecked()) return;
    if (w_.Table2->ColumnaActual() != repiteColumna_ || w_.Table2->Marcador() != repiteFila_) return;
    ++repeticiones_;
    ComPideAutoDato(repiteColumna_ - 5);
    // Still no accepted reading: asked again, within the bound.
    if (!HojaVentana::De(&w_)->AceptaDato) Rechazo();
}

// ------------------------------------------------------------------ reception

void CapturaDirecta::Comm_OnComm(int p, int evento) {
    if (!w_.MSerial->isChecked() || p < 1 || p > 8) return;
    if (evento == com::EvRecibido) {
        ComLeeTodo(p);
        ComDecodifica(p);
        return;
    }
    if (const auto t = TextoEventoSerie(p, evento)) ctx_.ui->Mensaje(*t, mb::OK);
}

void CapturaDirecta::ComLeeTodo(int p) {
    PuertoSerie* s = w_.Comm[size_t(p)];
    QByteArray& b = BufferPuerto[size_t(p)];
    const qsizetype inicio = b.size();
    try {
        while (s->EstaAbierto() && s->CaracteresEsperando() > 0 && b.size() - inicio < kDrenajeMaximo) {
            while (s->CaracteresEsperando() > 0) b += s->LeeBytes();
            Espera(0.1, ctx_.Hora());
        }
    } catch (const ErrorVB&) {
        // The device went away while it was read: what arrived is kept.
    }
}

void CapturaDirecta::Socket_DataArrival(int p, int) {
    if (!w_.MSerial->isChecked() || p < 1 || p > 8) return;
    const ColCarac* c = Columna(ColumnaActual());
    ClienteTcp* t = w_.Socket[size_t(p)];
    // Outside an automatic column the arrival waits in the socket.
    if (!c || c->Captura != "A" || t->Estado() != tcp::Conectado) return;
    QByteArray llegada = t->LeeBytes();
    ComDecodifica(p, &llegada);
}

void CapturaDirecta::ComDecodifica(int p, QByteArray* llegada) {
    if (p < 0 || p > 8) return;
    QByteArray& b = llegada ? *llegada : BufferPuerto[size_t(p)];
    PuertoSerie* s = p >= 1 ? w_.Comm[size_t(p)] : nullptr;
    for (;;) {
        // What arrived while values were being entered joins the buffer at once, so the
        // control's own input buffer never overflows behind a long run of records.
        if (!llegada && s && s->EstaAbierto()) {
            try {
                while (s->CaracteresEsperando() > 0 && b.size() < kDrenajeMaximo) b += s->LeeBytes();
            } catch (const ErrorVB&) {
            }
        }
        const EntradaDecodifica e{p, &ctx_.Hoja.Columnas, ColumnaActual(), ctx_.Hora().Ahora()};
        const ResultadoDecodifica r = kstr::ComDecodifica(e, b, Puertos[size_t(p)]);
        for (const ValorLeido& v : r.Valores) {
            const int j = ColumnaDestino(v, ctx_.Hoja.Columnas, ColumnaActual(), p);
            if (j <= 0) continue;
            if (v.Legible) {
                ComPoneMueve(v.Fecha.isEmpty() ? r.FechaFila : v.Fecha, v.Operador, j, v.Valor);
            } else if (v.Destino != ValorLeido::Destino::Columna) {
                // Its cell is passed over, so the values after it reach their own columns.
                if (HojaVentana* h = HojaVentana::De(&w_)) h->PasaCelda(j + 5);
                Eventos();
            }
        }
        try {
            if (s && !r.Envia.isEmpty() && s->EstaAbierto()) s->Escribe(r.Envia);
        } catch (const ErrorVB& e) {
            ctx_.ui->Mensaje(TextoError("KSTRMain. ComDecodifica(" + QString::number(p) + ").", e), mb::Exclamation);
        }
        if (s && r.CierraPuerto) {
            s->Cierra();
            Eventos();
        }
        if (r.MueveColumnas != 0) TablaCursorMover(0, r.MueveColumnas);
        if (r.Aviso) {
            w_.PieForm->setText(r.Aviso->Texto());
            ctx_.ui->Beep();
        }
        if (!r.Tomado || b.isEmpty()) break;
    }
}

// ------------------------------------------------------------------ entering a value

bool CapturaDirecta::ComPoneMueve(const QString& fecha, const QString& operador, int j, const QString& valor) {
    HojaVentana* h = HojaVentana::De(&w_);
    const ColCarac* c = Columna(j);
    if (!h || !h->Abierta() || !c) return false;
    h->AceptaDato = true;
    const LecturaColumna l = RevisaLectura(*c, valor, *ctx_.ui);
    const QDateTime f = fecha.trimmed().isEmpty() ? QDateTime() : FechaDeTexto(fecha);
    if (!l.acepta || (!fecha.trimmed().isEmpty() && !f.isValid())) {
        for (auto [etiqueta, rojo] : {std::pair{w_.PieLInL, l.rojoInferior}, std::pair{w_.PieUInL, l.rojoSuperior}}) {
            if (!rojo) continue;
            QPalette pal = etiqueta->palette();
            pal.setColor(QPalette::Window, QColor(255, 0, 0));
            etiqueta->setPalette(pal);
        }
        w_.Timer4->stop();
        w_.Timer4->setInterval(1000);
        w_.Timer4->start();
        ctx_.ui->Beep();
        h->AceptaDato = false;
        Rechazo();
        return false;
    }
    if (ctx_.Inst.ActivaVentanaLectura) {
        w_.raise();
        w_.activateWindow();
    }
    // The reading's date and operator are on the row before its value is checked, so that
    // the limits in force, the status bits and the monitors go by the reading's date.
    std::function<bool()> datosFila;
    if (f.isValid() || !operador.trimmed().isEmpty())
        datosFila = [this, f, o = operador.trimmed()] { return PonFilaDatos(f, o); };
    const bool ok = h->ValorCapturado(j + 5, l.texto, datosFila);
    Eventos();
    if (!ok) {
        h->AceptaDato = false;
        Rechazo();
    }
    return ok;
}

// The date and operator a reading came with, written on the row it enters; false (after the
// message) when they could not be written, and the value is then not entered.
bool CapturaDirecta::PonFilaDatos(const QDateTime& fecha, const QString& operador) {
    if (!w_.Data2.TieneRecordset()) return false;
    ado::Recordset& rs = w_.Data2.Recordset();
    try {
        const QVariant n = w_.Table2->Col(0).Valor();
        if (n.isValid() && !n.isNull()) {
            rs.MoveFirst();
            if (!rs.Find("N=" + QString::number(n.toLongLong()))) return false;
        }
        if (fecha.isValid()) rs.SetValue("FECHA", fecha);
        if (!operador.isEmpty()) rs.SetValue("OPERADOR", operador);
        rs.Update();
        w_.Table2->Sincroniza();
        return true;
    } catch (const ErrorVB& e) {
        try {
            rs.CancelUpdate();
        } catch (const ErrorVB&) {
        }
        ctx_.ui->Mensaje(TextoError("KSTRMain. ComPoneMueve.", e), mb::Exclamation);
        return false;
    }
}

void CapturaDirecta::TablaCursorMover(int dr, int dc) {
    DBGrid* g = w_.Table2;
    const int primera = g->PrimeraFilaVisible();
    const CeldaMovida m = MueveCelda(g->Fila() - primera, g->FilasVisibles(), g->ColumnaActual(), g->Columnas(), dr, dc);
    if (m.fila + primera != g->Fila() || m.col != g->ColumnaActual()) g->MueveA(m.fila + primera, m.col);
}

// ------------------------------------------------------------------ menu entries

void CapturaDirecta::MSerial_Click() {
    const bool on = w_.MSerial->isChecked();
    ctx_.ui->Mensaje(ctx_.Lang.T(on ? 59 : 60, 0) + "\n" + ctx_.Lang.T(58, 0), mb::Information);
    repite_->stop();
    fallidos_.clear();
    for (int p = 1; p <= 8; ++p) {
        w_.Comm[size_t(p)]->Cierra();
        w_.Socket[size_t(p)]->Cierra();
    }
    // The sheet opens again, read afresh from its file.
    if (const HojaVentana* h = HojaVentana::De(&w_); h && h->Abierta() && w_.Hoja.Abre) w_.Hoja.Abre();
}

void CapturaDirecta::MRS232_Click() {
    const QString programa = BuscaArchivo(ctx_.Dir.DirPrograma + "RS232.EXE");
    const QFileInfo info(programa);
    if (!info.isFile() || !info.isExecutable() || !QProcess::startDetached(programa, {}, ctx_.Dir.DirPrograma))
        ctx_.ui->Mensaje(TextoError("KSTRMain. MRS232_Click.",
                                    ErrorVB(err::ArchivoNoEncontrado, "File not found: " + programa, "kstr")),
                         mb::Exclamation);
}

void RegistraCapturaDirecta(VentanasPrograma& v) {
    v.RegistraAccion(op::ComAbre, [](QWidget* w, int p) {
        if (CapturaDirecta* c = CapturaDirecta::De(w)) c->ComAbre(p);
    });
    v.RegistraAccion(op::ComPideAutoDato, [](QWidget* w, int i) {
        if (CapturaDirecta* c = CapturaDirecta::De(w)) c->ComPideAutoDato(i);
    });
    v.RegistraAccion(op::MSerial, [](QWidget* w, int) {
        if (CapturaDirecta* c = CapturaDirecta::De(w)) c->MSerial_Click();
    });
    v.RegistraAccion(op::MRS232, [](QWidget* w, int) {
        if (CapturaDirecta* c = CapturaDirecta::De(w)) c->MRS232_Click();
    });
}

}  // namespace kstr
