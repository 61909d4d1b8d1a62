// The grid's editing rules of the main window's sheet: who may edit, the new row, the checks
// and change log of a stored value and what follows it, the row and column change, the keys,
// the log-note box, the frozen columns, the find dialog and the range monitor's clock.
#include "core/db/BaseDatos.h"
#include "core/output/Encabezado.h"
#include "core/sheet/HojaDatos.h"
#include "core/base/Reloj.h"
#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "mainwin/RutinasVentana.h"
#include "mainwin/DialBusc.h"
#include "mainwin/HojaVentanaEdicionProc.h"
#include "mainwin/HojaVentanaProc.h"
#include "mainwin/HojaVentana.h"
#include "core/db/LecturaCatalogo.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/widgets/Teclas.h"
#include "platform/ado/Error.h"
#include "platform/widgets/grid/FormatoCelda.h"
#include "platform/ports/PuertoSerie.h"

#include <QPlainTextEdit>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace kstr {

namespace {

bool Vacio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

QDateTime FechaDe(const QVariant& v) {
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : FechaDeTexto(v.toString());
}


// A write of the sheet waits this long for a lock per try; between tries the window repaints
// and its timers run, while typing and clicks wait for the outcome.
constexpr int kEsperaBloqueoMs = 200;
void PausaResponsiva() {
    QEventLoop espera;
    QTimer::singleShot(kEsperaBloqueoMs, &espera, &QEventLoop::quit);
    espera.exec(QEventLoop::ExcludeUserInputEvents);
}
const QString kTextoBloqueo =
    "Another station keeps the sheet locked: nothing was stored. What you typed stays in place; store it again "
    "in a moment.";

}  // namespace

// ------------------------------------------------------------------ may this cell be edited

bool HojaVentana::PuedeEditar(int k) {
    DBGrid* g = &w_.Grid();
    CeldaActual c;
    c.k = k;
    c.filaNueva = g->EnFilaNueva();
    c.vacia = c.filaNueva || Vacio(g->Col(k).Valor());
    c.fechaFila = c.filaNueva ? QDateTime() : FechaDe(g->Col(1).Valor());
    const PermisoEdicion p = AntesColEditOK(ctx_, c, ctx_.Hora().Ahora(), w_.Marcado(MarcaHoja::CapturaDirecta), CapturaEquipo);
    if (p.usaCaptura) CapturaEquipo = false;
    if (!p.permitido) Aviso(p.mensaje);
    return p.permitido;
}

void HojaVentana::Aviso(const QString& texto) {
    ctx_.ui->Mensaje(texto, mb::Exclamation);
    ctx_.ui->Beep();
}

// A new sample row: dated now, in the shift in force, by the current user, without status.
bool HojaVentana::CreaRenglon() {
    try {
        if (ctx_.Poder.Monitor) ctx_.RenglonNuevo = true;
        ado::Recordset& rs = w_.Datos().Recordset();
        const QDateTime ahora = ctx_.Hora().Ahora();
        rs.AddNew();
        if (ctx_.Cnx.TipoCnx == kSybase9 && NullCero(rs.Value("N")) == 0) rs.SetValue("N", qlonglong(rs.RecordCount()));
        rs.SetValue("FECHA", ahora);
        rs.SetValue("TURNO", int(ValNum(TurnoDe(ctx_.Turnos, ahora.time()))));
        rs.SetValue("OPERADOR", ctx_.Usuario.trimmed());
        rs.SetValue("FLAGS", 0);
        EscribeSinBloqueo([&] { rs.Update(); });
        rs.MoveLast();
        renglonCreado_ = long(NullCero(rs.Value("N")));
        w_.Grid().Sincroniza();
        if (ctx_.Poder.Monitor) {
            w_.RefrescoGraficas(20);
        }
        return true;
    } catch (const ErrorVB& e) {
        try {
            w_.Datos().Recordset().CancelUpdate();
        } catch (const ErrorVB&) {
        }
        if (e.Numero() == ado::err::Bloqueado) {
            ctx_.ui->Mensaje(e.Descripcion(), mb::Exclamation);
        } else if (e.Numero() == ado::err::FalloNoEspecificado) {
            ctx_.ui->Mensaje(ctx_.Lang.T(84, 0), mb::Information);
            if (w_.Grid().ColumnaActual() < 6) w_.Grid().PonColumnaActual(6);
            Operacion(op::ActualizaT);
        }
        return false;
    }
}

void HojaVentana::AntesEditar(int k, int tecla, bool& cancela) {
    if (!PuedeEditar(k)) {
        cancela = true;
        return;
    }
    if (!w_.Grid().EnFilaNueva()) return;
    if (tecla == 0) {
        cancela = true;
        return;
    }
    if (tecla < 32) return;
    if (!CreaRenglon()) cancela = true;
}

void HojaVentana::EscribeSinBloqueo(const std::function<void()>& escribe) {
    // The grid's own connection never waits long for a lock: the window would stand still.
    if (w_.Datos().Conexion().IsOpen()) w_.Datos().Conexion().PonEsperaBloqueo(kEsperaBloqueoMs);
    if (!EscribeSiLibre(escribe, PausaResponsiva, IntentosBloqueo))
        throw ErrorVB(ado::err::Bloqueado, kTextoBloqueo, ado::kFuenteAdo);
}

// ------------------------------------------------------------------ before and after a value is stored

bool HojaVentana::GrabaLogHoja(const QString& accion) {
    if (!OpenDBOK(ctx_.Cnx.StrCnxDatos, ctx_.CnxDatos, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return true;
    // Each try's report is kept back: a lock is tried again without asking, anything else is
    // shown as it came.
    InteraccionGuion intento;
    EntornoHoja e = EntornoDe(ctx_);
    e.ui = &intento;
    e.ReintentosBloqueo = 0;
    ctx_.CnxDatos.PonEsperaBloqueo(kEsperaBloqueoMs);
    const QString bloqueado = QString::number(ado::err::Bloqueado) + ".- ";
    const bool hecho = EscribeSiLibre(
        [&] {
            intento.Limpia();
            if (!GrabaLog(ctx_.CnxDatos, ctx_.Hoja, accion, e) && intento.Mostro(bloqueado))
                throw ErrorVB(ado::err::Bloqueado, QString(), ado::kFuenteAdo);
        },
        PausaResponsiva, IntentosBloqueo);
    ctx_.CnxDatos.Close();
    if (!hecho) {
        ctx_.ui->Mensaje(kTextoBloqueo, mb::Exclamation);
        return false;
    }
    for (const auto& m : intento.Mostrados) ctx_.ui->Mensaje(m.texto, m.estilo, m.titulo);
    return true;
}

void HojaVentana::AntesActualizar(int k, const QVariant& anterior, bool& cancela) {
    DBGrid* g = &w_.Grid();
    try {
        Columna& col = g->Col(k);
        const QString anteriorTexto = FormatoCelda(anterior, col.FormatoNumero());
        // The stored sample number: while N itself is edited its cell holds the typed text.
        const MarcadorNulo fila = g->Marcador();
        const long n = fila ? long(ValNum(TextoCampo(g->Col(0).ValorEn(*fila)))) : 0;
        const RevisionValor r = RevisaValor(ctx_, k, col.Texto(), anterior, anteriorTexto, n);
        if (!r.acepta && !r.mensaje.isEmpty()) {
            // No number: said so, and the cell shows its stored value again.
            Aviso(r.mensaje);
            cancela = true;
            QPointer<DBGrid> grid(g);
            QTimer::singleShot(0, g, [grid] {
                if (grid && grid->Editando()) grid->CancelaEdicion();
            });
            return;
        }
        if (!r.acepta) {
            w_.MarcaLimitesRebasados(r.rojoInferior, r.rojoSuperior);
            ctx_.ui->Beep();
            cancela = true;
            return;
        }
        col.PonValor(r.valor);
        // The outside request table first: a value it refuses is not logged as stored.
        if (r.solicitudExterna) {
            try {
                SolicitudExterna(k, r.valor.toString(), anterior);
            } catch (const ErrorVB& e) {
                const long num = e.Numero();
                const QString error = QString::number(num) + ".- " + e.Descripcion();
                if (num == err::AccesoDenegado || num == 6147) {
                    ctx_.ui->Mensaje(error + "\n\n" + ctx_.Cnx.DirConf + "TERDIN", mb::OK);
                } else if (num == ado::err::ObjetoNoExiste) {
                    ctx_.ui->Mensaje(error + "\n\n" + MascaraClave(ctx_.Cnx.StrCnxDatos) +
                                         "\n\nSELECT * FROM TERDIN WHERE ENRQST=? AND ENTEST=?",
                                     mb::Exclamation);
                } else {
                    throw;
                }
            }
        }
        // A change the lock keeps out of the log is not stored either: it stays in edit.
        logSinGuardar_.reset();
        if (!r.accion.isEmpty()) {
            const QDateTime ahora = ctx_.Hora().Ahora();
            const QDateTime desde = ahora.addMSecs(-ahora.time().msec());
            if (!GrabaLogHoja(r.accion)) {
                cancela = true;
                return;
            }
            logSinGuardar_ = LineaLog{r.accion, desde};
        }
    } catch (const ErrorVB& e) {
        // An unexpected failure keeps the cell in edit and says why.
        ctx_.ui->Mensaje(TextoError("KSTRMain. Table2_BeforeColUpdate.", e), mb::Exclamation);
        cancela = true;
    }
}

// The outside request table of the customer option, in the sheet's database.
void HojaVentana::SolicitudExterna(int k, const QString& nuevo, const QVariant& anterior) {
    const EstadoHoja& h = ctx_.Hoja;
    if (!ctx_.Inst.EnlazaTERDIN || h.NumColumnas() < 1 || h.Columnas[1].Clave != "ENRQST") return;
    const int c = k - 5;
    if (c < 1 || c > h.NumColumnas()) return;
    const ColCarac& x = h.Columnas[size_t(c)];
    DBGrid* g = &w_.Grid();
    const QString solicitud = g->Col(6).Texto().trimmed();
    if (x.Clave == "ENRQST" || solicitud.isEmpty() || !anterior.isValid() || anterior.isNull() ||
        anterior.toString().trimmed() == nuevo)
        return;
    const bool abierta = ctx_.CnxDatos.IsOpen();
    if (!abierta && !OpenDBOK(ctx_.Cnx.StrCnxDatos, ctx_.CnxDatos, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
    const FilaTerdin f = FilaTerdinDe(x, solicitud, FechaDe(g->Col(1).Valor()), g->Col(3).Texto(), nuevo);
    try {
        if (!nuevo.isEmpty()) {
            g->Col(3).PonTexto(ctx_.Usuario.trimmed());
            ado::Recordset rs;
            rs.Open("SELECT * FROM TERDIN WHERE ENRQST=? AND ENTEST=?", ctx_.CnxDatos, {f.ENRQST, f.ENTEST});
            if (rs.Eof()) {
                rs.AddNew();
                rs.SetValue("ENRQST", f.ENRQST);
                rs.SetValue("ENTEST", f.ENTEST);
            }
            const std::pair<const char*, QString> campos[] = {{"ENSEQN", f.ENSEQN}, {"ENDATE", f.ENDATE},
                                                              {"ENTIME", f.ENTIME}, {"ENPROF", f.ENPROF},
                                                              {"ENRDGA", f.ENRDGA}, {"ENRDGN", f.ENRDGN},
                                                              {"ENUNIT", f.ENUNIT}, {"ENBLNK", f.ENBLNK}};
            for (const auto& [n, v] : campos) rs.SetValue(n, v);
            rs.Update();
        } else {
            ctx_.CnxDatos.Execute("DELETE FROM TERDIN WHERE ENRQST=? AND ENTEST=?", {f.ENRQST, f.ENTEST});
        }
    } catch (...) {
        if (!abierta) ctx_.CnxDatos.Close();
        throw;
    }
    if (!abierta) ctx_.CnxDatos.Close();
}

void HojaVentana::DespuesActualizar(int k) {
    DBGrid* g = &w_.Grid();
    renglonCreado_.reset();
    logSinGuardar_.reset();
    try {
        const QDateTime fecha = FechaDe(g->Col(1).Valor());
        if (fecha.isValid()) {
            if (fecha < ctx_.FechaCambioRangos) ctx_.FechaCambioRangos = fecha;
            if (fecha < ctx_.FechaCambioMonitor) ctx_.FechaCambioMonitor = fecha;
        }
        const int c = k - 5;
        if (c < 1 || c > ctx_.Hoja.NumColumnas()) return;
        const ColCarac x = ctx_.Hoja.Columnas[size_t(c)];
        const QString texto = g->Col(k).Texto();
        const bool directa = w_.Marcado(MarcaHoja::CapturaDirecta);
        if (ctx_.Inst.MuestraBannerValor) {
            w_.MuestraBanner(texto, BannerDe(x.Ancho, g->Col(k).Izquierda() + g->x() * 15.0),
                             g->y() * 15.0 + g->TopFila(g->Fila()) - 60);
        }
        PuertoSerie* puerto = w_.Puerto(x.Puerto);
        if (puerto && PulsaAlarma(x, texto, directa)) {
            puerto->PonDTR(false);
            Espera(0.01, ctx_.Hora());
            puerto->PonDTR(true);
        }
        if (const auto r = RespuestaMultiplexor(x, texto, directa); r && puerto && puerto->EstaAbierto()) puerto->Escribe(*r);
        if (x.Captura != "C" && RecalculaFila) RecalculaFila(c);
        MonitorRowActual();
        if (!x.Replica.isEmpty() && x.Replica != "NO") Replica(x, texto);
        if (EnterPulsado) {
            EnterPulsado = false;
            if (!x.TeclaFinal.isEmpty() && x.TeclaFinal != "NO") {
                const QString tecla = x.TeclaFinal;
                QTimer::singleShot(0, this, [this, tecla] { MueveCursor(tecla); });
            }
        }
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(TextoError("KSTRMain. Table2_AfterColUpdate.", e), mb::Exclamation);
    }
}

// Retyping into another window reaches only this program's own windows; any other title is
// refused with the activation's own message.
void HojaVentana::Replica(const ColCarac& c, const QString& texto) {
    if (!AppActivaOK(c.Formu.trimmed(), ctx_.Lang, *ctx_.ui)) return;
    Eventos();
    EnviaTeclas(PoneLlaves(texto.trimmed()) + "{" + c.Replica + "}");
    Eventos();
    AppActivaOK(ctx_.Lang.Idioma == 2 ? "Vantrelo" : "Kestrion", ctx_.Lang, *ctx_.ui);
    Eventos();
}

void HojaVentana::MueveCursor(const QString& tecla) {
    DBGrid* g = &w_.Grid();
    if (!abierta_ || g->Editando()) return;
    const std::vector<int> orden = g->ColumnasMostradas();
    const auto pos = std::find(orden.begin(), orden.end(), g->ColumnaActual());
    const int i = pos == orden.end() ? -1 : int(pos - orden.begin());
    int fila = g->Fila(), col = g->ColumnaActual();
    const int ultima = g->Filas();   // the add-new row
    if (tecla == "DOWN") fila = std::min(fila + 1, ultima);
    else if (tecla == "UP") fila = std::max(fila - 1, 0);
    else if (tecla == "RIGHT" && i >= 0 && i + 1 < int(orden.size())) col = orden[size_t(i + 1)];
    else if (tecla == "LEFT" && i > 0) col = orden[size_t(i - 1)];
    else if (tecla == "TAB" && i >= 0) {
        if (i + 1 < int(orden.size())) col = orden[size_t(i + 1)];
        else if (fila < ultima) ++fila, col = orden.front();
    }
    g->MueveA(fila, col);
}

void HojaVentana::MonitorRowActual() {
    // The add-new row is no stored row: there is nothing to check.
    if (!w_.Datos().TieneRecordset() || w_.Grid().EnFilaNueva()) return;
    ado::Recordset& rs = w_.Datos().Recordset();
    // Bits a lock keeps out now are stored by a later check: no long wait for it.
    if (w_.Datos().Conexion().IsOpen()) w_.Datos().Conexion().PonEsperaBloqueo(kEsperaBloqueoMs);
    for (int intento = 0;; ++intento) {
        try {
            if (MonitorRow(rs, ctx_.Hoja)) w_.Grid().Sincroniza();
            return;
        } catch (const ErrorVB& e) {
            const long n = e.Numero();
            try {
                rs.CancelUpdate();
            } catch (const ErrorVB&) {
            }
            if (n == ado::err::ProveedorOcupado && intento < 5) {
                Eventos();
                continue;
            }
            if (n == ado::err::Bloqueado || n == ado::err::FilaNoEncontrada) return;
            QString t = TextoError("KSTRMain. MonitorRow.", e) + "\n";
            if (n == ado::err::FalloNoEspecificado) t += "\n" + ctx_.Lang.T(14, 4);
            ctx_.ui->Mensaje(t, mb::Exclamation);
            return;
        }
    }
}

// ------------------------------------------------------------------ the instrument's entry

bool HojaVentana::ValorCapturado(int k, const QString& texto, const std::function<bool()>& enRenglon) {
    DBGrid* g = &w_.Grid();
    if (!abierta_ || k < 0 || k >= g->Columnas()) return false;
    if (g->Editando()) g->CancelaEdicion();
    if (g->ColumnaActual() != k && !g->PonColumnaActual(k)) return false;
    CapturaEquipo = true;
    const bool permitido = PuedeEditar(k);
    CapturaEquipo = false;
    if (!permitido) return false;
    if (g->EnFilaNueva() && !CreaRenglon()) return false;
    if (enRenglon && !enRenglon()) return false;
    g->Col(k).PonTexto(texto);
    EnterPulsado = true;
    if (g->Actualiza()) return true;
    EnterPulsado = false;
    g->CancelaEdicion();
    return false;
}

void HojaVentana::PasaCelda(int k) {
    DBGrid* g = &w_.Grid();
    const int c = k - 5;
    if (!abierta_ || c < 1 || c > ctx_.Hoja.NumColumnas()) return;
    const QString tecla = ctx_.Hoja.Columnas[size_t(c)].TeclaFinal;
    if (tecla.isEmpty() || tecla == "NO") return;
    if (g->Editando()) g->CancelaEdicion();
    if (g->ColumnaActual() != k && !g->PonColumnaActual(k)) return;
    MueveCursor(tecla);
}

// ------------------------------------------------------------------ row and column change

void HojaVentana::CambioFila(MarcadorNulo anterior, int colAnterior) {
    DBGrid* g = &w_.Grid();
    if (!abierta_) return;
    // Leaving the row a typed key created keeps it, as any stored row.
    if (renglonCreado_ && (g->EnFilaNueva() || long(NullCero(g->Col(0).Valor())) != *renglonCreado_))
        renglonCreado_.reset();
    try {
        const QDateTime d = FechaFila();
        const bool nueva = g->EnFilaNueva();
        // A user without the right works only on the newest row and the add-new row.
        if (!ctx_.Poder.Poder4 && !nueva && (!anterior || g->Marcador() != anterior) && w_.Datos().TieneRecordset()) {
            ado::Recordset& rs = w_.Datos().Recordset();
            if (rs.RecordCount() > 0 && rs.AbsolutePosition() != rs.RecordCount()) {
                rs.MoveLast();
                g->Sincroniza();
                return;
            }
        }
        const bool cambioFila = !anterior || g->Marcador() != anterior || nueva;
        w_.Nota().setPlainText(nueva ? QString() : TextoCampo(g->Col(4).Valor(), false));
        const int k = g->ColumnaActual();
        const int c = k - 5;
        const bool caracteristica = c >= 1 && c <= ctx_.Hoja.NumColumnas();
        if (cambioFila) {
            if (caracteristica) {
                PieCambioFila(c, d);
                if (ctx_.Hoja.Columnas[size_t(c)].Captura == "C" && anterior && !nueva && RecalculaFila) RecalculaFila(0);
            }
            MonitorRowActual();
        }
        if (k != colAnterior) {
            PieCambioColumna(k, d);
            if (caracteristica) {
                const ColCarac& x = ctx_.Hoja.Columnas[size_t(c)];
                AceptaDato = true;
                if (x.Captura == "A" && w_.Marcado(MarcaHoja::CapturaDirecta)) {
                    if (x.Equipo.trimmed() == "CLOSE") {
                        if (PuertoSerie* p = w_.Puerto(x.Puerto)) p->Cierra();
                        Eventos();
                    } else if (x.Puerto >= 1) {
                        Operacion(op::ComAbre, x.Puerto);
                    }
                    // One request; a refused reading is asked for again by direct capture's
                    // own timer while the cell stays current.
                    Operacion(op::ComPideAutoDato, c);
                }
            }
        }
        if (ctx_.Poder.Monitor && caracteristica && !g->EditaPendiente()) {
            Espera(0.5, ctx_.Hora());
            Operacion(op::ActualizaG);
        }
    } catch (const ErrorVB& e) {
        const long n = e.Numero();
        if (n == err::VentanaYaVisible || n == ado::err::SinFilaActual || n == err::DispositivoNoAbierto) return;
        ctx_.ui->Mensaje(TextoError("KSTRMain. Table2_RowColChange.", e), mb::Exclamation);
        if (n == ado::err::RegistroBorrado) RefrescaTabla2();
    }
}

// ------------------------------------------------------------------ keys and grid errors

void HojaVentana::TeclaAbajo(int& codigo, int shift) {
    DBGrid* g = &w_.Grid();
    try {
        if (codigo == 13) {
            EnterPulsado = true;
        } else if (codigo == 86 && shift == 2) {
            if (!g->EnFilaNueva() && PuedeEditar(g->ColumnaActual())) {
                g->Col(g->ColumnaActual()).PonTexto(QApplication::clipboard()->text());
                codigo = 0;
            }
        } else if (codigo == 116) {
            RefrescaTabla2();
        } else if (codigo == 117) {
            const int c = g->ColumnaActual() - 5;
            if (!g->EnFilaNueva() && c >= 1 && c <= ctx_.Hoja.NumColumnas() && ctx_.Hoja.Columnas[size_t(c)].Anali == "L" &&
                PuedeEditar(g->ColumnaActual()))
                g->Col(g->ColumnaActual()).PonTexto(ctx_.Hora().Ahora().toString("yyyy-MM-dd hh:mm:ss"));
        }
    } catch (const ErrorVB&) {
    }
}

void HojaVentana::TeclaPulsada(int& caracter) {
    if (ctx_.Poder.Captura) return;
    Aviso(ctx_.Lang.T(69, 0));
    caracter = 0;
}

// A value that was logged and then not stored leaves no line: the log tells only what the
// sheet holds (a value kept out by a lock is logged again when it is stored).
void HojaVentana::QuitaLogSinGuardar() {
    if (!logSinGuardar_) return;
    const LineaLog l = *logSinGuardar_;
    logSinGuardar_.reset();
    if (!OpenDBOK(ctx_.Cnx.StrCnxDatos, ctx_.CnxDatos, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
    ctx_.CnxDatos.PonEsperaBloqueo(kEsperaBloqueoMs);
    QuitaLog(ctx_.CnxDatos, ctx_.Hoja, l.accion, l.desde, EntornoDe(ctx_));
    ctx_.CnxDatos.Close();
}

void HojaVentana::ErrorDatos(int codigo, int& respuesta) {
    if (codigo != grid::ErrorGrabar) return;
    QuitaLogSinGuardar();
    // A value the lock kept out stays in its cell, as typed, for the user to store again.
    if (const ErrorVB* e = w_.Grid().UltimoErrorDatos(); e && e->Numero() == ado::err::Bloqueado) {
        ctx_.ui->Mensaje(e->Descripcion(), mb::Exclamation);
        respuesta = 0;
        return;
    }
    ctx_.ui->Mensaje(ctx_.Lang.T(84, 0), mb::Information);
    respuesta = 0;
    // A value the database refuses for good is reported once: the edit is undone (left in
    // edit, every later move or close would offer it again, moving the column too), a row it
    // created goes, and then the cursor moves and the windows are refreshed.
    QPointer<HojaVentana> yo(this);
    QTimer::singleShot(0, this, [this, yo] {
        if (!yo || !grid_) return;
        if (grid_->Editando()) grid_->CancelaEdicion();
        QuitaRenglonVacio();
        if (grid_->ColumnaActual() < 6) grid_->PonColumnaActual(6);
        Operacion(op::ActualizaT);
    });
}

// The row that a refused edit created goes again while it holds no value, so a refusal
// leaves no empty sample behind.
void HojaVentana::QuitaRenglonVacio() {
    if (!renglonCreado_ || !abierta_ || !w_.Datos().TieneRecordset() || w_.Grid().Editando()) return;
    const long n = *renglonCreado_;
    renglonCreado_.reset();
    try {
        ado::Recordset& rs = w_.Datos().Recordset();
        rs.MoveFirst();
        if (!rs.Find("N=" + QString::number(n)) || rs.Eof()) return;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QString campo = rs.Fields(i).Name().toUpper();
            if (campo == "N" || campo == "FECHA" || campo == "TURNO" || campo == "OPERADOR" || campo == "FLAGS") continue;
            if (!Vacio(rs.Value(i))) return;
        }
        rs.Delete();
        RefrescaTabla2();
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(TextoError("KSTRMain. Table2_Error.", e), mb::Exclamation);
    }
}

// ------------------------------------------------------------------ the log-note box

bool HojaVentana::eventFilter(QObject* o, QEvent* e) {
    // The window's close waits while the sheet opens (ComboForm_Close).
    if (o == parent() && e->type() == QEvent::Close && abriendo_ > 0) {
        cierreRetenido_ = true;
        e->ignore();
        return true;
    }
    // The window's grid loses its rows' source first when the window is destroyed: from then
    // on the box's events belong to no sheet.
    if (!grid_ || !grid_->Fuente()) return QObject::eventFilter(o, e);
    const bool hayFilas = abierta_ && !cerrando_ && grid_->Filas() > 0;
    if (o == etiquetaNota_ && e->type() == QEvent::MouseButtonRelease && hayFilas) {
        w_.Nota().setFocus(Qt::MouseFocusReason);
    } else if (o == nota_ && hayFilas) {
        if (e->type() == QEvent::FocusIn) NotaRecibeFoco();
        else if (e->type() == QEvent::FocusOut) NotaPierdeFoco();
        else if (e->type() == QEvent::KeyPress) return NotaTecla(static_cast<QKeyEvent*>(e));
    }
    return QObject::eventFilter(o, e);
}

void HojaVentana::NotaRecibeFoco() {
    if (!w_.Datos().TieneRecordset() || w_.Grid().EnFilaNueva()) {
        NotaRenglon = 0;
    } else {
        NotaRenglon = qint64(NullCero(w_.Grid().Col(0).Valor()));
    }
    w_.Nota().resize(w_.Nota().width(), 900 / 15);
    // A note the user may not change takes no edit by any road (keys, cut, paste, its menu,
    // a drop); the keys still say why.
    const bool guardada = NotaRenglon > 0 && !TextoCampo(w_.Grid().Col(4).Valor()).isEmpty();
    w_.Nota().setReadOnly(!ctx_.Poder.Captura || (guardada && !ctx_.Poder.Modifica));
}

// True when the key is discarded.
bool HojaVentana::NotaTecla(QKeyEvent* e) {
    const bool guardada = !w_.Grid().EnFilaNueva() && !TextoCampo(w_.Grid().Col(4).Valor()).isEmpty();
    if (e->key() == Qt::Key_Delete && guardada && !ctx_.Poder.Modifica) {
        Aviso(ctx_.Lang.T(70, 0));
        return true;
    }
    if (e->text().isEmpty() || !e->text()[0].isPrint()) return false;
    if (!ctx_.Poder.Captura) {
        Aviso(ctx_.Lang.T(69, 0));
        return true;
    }
    if (!ctx_.Poder.Modifica && guardada) {
        Aviso(ctx_.Lang.T(70, 0));
        return true;
    }
    return false;
}

void HojaVentana::NotaPierdeFoco() {
    w_.Nota().resize(w_.Nota().width(), 315 / 15);
    if (!ctx_.Poder.Captura || NotaRenglon <= 0 || !w_.Datos().TieneRecordset()) return;
    try {
        ado::Recordset& rs = w_.Datos().Recordset();
        rs.MoveFirst();
        if (!rs.Find("N=" + QString::number(NotaRenglon))) return;
        const QString nueva = w_.Nota().toPlainText().trimmed();
        const QString vieja = TextoCampo(rs.Value("BITACORA"));
        if (nueva == vieja) return;
        if (!vieja.isEmpty() && !ctx_.Poder.Modifica) {
            w_.Nota().setPlainText(vieja);
            return;
        }
        rs.SetValue("BITACORA", nueva.isEmpty() ? QVariant() : QVariant(nueva));
        rs.Update();
        w_.Grid().Sincroniza();
        // A stored note that changes is a change of a stored value: it goes to the change log.
        if (!vieja.isEmpty())
            GrabaLogHoja(nueva.isEmpty() ? AccionBorrado(ctx_.Lang, long(NotaRenglon), QString(), vieja)
                                         : AccionCambio(ctx_.Lang, long(NotaRenglon), QString(), vieja, nueva));
        const QDateTime fecha = FechaDe(rs.Value("FECHA"));
        if (fecha.isValid() && fecha < ctx_.FechaCambioMonitor) ctx_.FechaCambioMonitor = fecha;
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(TextoError("KSTRMain. Bitacora_LostFocus.", e), mb::Exclamation);
    }
}

// ------------------------------------------------------------------ menus and the monitor's clock

void HojaVentana::MFixCar1_Click() {
    if (w_.Marcado(MarcaHoja::ColumnasFijas)) {
        SolicitudEntrada s;
        s.prompt = ctx_.Lang.T(71, 0);
        s.titulo = ctx_.Lang.T(8, 1).mid(1);
        s.predeterminado = "1";
        const ResultadoEntrada r = ctx_.ui->Entrada(s);
        const int n = int(ValNum(r.texto));
        ColumnasFijas = int16_t(n <= 0 ? 1 : std::min(n, 32767));
        if (!FijasValidas(w_.Grid().Columnas(), ColumnasFijas)) {
            w_.Marca(MarcaHoja::ColumnasFijas, false);
            return;
        }
    }
    ComboForm_Close();
}

void HojaVentana::Mbuscar_Click() {
    if (!busca_) busca_ = new DialBusc(ctx_, w_);
    busca_->show();
    busca_->raise();
    busca_->activateWindow();
}

void HojaVentana::Timer2_Timer() {
    ++minutos_;
    w_.RelojRangos().setProperty("Tag", QString::number(minutos_));
    if (minutos_ < (ctx_.Inst.MonitorPesoProm ? 5 : 20)) return;
    minutos_ = 0;
    w_.RelojRangos().setProperty("Tag", QStringLiteral("0"));
    if (w_.Datos().CadenaConexion().isEmpty()) return;
    ctx_.ui->Beep();
    MonitorRangos(ctx_);
    ctx_.ui->Beep();
}

// The rows the opening left unread are read while the window is idle, a batch at a time, so
// the first edit finds the whole sheet in memory. Every row of a batch is asked for (the
// newest rows were read from the end already, so asking for the batch's last row alone may
// read nothing), and the reading stops once every counted row has been asked for.
void HojaVentana::LeeRestoHoja() {
    if (!abierta_ || !w_.Datos().TieneRecordset() || w_.Datos().Recordset().TodoLeido()) return;
    QTimer::singleShot(0, this, [this] {
        if (!abierta_ || !w_.Datos().TieneRecordset()) return;
        ado::Recordset& rs = w_.Datos().Recordset();
        const long total = rs.RecordCount();
        if (leidas_ >= total) return;
        const long hasta = std::min(leidas_ + 4096, total);
        try {
            for (long p = leidas_ + 1; p <= hasta && !rs.TodoLeido(); ++p) rs.ValorEn(p, 0);
        } catch (const ErrorVB&) {
            return;
        }
        leidas_ = hasta;
        LeeRestoHoja();
    });
}

}  // namespace kstr
