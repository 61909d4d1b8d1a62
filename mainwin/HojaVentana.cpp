#include "mainwin/HojaVentana.h"

#include "core/settings/Configuracion.h"
#include "core/sheet/Formulas.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/base/Reloj.h"
#include "core/base/Rutinas.h"
#include "mainwin/HojaVentanaProc.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/ListasSeleccion.h"
#include "mainwin/RutinasVentana.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"
#include "platform/widgets/grid/DBDropDown.h"
#include "platform/ports/ClienteTcp.h"
#include "platform/ports/PuertoSerie.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace kstr {

namespace {

const QString kNombre = QStringLiteral("HojaVentana");

// A stop of the opening whose message has been shown.
struct Alto {};

void Eventos() { QCoreApplication::processEvents(); }

// Runs one step of a routine whose error handler passes over some numbers: those skip the
// step, the others reach the routine's handler.
template <class F>
void Paso(bool (*pasa)(long), F&& f) {
    try {
        f();
    } catch (const ErrorVB& e) {
        if (!pasa(e.Numero())) throw;
    }
}

int Flags(const QString& texto) { return int(ValNum(texto)); }

}  // namespace

HojaVentana::HojaVentana(KSTRMain& w, KstrContexto& ctx) : QObject(&w), w_(w), ctx_(ctx) {
    setObjectName(kNombre);
    grid_ = w.Table2;
    nota_ = w.Bitacora;
    etiquetaNota_ = w.LabelBita;
    for (int i = 1; i <= kListasHoja; ++i) {
        DataDrop[size_t(i)] = std::make_unique<FilasLista>();
        auto* d = new DBDropDown(&w);
        d->setObjectName(QString("TDBDropDown_%1").arg(i));
        d->hide();
        TDBDropDown[size_t(i)] = d;
    }
    EnlazaGrid();
    RecalculaFila = [this](int colAbs) { RecalculaFilaActual(colAbs); };
}

HojaVentana& HojaVentana::Adjunta(KSTRMain& w, KstrContexto& ctx) {
    if (HojaVentana* h = De(&w)) return *h;
    auto* h = new HojaVentana(w, ctx);
    // Looked up at each call: the sheet part goes with the window's children.
    KSTRMain* p = &w;
    w.Hoja.Abre = [p] { if (HojaVentana* x = De(p)) x->ComboForm_Close(); };
    w.Hoja.Cierra = [p] { if (HojaVentana* x = De(p)) x->CerrarHojaDatos(); };
    w.Hoja.Minuto = [p] { if (HojaVentana* x = De(p)) x->Timer2_Timer(); };
    return *h;
}

HojaVentana* HojaVentana::De(QWidget* principal) {
    return principal ? principal->findChild<HojaVentana*>(kNombre, Qt::FindDirectChildrenOnly) : nullptr;
}

void HojaVentana::EnlazaGrid() {
    DBGrid* g = w_.Table2;
    g->EstiloFila = [this](Marcador m, EstiloCelda& e) { EstiloFila(m, e); };
    g->EstiloDeCelda = [this](Marcador m, int col, EstiloCelda& e) { EstiloCelda_(m, col, e); };
    g->RatonArriba = [this](int boton, int, double x, double y) { MarcaRevision(boton, x, y); };
    g->CambioFilaColumna = [this](MarcadorNulo anterior, int colAnterior) { CambioFila(anterior, colAnterior); };
    g->AntesEditarColumna = [this](int k, int tecla, bool& cancela) { AntesEditar(k, tecla, cancela); };
    g->AntesActualizarColumna = [this](int k, const QVariant& anterior, bool& cancela) {
        AntesActualizar(k, anterior, cancela);
    };
    g->DespuesActualizarColumna = [this](int k) { DespuesActualizar(k); };
    g->TeclaAbajo = [this](int& codigo, int shift) { TeclaAbajo(codigo, shift); };
    g->TeclaPulsada = [this](int& caracter) { TeclaPulsada(caracter); };
    g->ErrorDatos = [this](int codigo, int& respuesta) { ErrorDatos(codigo, respuesta); };
    w_.Data2.Fuente().PonEscritura([this](const std::function<void()>& f) { EscribeSinBloqueo(f); });
    g->ClicCabecera = [g](int k) { g->PonColumnaActual(k); };
    // The note keeps at most 998 characters, however they arrive (typed, pasted, dropped).
    connect(w_.Bitacora, &QPlainTextEdit::textChanged, this, [this] {
        QPlainTextEdit* b = w_.Bitacora;
        if (b->toPlainText().size() <= kLargoNota) return;
        b->setPlainText(b->toPlainText().left(kLargoNota));
        b->moveCursor(QTextCursor::End);
    });
    w_.Bitacora->installEventFilter(this);
    w_.LabelBita->installEventFilter(this);
    w_.Caracteristica = [this](int colAbs) -> std::optional<CaracteristicaHoja> {
        const EstadoHoja& h = ctx_.Hoja;
        if (!abierta_ || colAbs < 1 || colAbs > h.NumColumnas()) return std::nullopt;
        const ColCarac& c = h.Columnas[size_t(colAbs)];
        return CaracteristicaHoja{c.Origen, c.Captura, {c.InfOp, c.Avi01, c.Avi02, c.Avi03}, c.Posic, c.Ancho};
    };
    if (w_.Listas) w_.Listas->ReiniciaFechasCambio = [this] {
        ctx_.FechaCambioMonitor = ctx_.FechaCambioRangos = QDateTime(QDate(2999, 12, 31), QTime(0, 0));
    };
}

void HojaVentana::Reporta(const QString& texto, int estilo) { ctx_.ui->Mensaje(texto, estilo); }

// ------------------------------------------------------------------ opening

void HojaVentana::ComboForm_Close() {
    ListasSeleccion::Resalta(w_.LabelForm, false);
    if (ctx_.Maquina == "***" || ctx_.Producto == "***") {
        Reporta(ctx_.Lang.T(91, 0), mb::Information);
        return;
    }
    if (w_.Listas && w_.Listas->ConteoEleccion() <= 1) return;
    w_.CombosEnable(false);
    const TablaIdioma& l = ctx_.Lang;
    auto pasa = &PasaPorAltoApertura;
    std::optional<PunteroOcupado> reloj(*ctx_.ui);
    auto termina = [&] {
        reloj.reset();
        w_.CombosEnable(true);
    };
    try {
        bool sigue = true;
        Paso(pasa, [&] { sigue = LeeFormatoOK(ctx_); });
        if (!sigue) throw Alto{};
        int columnas = 0;
        Paso(pasa, [&] { columnas = LeeColumnasFormato(ctx_); });
        if (columnas == 0) {
            Reporta(l.T(41, 0) + " " + ctx_.Formato + "\n" + l.T(36, 0), mb::Critical);
            termina();
            ListasSeleccion::Resalta(w_.LabelForm, true);
            w_.ComboForm->setFocus();
            return;
        }
        Paso(pasa, [&] {
            if (w_.Listas) w_.Listas->LlenaCaracteristicas(ConsultaCaracteristicas(ctx_));
        });
        Paso(pasa, [&] { LeeDescripciones(ctx_); });
        Paso(pasa, [&] { LeeTablaSpecs(ctx_.Hoja, ctx_.Maquina, ctx_.Producto, true, EntornoDe(ctx_)); });
        Paso(pasa, [&] { LeeViewers(ctx_.Dir.DirParam + "KTViewer.ZUL", ctx_.Visores); });
        QString sinConfiguracion;
        Paso(pasa, [&] {
            sinConfiguracion = CargaColumnas(ctx_, [this](int i) {
                w_.LabelCara->setText(ctx_.Hoja.Columnas[size_t(i)].Clave);
                Eventos();
            });
        });
        w_.LabelCara->setText(l.T(21, 0));
        if (!sinConfiguracion.isEmpty()) Reporta(AvisoSinConfiguracion(ctx_, sinConfiguracion), mb::Exclamation);
        Paso(pasa, [&] { sigue = UbicaAlmacenOK(ctx_); });
        if (!sigue) throw Alto{};
        CompilaFormulas(ctx_.Hoja, *ctx_.ui, ctx_.Lang);

        w_.LabelCara->setText("Connecting ...");
        Eventos();
        Paso(pasa, [&] {
            const EstadoHoja& h = ctx_.Hoja;
            w_.Data2.PonCadenaConexion(ctx_.Cnx.StrCnxDatos);
            w_.Data2.PonTipoComando(EnlaceDatos::ComandoTexto);
            w_.Data2.PonOrigenRegistros("Select " + h.CamposHoja + " from " + h.HojaDatos + " order by Fecha,N");
            w_.Data2.PonOrigenCola({"Select " + h.CamposHoja + " from " + h.HojaDatos + " order by Fecha DESC,N DESC",
                                    "Select count(*) from " + h.HojaDatos});
            QElapsedTimer t;
            t.start();
            w_.Data2.Refresca();
            const double s = t.elapsed() / 1000.0;
            if (s > 3) {
                w_.LabelCara->setText("Connected in " + QString::number(s, 'f', 1) + " s");
                Eventos();
            }
        });
        w_.LabelCara->setText(l.T(21, 0));
        abierta_ = true;
        InitTabla();
        Eventos();
        Espera(1, ctx_.Hora());
        Paso(pasa, [&] { RecuerdaSeleccion(ctx_); });
        // The plant map gives way to the grid.
        w_.MMapa->setChecked(false);
        w_.Mapa->hide();
        w_.Mapa->setProperty("Tag", QString());
        for (size_t i = 1; i < w_.lblMapa.size(); ++i) {
            w_.lblMapa[i]->hide();
            w_.lblMapa[i]->setProperty("Tag", QString());
        }
        ReiniciaSeleData(ctx_);
        DBGrid* g = w_.Table2;
        g->setEnabled(true);
        g->show();
        g->PonColumnaActual(1);
        Eventos();
        g->PonColumnaActual(6);
        w_.LabelBita->show();
        w_.Bitacora->show();
        w_.Frame2->show();
        w_.AplicaDerechosHoja();
        for (int i = 1; i <= 8; ++i) {
            if (w_.Comm[size_t(i)]->EstaAbierto()) w_.Comm[size_t(i)]->Cierra();
            if (w_.Socket[size_t(i)]->Estado() == 7) w_.Socket[size_t(i)]->Cierra();
        }
        Eventos();
        g->setFocus();
        if (ctx_.Poder.Monitor) {
            Operacion(op::ActualizaG);
            Mosaico(&w_, w_.VentanasAbiertas());
            ctx_.RenglonNuevo = true;
            w_.Timer3->stop();
            w_.Timer3->setInterval(500);
            w_.Timer3->start();
        } else {
            w_.Acomoda();
        }
        w_.Timer2->start();
        Paso(pasa, [&] {
            ado::Recordset& rs = w_.Data2.Recordset();
            if (rs.RecordCount() > 0) {
                rs.MoveLast();
                g->Sincroniza();
                g->PonMarcador(std::nullopt);
            }
        });
        if (ctx_.GrafParm.Refresco) {
            w_.MTempor->setChecked(true);
            w_.Timer1->start(ctx_.GrafParm.RefrescoMs);
        }
        termina();
        leidas_ = 0;
        LeeRestoHoja();
    } catch (const Alto&) {
        termina();
    } catch (const ErrorVB& e) {
        termina();
        const FallaApertura f = MensajeFallaApertura(e, ctx_);
        Reporta(f.texto, f.estilo);
        if (f.termina) QTimer::singleShot(0, &w_, [this] { w_.close(); });
    } catch (const std::exception& e) {
        termina();
        Reporta(TextoError("KSTRMain. ComboForm_Close.", e), mb::Critical);
    }
}

// ------------------------------------------------------------------ closing

void HojaVentana::CerrarHojaDatos() {
    auto pasa = &PasaPorAltoCierre;
    DBGrid* g = w_.Table2;
    try {
        Paso(pasa, [&] {
            if (g->EditaPendiente()) g->Actualiza();
            if (w_.Data2.TieneRecordset() && w_.Data2.Recordset().EditMode() != ado::adEditNone) {
                w_.Data2.Recordset().MoveFirst();
                g->Sincroniza();
            }
        });
        w_.Timer2->stop();
        for (QWidget* x : std::initializer_list<QWidget*>{g, w_.LabelBita, w_.Bitacora, w_.Frame2, w_.bConf}) x->hide();
        for (size_t i = 1; i < w_.BotonGraf.size(); ++i) w_.BotonGraf[i]->hide();
        for (QMenu* m : {w_.MReportes, w_.MGraficas, w_.MRenglon, w_.MInfo, w_.MDatos}) m->setEnabled(false);
        if (abierta_) Paso(pasa, [&] { Monitores(); });
        Paso(pasa, [&] {
            if (ctx_.RsHoja.IsOpen()) ctx_.RsHoja.Close();
            ctx_.RsHoja = ado::Recordset();
        });
        Paso(pasa, [&] {
            if (!w_.Data2.CadenaConexion().isEmpty()) w_.Data2.Suelta();
        });
        Paso(pasa, [&] {
            if (ctx_.CnxDatos.IsOpen()) ctx_.CnxDatos.Close();
        });
        abierta_ = false;
    } catch (const ErrorVB& e) {
        Reporta(MensajeFallaCierre(e, ctx_), mb::Critical);
    } catch (const std::exception& e) {
        Reporta(TextoError("KSTRMain. CerrarHojaDatos.", e) + "\n", mb::Critical);
    }
}

// The range and status monitors of the sheet being closed.
void HojaVentana::Monitores() {
    MonitorRangos(ctx_);
    AvisosMonitor a;
    a.Caracteristica = [this](const QString& t) {
        w_.LabelCara->setText(t);
        Eventos();
    };
    a.Listas = [this](bool on) { w_.CombosEnable(on); };
    MonitorTotal(ctx_, a);
}

// ------------------------------------------------------------------ grid layout

void HojaVentana::InitTabla() {
    DBGrid* g = w_.Table2;
    int etapa = 0;
    auto falla = [&](const ErrorVB& e, const QString& extra = QString()) {
        QString t = TextoError("KSTRMain. InitTabla.", e) + "\n\nLínea " + QString::number(etapa);
        if (!extra.isEmpty()) t += "\n\n" + extra;
        Reporta(t, mb::Critical);
    };
    // A step of the layout: errors 94 and 3421 skip it, 380 is shown and the next step runs,
    // any other is shown and ends the layout.
    auto paso = [&](auto&& f) {
        try {
            f();
        } catch (const ErrorVB& e) {
            const long n = e.Numero();
            if (n == err::UsoNoValidoDeNull || n == ado::err::ConversionValor) return;
            if (n == err::ValorPropiedadNoValido) {
                falla(e);
                return;
            }
            if (n == err::SubindiceFueraDeRango) {
                const ConexionRec& c = ctx_.Cnx;
                falla(e, "Por favor otorgue permisos al usuario en las carpetas y archivos\n" +
                             QStringList{ctx_.Dir.DirPrograma, ctx_.Dir.DirParam, ctx_.Dir.DirCCC, c.DirConf,
                                         c.DirDatos, Slash(c.DirDatos) + ctx_.Formato.trimmed() + "/" +
                                                         ctx_.Maquina.trimmed() + "/"}
                                 .join("\n"));
            } else {
                falla(e);
            }
            throw Alto{};
        }
    };
    try {
        paso([&] { g->PonFuente(&w_.Data2.Fuente(), true); });
        etapa = 6;
        paso([&] {
            while (g->Paneles() > 1) g->QuitaPanel(g->Paneles() - 1);
        });
        etapa = 15;
        for (const ColumnaFijaHoja& f : ColumnasFijasHoja(ctx_.Lang))
            paso([&] {
                Columna& c = g->Col(f.indice);
                if (f.titulo) c.PonTitulo(*f.titulo);
                if (f.ancho) c.PonAncho(*f.ancho);
                if (f.limite) c.PonLimiteCaracteres(*f.limite);
                if (!f.formato.isEmpty()) c.PonFormatoNumero(f.formato);
                c.PonPideEstilo(false);
            });
        etapa = 23;
        listas_ = 0;
        for (int i = 1; i <= kListasHoja; ++i) DataDrop[size_t(i)]->Suelta();
        const EstadoHoja& h = ctx_.Hoja;
        for (int c = 1; c <= h.NumColumnas(); ++c) {
            const ColCarac& x = h.Columnas[size_t(c)];
            paso([&] {
                Columna& col = g->Col(c + 5);
                const AjusteCaracteristica a = AjusteDe(x);
                col.PonAncho(a.ancho);
                col.PonLimiteCaracteres(a.limite.value_or(0));
                col.PonFormatoNumero(a.formato);
                col.PonPideEstilo(true);
                col.PonLista(nullptr);
            });
            if (!QuiereLista(x)) continue;
            if (listas_ >= kListasHoja) {
                Reporta(AvisoListas(x), mb::Information);
                continue;
            }
            const int par = listas_ + 1;
            FilasLista& filas = *DataDrop[size_t(par)];
            // A failing list query ends the layout like any other error.
            paso([&] { filas.Llena(ctx_.CnxConf, ConsultaListaColumna(x, ctx_.Lang.DigitoIdioma)); });
            const int n = filas.Filas();
            if (n == 0) {
                filas.Suelta();
                continue;
            }
            listas_ = par;
            DBDropDown* d = TDBDropDown[size_t(par)];
            d->PonFuente(&filas.Fuente());
            d->PonTamano(kAnchoLista, AltoLista(n));
            const QString titulos[] = {ctx_.Lang.T(8, 44), ctx_.Lang.T(14, 50), QStringLiteral("Value")};
            for (int k = 0; k < 3; ++k) {
                d->PonTitulo(k, titulos[k]);
                d->PonAnchoColumna(k, kAnchosColumnasLista[k]);
            }
            g->Col(c + 5).PonLista(d);
        }
        etapa = 37;
        paso([&] {
            g->PonPermiteEditar(true);
            g->PonPermiteAgregar(true);
        });
        const int columnas = g->Columnas();
        if (!FijasValidas(columnas, ColumnasFijas)) w_.MFixCar1->setChecked(false);
        paso([&] {
            const std::vector<PanelHoja> p = PanelesHoja(columnas, ColumnasFijas, w_.MFixCar1->isChecked(),
                                                         w_.MAuditoria->isChecked());
            while (g->Paneles() < int(p.size())) g->AgregaPanel();
            for (size_t i = 0; i < p.size(); ++i) g->PonMascaraPanel(int(i), p[i].mascara);
            for (size_t i = 0; i < p.size(); ++i)
                if (p[i].primera >= 0) g->PonPrimeraColumnaPanel(int(i), p[i].primera);
        });
        if (ctx_.Inst.ColumnasPedido)
            for (int c = 1; c <= h.NumColumnas(); ++c)
                if (const auto oculta = OcultaColumnaPedido(h.Columnas[size_t(c)]))
                    paso([&] { g->Col(c + 5).PonVisible(!*oculta); });
        paso([&] {
            g->PonColumnaActual(6);
            g->PonColorFondo(Color(1));
            g->PonColorTexto(Color(11));
            g->PonPideEstiloFila(ctx_.BitRevision > 0);
            g->show();
        });
    } catch (const Alto&) {
    }
}

void HojaVentana::RefrescaTabla2() {
    PunteroOcupado reloj(*ctx_.ui);
    DBGrid* g = w_.Table2;
    const int columna = g->ColumnaActual();
    const long posicion = w_.Data2.TieneRecordset() ? w_.Data2.Recordset().AbsolutePosition() : ado::adPosUnknown;
    w_.Data2.Refresca();
    ado::Recordset& rs = w_.Data2.Recordset();
    if (posicion >= 1) {
        if (posicion <= rs.RecordCount()) rs.SetAbsolutePosition(posicion);
        else rs.MoveLast();
        g->Sincroniza();
    }
    g->PonColumnaActual(columna);
}

// ------------------------------------------------------------------ footer and colours

QColor HojaVentana::Color(int codigo) const {
    if (codigo >= 1 && codigo <= 5) return ColorQt(ctx_.ColoresFondo[size_t(codigo)]);
    if (codigo >= 11 && codigo <= 15) return ColorQt(ctx_.ColoresFrente[size_t(codigo - 10)]);
    return {};
}

QDateTime HojaVentana::FechaFila() const {
    DBGrid* g = w_.Table2;
    if (g->EnFilaNueva() || g->Columnas() < 2) return ctx_.Hora().Ahora();
    const QVariant v = g->Col(1).Valor();
    const QDateTime d = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : FechaDeTexto(v.toString());
    return d.isValid() ? d : ctx_.Hora().Ahora();
}

void HojaVentana::AplicaPie(const PieHoja& p) {
    w_.PieNume->setText(p.Nume);
    w_.PieNomb->setText(p.Nomb);
    w_.PieCapt->setText(p.Capt);
    w_.PieForm->setText(p.Form);
    w_.PieAnal->setText(p.Anal);
    w_.PieEtap->setText(p.Etap);
    w_.PieCrit->setText(p.Crit);
    w_.PieTMue->setText(p.TMue);
    AplicaLimites(p);
    if (p.Origen) w_.bConf->setText(*p.Origen);
}

void HojaVentana::AplicaLimites(const PieHoja& p) {
    const std::pair<QLabel*, const EtiquetaPie*> etiquetas[] = {{w_.PieUSpL, &p.USpL}, {w_.PieLSpL, &p.LSpL},
                                                                {w_.PieUCoL, &p.UCoL}, {w_.PieLCoL, &p.LCoL},
                                                                {w_.PieUInL, &p.UInL}, {w_.PieLInL, &p.LInL}};
    for (auto [l, e] : etiquetas) {
        l->setText(e->texto);
        if (e->visible) l->setVisible(*e->visible);
        if (!e->frente && !e->fondo) continue;
        QPalette pal = l->palette();
        if (e->frente) pal.setColor(QPalette::WindowText, Color(e->frente));
        if (e->fondo) pal.setColor(QPalette::Window, Color(e->fondo));
        l->setPalette(pal);
    }
    if (p.TextoCara && w_.ComboCara) w_.ComboCara->PonTexto(*p.TextoCara);
}

void HojaVentana::PieCambioColumna(int k, const QDateTime& d) {
    AplicaPie(PieColumna(ctx_, k, d, w_.MSerial->isChecked()));
}

void HojaVentana::PieCambioFila(int c, const QDateTime& d) {
    PieHoja p;
    PieFila(p, ctx_, c, d);
    w_.PieNomb->setText(p.Nomb);
    AplicaLimites(p);
}

void HojaVentana::EstiloFila(Marcador m, EstiloCelda& e) {
    DBGrid* g = w_.Table2;
    if (g->Columnas() < 6) return;
    if (const auto s = EstiloFilaHoja(Flags(g->Col(5).TextoEn(m)), ctx_.BitRevision)) {
        e.texto = Color(s->frente);
        e.fondo = Color(s->fondo);
    }
}

void HojaVentana::EstiloCelda_(Marcador m, int col, EstiloCelda& e) {
    DBGrid* g = w_.Table2;
    if (g->Columnas() < 6 || col < 0 || col >= g->Columnas()) return;
    const QVariant f = g->Col(1).ValorEn(m);
    const QDateTime fecha = f.typeId() == QMetaType::QDateTime ? f.toDateTime() : FechaDeTexto(f.toString());
    if (const auto s = EstiloCeldaHoja(ctx_, col, g->Col(col).TextoEn(m), Flags(g->Col(5).TextoEn(m)), fecha)) {
        e.texto = Color(s->frente);
        e.fondo = Color(s->fondo);
    }
}

void HojaVentana::MarcaRevision(int, double x, double y) {
    const int bit = ctx_.BitRevision;
    DBGrid* g = w_.Table2;
    if (bit <= 0 || !abierta_) return;
    const int col = g->ColumnaEn(x), fila = g->FilaEn(y);
    if (col < 0 || col > 5 || g->Filas() == 0 || fila < 0 || fila >= g->Filas()) return;
    try {
        g->PonFila(fila);
        Eventos();
        ado::Recordset& rs = w_.Data2.Recordset();
        const int flags = int(NullCero(rs.Value("FLAGS")));
        const auto nuevas = FlagsTrasRevision(flags, bit);
        if (!nuevas) return;
        rs.SetValue("FLAGS", *nuevas);
        rs.Update();
        g->Sincroniza();
        if ((flags & bit) != 0) {
            const QDateTime d = rs.Value("FECHA").toDateTime();
            if (d.isValid() && d < ctx_.FechaCambioMonitor) ctx_.FechaCambioMonitor = d;
        }
        g->update();
    } catch (const ErrorVB& e) {
        if (e.Numero() == ado::err::ProveedorOcupado) {
            ctx_.ui->Beep();
            return;
        }
        try {
            if (w_.Data2.TieneRecordset()) w_.Data2.Recordset().CancelUpdate();
        } catch (const ErrorVB&) {
        }
        Reporta(TextoError("KSTRMain. Table2_MouseUp.", e), mb::Exclamation);
    }
}

// ------------------------------------------------------------------ operations

void HojaVentana::Operacion(const QString& nombre, int indice) {
    if (const auto* f = ctx_.Ventanas.BuscaAccion(nombre)) (*f)(&w_, indice);
}

void RegistraHojaDatos(VentanasPrograma& v) {
    v.RegistraAccion(op::MFixCar1, [](QWidget* w, int) {
        if (HojaVentana* h = HojaVentana::De(w)) h->MFixCar1_Click();
    });
    v.RegistraAccion(op::Mbuscar, [](QWidget* w, int) {
        if (HojaVentana* h = HojaVentana::De(w)) h->Mbuscar_Click();
    });
    v.RegistraAccion(op::MRecalc, [](QWidget* w, int) {
        if (HojaVentana* h = HojaVentana::De(w)) h->MRecalc_Click();
    });
}

}  // namespace kstr
