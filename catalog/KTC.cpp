#include "catalog/KTC.h"

#include "core/base/Reloj.h"
#include "core/db/BaseDatos.h"
#include "core/db/ClaveUsuario.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ado/Error.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

namespace kstr {

using ktc::Nivel;

namespace {

// The window's base size in pixels (11100 by 7260 twips).
constexpr int kAncho = 740, kAlto = 484;
const QColor kAmarillo(255, 255, 192);
constexpr int kTeclaF4 = 115, kTeclaF5 = 116, kTeclaSupr = 46;

QString L(const char* s) { return QString::fromLatin1(s); }

// Text of the level's "exists" warning in table 44.
int TextoExiste(Nivel n) {
    switch (n) {
    case Nivel::EXU: return 58;
    case Nivel::MXE: return 59;
    case Nivel::PXM: return 60;
    case Nivel::FXP: return 61;
    case Nivel::CXF: return 63;
    case Nivel::USU: break;
    }
    return 0;
}

// Listings of the links and of the masters by level.
const char* kListadoEnlaces[ktc::kNiveles] = {"", "KTExU", "KTMxE", "KTPxM", "KTFxP", "KTCxP"};
const char* kListadoMaestros[ktc::kNiveles] = {"KTUsu", "KTEst", "KTMaq", "KTPro", "KTFrm", "KTCar"};

}  // namespace

KTC::KTC(KstrContexto& ctx, const QString& comando, QWidget* parent)
    : QDialog(parent), Comando(comando), ctx_(ctx), azar_(std::random_device{}()) {
    setObjectName("KTC");
    setModal(true);
    Construye();
    Textos();
    const auto cajas = ktc::LeeComando(Comando, ctx_.LargosClave);
    for (int i = 0; i < ktc::kNiveles; ++i) Caja(Nivel(i))->setText(cajas[size_t(i)]);
    for (int i = 0; i < ktc::kNiveles; ++i) {
        ordenMaestro_[size_t(i)] = ktc::OrdenMaestroInicial(Nivel(i));
        ordenEnlace_[size_t(i)] = ktc::OrdenEnlaceInicial(Nivel(i));
    }
    abierta_ = OpenDBOK(ctx_.Cnx.StrCnxConf, cnx_, ctx_.Cnx, *ctx_.ui, ctx_.Lang);
    cnx_.Close();
    maestro_ = std::make_unique<FuenteMaestro>(Data2.Fuente());
    maestro_->AlAgregar = [this] {
        return ktc::ValoresFilaNueva(nivel_, HashClaveInicial(ctx_.Inst.ClaveInicial), ctx_.Hora().Ahora().date());
    };
    maestro_->AntesGrabar = [this](QVariantMap& fila, bool nueva) { AntesGrabar(fila, nueva); };
    DBGrid2->PonFuente(maestro_.get());
    DBGrid1->PonFuente(&Data1.Fuente());
    Conecta();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) disposicion_.insert(w, w->geometry());
    setMinimumSize(kAncho, kAlto);
    resize(kAncho, kAlto);
    Prender("UNO");
    HabilitaBotones();
    txtOpera->setFocus();
}

KTC::~KTC() {
    DBGrid2->PonFuente(nullptr);
    DBGrid1->PonFuente(nullptr);
}

// ------------------------------------------------------------------ building

void KTC::Construye() {
    auto caja = [this](const char* nombre, int x, int y) {
        auto* t = new QLineEdit(this);
        t->setObjectName(nombre);
        t->setReadOnly(true);
        t->setGeometry(x, y, 236, 22);
        QFont f("Tahoma");
        f.setPointSizeF(8.25);
        f.setBold(true);
        t->setFont(f);
        QPalette p = t->palette();
        p.setColor(QPalette::Base, kAmarillo);
        t->setPalette(p);
        t->installEventFilter(this);
        return t;
    };
    auto etiqueta = [this](const QString& nombre, int x, int y, int w) {
        auto* l = new QLabel(this);
        l->setObjectName(nombre);
        l->setGeometry(x, y, w, 20);
        l->installEventFilter(this);
        return l;
    };
    auto boton = [this](const char* nombre, int x, int y, int w) {
        auto* b = new QPushButton(this);
        b->setObjectName(nombre);
        b->setGeometry(x, y, w, 22);
        b->setAutoDefault(false);
        return b;
    };
    cmdOpera = boton("cmdOpera", 8, 4, 120);
    Label1[0] = etiqueta("Label1(0)", 252, 6, 236);
    Label1[1] = etiqueta("Label1(1)", 496, 6, 236);
    txtOpera = caja("txtOpera", 8, 28);
    txtEstac = caja("txtEstac", 252, 28);
    txtMaqui = caja("txtMaqui", 496, 28);
    Label1[2] = etiqueta("Label1(2)", 8, 54, 236);
    Label1[3] = etiqueta("Label1(3)", 252, 54, 236);
    cmdCXP = boton("cmdCXP", 496, 52, 160);
    txtProdu = caja("txtProdu", 8, 76);
    txtForma = caja("txtForma", 252, 76);
    txtCarac = caja("txtCarac", 496, 76);
    lblD2 = etiqueta("lblD2", 8, 106, 360);
    Label1[6] = etiqueta("Label1(6)", 376, 106, 110);
    lblD1 = etiqueta("lblD1", 490, 106, 242);
    DBGrid2 = new DBGrid(this);
    DBGrid2->setObjectName("DBGrid2");
    DBGrid2->setGeometry(8, 128, 360, 300);
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setGeometry(376, 128, 356, 300);
    Label1[4] = etiqueta("Label1(4)", 8, 434, 60);
    txtBuscar2 = new QLineEdit(this);
    txtBuscar2->setObjectName("txtBuscar2");
    txtBuscar2->setGeometry(70, 434, 160, 20);
    txtBuscar2->installEventFilter(this);
    Label1[5] = etiqueta("Label1(5)", 376, 434, 60);
    txtBuscar1 = new QLineEdit(this);
    txtBuscar1->setObjectName("txtBuscar1");
    txtBuscar1->setGeometry(438, 434, 160, 20);
    txtBuscar1->installEventFilter(this);
    cmdRepo2 = boton("cmdRepo2", 8, 458, 120);
    cmdRepo1 = boton("cmdRepo1", 376, 458, 120);
    cmdRepo3 = boton("cmdRepo3", 500, 458, 120);
    DBGrid1->PonPermiteAgregar(false);
    DBGrid1->PonPermiteEditar(false);
    DBGrid2->PonSeleccionMultiple(DBGrid::Seleccion::Simple);
    DBGrid1->PonInteraccion(ctx_.ui);
    DBGrid2->PonInteraccion(ctx_.ui);
    // Double clicks are the grids' own; they reach this window first.
    for (DBGrid* g : {DBGrid1, DBGrid2})
        for (QAbstractItemView* v : g->findChildren<QAbstractItemView*>()) v->viewport()->installEventFilter(this);
}

void KTC::Textos() {
    const TablaIdioma& t = ctx_.Lang;
    setWindowTitle(ktc::TituloVentana(QCoreApplication::applicationVersion(), t.T(0, 44), ctx_.Cnx, ctx_.Dir.BaseConf));
    cmdOpera->setText(t.T(1, 44));
    for (int i = 0; i < 4; ++i) Label1[size_t(i)]->setText(t.T(2 + i, 44));
    Label1[4]->setText(t.T(70, 44));
    Label1[5]->setText(t.T(70, 44));
    Label1[6]->setText(t.T(71, 44));
    cmdCXP->setText(t.T(6, 44));
    cmdCXP->setToolTip(t.T(22, 44));
    lblD2->setText(t.T(7, 44));
    for (QPushButton* b : {cmdRepo1, cmdRepo2, cmdRepo3}) b->setText(t.T(0, 46));
}

void KTC::Conecta() {
    connect(cmdOpera, &QPushButton::clicked, this, [this] { cmdOpera_Click(); });
    connect(cmdCXP, &QPushButton::clicked, this, [this] { cmdCXP_Click(); });
    connect(cmdRepo1, &QPushButton::clicked, this, [this] { Listado(1); });
    connect(cmdRepo2, &QPushButton::clicked, this, [this] { Listado(2); });
    connect(cmdRepo3, &QPushButton::clicked, this, [this] { Listado(3); });
    connect(txtBuscar2, &QLineEdit::textChanged, this, [this](const QString& s) { Busca(DBGrid2, s); });
    connect(txtBuscar1, &QLineEdit::textChanged, this, [this](const QString& s) { Busca(DBGrid1, s); });

    DBGrid2->TeclaAbajo = [this](int& codigo, int shift) {
        if (codigo == kTeclaF4) {
            codigo = 0;
            Agregar();
        } else if (codigo == kTeclaF5) {
            codigo = 0;
            txtBuscar2->setFocus();
        } else if (codigo == kTeclaSupr && shift == 0 && !DBGrid2->Editando() && DBGrid2->Marcador() &&
                   DBGrid2->EstaSeleccionado(*DBGrid2->Marcador())) {
            codigo = 0;
            BorraMaestro();
        }
    };
    DBGrid1->TeclaAbajo = [this](int& codigo, int) {
        if (codigo == kTeclaF5) {
            codigo = 0;
            txtBuscar1->setFocus();
        } else if (codigo == kTeclaSupr) {
            codigo = 0;
            QuitaEnlace();
        }
    };
    // Keys are fixed once saved: only a new row's key cell is edited.
    DBGrid2->AntesEditarColumna = [this](int col, int, bool& cancela) {
        const bool nueva = DBGrid2->EnFilaNueva() || (maestro_->TieneNueva() && DBGrid2->Fila() == Data2.Fuente().Filas());
        if (col == 0 && !nueva) cancela = true;
    };
    DBGrid2->CambioFilaColumna = [this](MarcadorNulo, int) { Grid2_CambioFila(); };
    DBGrid2->DespuesActualizarColumna = [this](int) { Grid2_CambioFila(); };
    DBGrid1->CambioFilaColumna = [this](MarcadorNulo, int) { Grid1_CambioFila(); };
    DBGrid2->ClicCabecera = [this](int col) { OrdenaPor(DBGrid2, col); };
    DBGrid1->ClicCabecera = [this](int col) { OrdenaPor(DBGrid1, col); };
    DBGrid2->CambioSeleccion = [this] { DBGrid2->setFocus(); };
    DBGrid1->CambioSeleccion = [this] { DBGrid1->setFocus(); };
    DBGrid2->EstiloDeCelda = [](Marcador, int, EstiloCelda& e) { e.fondo = kAmarillo; };
    DBGrid2->ErrorDatos = [this](int, int& respuesta) {
        const ErrorVB* e = DBGrid2->UltimoErrorDatos();
        if (!e) return;
        // A refused key has been explained already; a row changed meanwhile by another
        // workstation means the list is out of step: it is read again.
        if (e->Numero() == err::GrabacionCancelada) respuesta = 0;
        else if (e->Numero() == ado::err::FilaNoEncontrada) QTimer::singleShot(0, this, [this] { FormatoGrid2(0); });
    };
}

// ------------------------------------------------------------------ helpers

QLineEdit* KTC::Caja(Nivel n) const {
    switch (n) {
    case Nivel::USU: return txtOpera;
    case Nivel::EXU: return txtEstac;
    case Nivel::MXE: return txtMaqui;
    case Nivel::PXM: return txtProdu;
    case Nivel::FXP: return txtForma;
    case Nivel::CXF: return txtCarac;
    }
    return txtOpera;
}

QString KTC::ClaveCaja(Nivel n) const {
    return ktc::ClaveDeCaja(Caja(n)->text(), ktc::AnchoClave(n, ctx_.LargosClave));
}

QString KTC::ClavePadre() const {
    if (nivel_ == Nivel::USU) return {};
    const Nivel padre = Nivel(int(nivel_) - 1);
    return Caja(padre)->text().left(ktc::AnchoClave(padre, ctx_.LargosClave));
}

QString KTC::ClaveActual(DBGrid* g, const QString& campo) {
    FuenteFilas* f = g->Fuente();
    if (!f || g->Fila() < 0 || g->Fila() >= f->Filas()) return {};
    if (g == DBGrid2 && maestro_->TieneNueva() && g->Fila() == Data2.Fuente().Filas()) return {};
    const int c = f->IndiceCampo(campo);
    return c < 0 ? QString() : f->Valor(g->Fila(), c).toString();
}

void KTC::Posiciona(DBGrid* g, const QString& campo, const QString& clave) {
    FuenteFilas* f = g->Fuente();
    if (!f || g->Filas() == 0) return;
    f->TraeTodo();
    g->Sincroniza();
    g->PonFila(0);
    const int c = f->IndiceCampo(campo);
    if (c < 0) return;
    for (int i = 0; i < f->Filas(); ++i)
        if (f->Valor(i, c).toString().trimmed() == clave.trimmed()) {
            g->PonFila(i);
            // The box shows the row found even when the list was on it already.
            if (g == DBGrid1) Grid1_CambioFila();
            else Grid2_CambioFila();
            return;
        }
}

void KTC::Reporta(const QString& rutina, const std::exception& e, const QString& extra) {
    ctx_.ui->Mensaje(TextoError("KTC. " + rutina + ".", e, extra), mb::Exclamation);
}

void KTC::Espera(double segundos) {
    PunteroOcupado p(*ctx_.ui);
    EsperaEventos(segundos);
}

void KTC::HabilitaBotones() {
    cmdOpera->setEnabled(nivel_ == Nivel::USU && permisoUsuarios_ && ctx_.Ventanas.BuscaConMiembros(kVentanaUsuario));
    cmdCXP->setEnabled(nivel_ == Nivel::CXF && ctx_.Ventanas.BuscaConMiembros(kVentanaCaracteristica));
    const bool listados = ctx_.Ventanas.BuscaConMiembros(kVentanaListados) != nullptr;
    for (QPushButton* b : {cmdRepo1, cmdRepo2, cmdRepo3}) b->setEnabled(listados);
}

// ------------------------------------------------------------------ levels

void KTC::EntraNivel(Nivel n) {
    try {
        if (n == Nivel::USU) {
            nivel_ = n;
            Prender("UNO");
            FormatoGrid2(0);
            return;
        }
        recordada_ = Caja(n)->text();
        nivel_ = n;
        lblD1->setText(Caja(Nivel(int(n) - 1))->text());
        Prender("AMBOS");
        FormatoGrid2(0);
        FormatoGrid1(0);
        Posiciona(DBGrid1, L(ktc::Datos(n).hijo), ktc::ClaveDeCaja(recordada_, ktc::AnchoClave(n, ctx_.LargosClave)));
    } catch (const std::exception& e) {
        Reporta(Caja(n)->objectName() + "_GotFocus", e);
    }
}

void KTC::Prender(const QString& seccion) {
    const bool usu = nivel_ == Nivel::USU;
    for (QWidget* w : {static_cast<QWidget*>(Label1[5]), static_cast<QWidget*>(Label1[6]), static_cast<QWidget*>(txtBuscar1)})
        w->setVisible(!usu);
    if (seccion == "AMBOS") {
        DBGrid2->hide();
        DBGrid2->show();
        lblD1->show();
        DBGrid1->show();
        lblD2->show();
        cmdRepo1->show();
        cmdRepo2->show();
        cmdRepo3->setVisible(nivel_ == Nivel::CXF);
    } else {
        lblD1->hide();
        DBGrid1->hide();
        lblD2->show();
        DBGrid2->show();
        cmdRepo2->show();
        cmdRepo1->hide();
        cmdRepo3->hide();
    }
    HabilitaBotones();
    if (usu) {
        setTabOrder(txtOpera, txtBuscar2);
        setTabOrder(txtBuscar2, DBGrid2);
        setTabOrder(DBGrid2, txtEstac);
    } else {
        QWidget* padre = Caja(Nivel(int(nivel_) - 1));
        QWidget* siguiente = nivel_ == Nivel::CXF ? txtOpera : Caja(Nivel(int(nivel_) + 1));
        QWidget* orden[] = {padre, txtBuscar2, DBGrid2, txtBuscar1, DBGrid1, siguiente};
        for (size_t i = 0; i + 1 < std::size(orden); ++i) setTabOrder(orden[i], orden[i + 1]);
    }
}

// ------------------------------------------------------------------ master list

void KTC::FormatoGrid2(int col) {
    PunteroOcupado ocupado(*ctx_.ui);
    const TablaIdioma& t = ctx_.Lang;
    const ktc::DatosNivel& d = ktc::Datos(nivel_);
    const int ancho = ktc::AnchoClave(nivel_, ctx_.LargosClave);
    DBGrid2->QuitaColumnas();
    Data2.PonCadenaConexion(ctx_.Cnx.StrCnxConf);
    Data2.PonOrigenRegistros(ktc::ConsultaMaestro(nivel_, t, ordenMaestro_[size_t(nivel_)]));
    Data2.PonParametros({});
    Data2.Refresca();
    DBGrid2->PonFuente(maestro_.get(), true);
    DBGrid2->PonPermiteAgregar(true);
    DBGrid2->PonPermiteEditar(true);
    borrarPermitido_ = true;
    auto columna = [this](const QString& campo) -> Columna* {
        for (int i = 0; i < DBGrid2->Columnas(); ++i)
            if (DBGrid2->Col(i).CampoDatos().compare(campo, Qt::CaseInsensitive) == 0) return &DBGrid2->Col(i);
        return nullptr;
    };
    auto pon = [&](const QString& campo, double w, const QString& titulo, int limite) {
        if (Columna* c = columna(campo)) {
            c->PonAncho(w);
            c->PonTitulo(titulo);
            c->PonLimiteCaracteres(limite);
        }
    };
    auto bloquea = [&](const QString& campo) {
        if (Columna* c = columna(campo)) {
            c->PonBloqueada(true);
            c->PonPideEstilo(true);
        }
    };
    const QString tituloClave = t.T(8, 44) + " (" + QString::number(ancho) + ")";
    if (nivel_ == Nivel::USU) {
        permisoUsuarios_ = Comando.isEmpty() || ctx_.Poder.Administra;
        if (!permisoUsuarios_) {
            cmdOpera->setEnabled(false);
            txtOpera->setEnabled(false);
            txtEstac->setFocus();
            if (nivel_ == Nivel::USU) EntraNivel(Nivel::EXU);
            return;
        }
        for (int i = 0; i < DBGrid2->Columnas(); ++i) DBGrid2->Col(i).PonVisible(false);
        for (const char* c : {"USUCLAVE", "USUDESCR", "USUSSTAT", "USUPROFI"})
            if (Columna* k = columna(L(c))) k->PonVisible(true);
        pon("USUCLAVE", 1200, tituloClave, ancho);
        pon("USUDESCR", 3450, t.T(9, 44) + " (40)", 40);
        pon("USUSSTAT", 750, t.T(21, 42), 1);
        pon("USUPROFI", 1290, t.T(85, 44) + " (" + QString::number(ancho) + ")", ancho);
        bloquea("USUSSTAT");
        bloquea("USUPROFI");
        if (Columna* c = columna("USUSSTAT")) c->PonAlineacion(Alineacion::Centro);
        if (ctx_.Inst.NivelSeguridad == 2) {
            // Users are removed only through their status in the user dialog, and named once.
            borrarPermitido_ = false;
            bloquea("USUDESCR");
        }
        Posiciona(DBGrid2, "USUCLAVE", ClaveCaja(Nivel::USU));
        HabilitaBotones();
    } else {
        pon(L(d.clave), nivel_ == Nivel::EXU ? 750 : nivel_ == Nivel::PXM ? 1800 : 1200, tituloClave, ancho);
        const QStringList descs = ktc::ColumnasDescripcion(nivel_, t);
        const auto idiomas = ktc::IdiomasDescripcion(t);
        for (int k = 0; k < descs.size(); ++k) {
            double w = nivel_ == Nivel::CXF ? 3450 : 3000;
            if (nivel_ == Nivel::PXM) w = k < 5 ? 3450 : 3000;
            pon(descs[k], w, t.Texto(idiomas[size_t(k)], d.textoDesc, 44) + " (" + QString::number(d.anchoDesc) + ")",
                d.anchoDesc);
        }
        if (nivel_ == Nivel::CXF) pon("CARUNIDM", 1200, t.T(20, 44) + " (8)", 8);
        else if (*d.columnaFinal) pon(L(d.columnaFinal), 2400, t.T(68, 44) + " (30)", 30);
    }
    if (col >= 0 && col < DBGrid2->Columnas()) DBGrid2->PonColumnaActual(col);
}

void KTC::AntesGrabar(QVariantMap& fila, bool nueva) {
    const QString campo = L(ktc::Datos(nivel_).clave);
    QString claveCampo = campo;
    for (auto it = fila.begin(); it != fila.end(); ++it)
        if (it.key().compare(campo, Qt::CaseInsensitive) == 0) claveCampo = it.key();
    const QString tecleada = fila.value(claveCampo).toString();
    if (!nueva) {
        ktc::CompletaFila(nivel_, tecleada, fila);
        return;
    }
    const ktc::ClaveRevisada r = ktc::GoodClave(tecleada, nivel_, ctx_.Lang.Idioma, ctx_.Lang);
    for (const QString& a : r.avisos) ctx_.ui->Mensaje(a, mb::Exclamation);
    if (r.Cancelada()) throw ErrorVB(err::GrabacionCancelada, "The key was refused.", "KTC");
    fila[claveCampo] = r.clave;
    ktc::CompletaFila(nivel_, tecleada, fila);
}

void KTC::Grid2_CambioFila() {
    if (nivel_ != Nivel::USU) return;
    const QString clave = ClaveActual(DBGrid2, "USUCLAVE");
    if (clave.isEmpty()) return;
    txtOpera->setText(ktc::TextoCaja(clave, ctx_.LargosClave.Usuario, ClaveActual(DBGrid2, "USUDESCR")));
}

void KTC::Grid1_CambioFila() {
    if (nivel_ == Nivel::USU) return;
    FuenteFilas* f = DBGrid1->Fuente();
    if (!f || DBGrid1->Fila() < 0 || DBGrid1->Fila() >= f->Filas() || f->Campos() == 0) return;
    const QString clave = f->Valor(DBGrid1->Fila(), 0).toString();
    const QString desc = f->Valor(DBGrid1->Fila(), f->Campos() - 1).toString();
    Caja(nivel_)->setText(ktc::TextoCaja(clave, ktc::AnchoClave(nivel_, ctx_.LargosClave), desc));
}

void KTC::BorraMaestro() {
    try {
        if (DBGrid2->EnFilaNueva()) return;
        if (maestro_->TieneNueva() && DBGrid2->Fila() == Data2.Fuente().Filas()) {
            DBGrid2->CancelaEdicion();
            maestro_->Abandona();
            return;
        }
        if (!borrarPermitido_) {
            // Strict security: users are blocked through their status, never deleted.
            ctx_.ui->Mensaje(ctx_.Lang.T(26, 42), mb::Information);
            return;
        }
        const QString clave = ClaveActual(DBGrid2, L(ktc::Datos(nivel_).clave));
        if (clave.isEmpty() && DBGrid2->Filas() == 0) return;
        if (nivel_ == Nivel::CXF &&
            ctx_.ui->Mensaje(ctx_.Lang.T(57, 44), mb::YesNo | mb::Question | mb::DefaultButton2) != Respuesta::Yes)
            return;
        if (nivel_ == Nivel::USU) {
            if (!OpenDBOK(ctx_.Cnx.StrCnxConf, cnx_, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
            const auto bloqueo = ktc::BloqueoBorrarUsuario(cnx_, clave, ctx_.Usuario, ctx_.Inst.VariosConfiguradores);
            cnx_.Close();
            if (bloqueo) {
                ctx_.ui->Mensaje(ctx_.Lang.T(62, 44) + "\n\n" + *bloqueo, mb::Critical);
                return;
            }
        }
        DBGrid2->CancelaEdicion();
        maestro_->BorraFila(DBGrid2->Fila());
        DBGrid2->LimpiaSeleccion();
        DBGrid2->Sincroniza();
    } catch (const std::exception& e) {
        cnx_.Close();
        Reporta("DBGrid2_BeforeDelete", e);
    }
}

// ------------------------------------------------------------------ link list

void KTC::FormatoGrid1(int col) {
    if (nivel_ == Nivel::USU) return;
    PunteroOcupado ocupado(*ctx_.ui);
    const TablaIdioma& t = ctx_.Lang;
    DBGrid1->QuitaColumnas();
    Data1.PonCadenaConexion(ctx_.Cnx.StrCnxConf);
    Data1.PonOrigenRegistros(ktc::ConsultaEnlace(nivel_, t, ordenEnlace_[size_t(nivel_)]));
    Data1.PonParametros(ktc::ParametrosEnlace(nivel_, ClavePadre(), ctx_.LargosClave));
    Data1.Refresca();
    DBGrid1->PonFuente(&Data1.Fuente(), true);
    struct Col {
        double ancho;
        int texto;
    };
    std::vector<Col> cols;
    switch (nivel_) {
    case Nivel::EXU: cols = {{660, 8}, {3600, 2}}; break;
    case Nivel::MXE: cols = {{1320, 8}, {3600, 3}}; break;
    case Nivel::PXM: cols = {{1950, 8}, {4000, 4}}; break;
    case Nivel::FXP: cols = {{1320, 8}, {3600, 5}}; break;
    case Nivel::CXF: cols = {{1320, 8}, {690, 21}, {600, 65}, {4000, 19}}; break;
    case Nivel::USU: break;
    }
    for (int i = 0; i < DBGrid1->Columnas() && size_t(i) < cols.size(); ++i) {
        DBGrid1->Col(i).PonAncho(cols[size_t(i)].ancho);
        DBGrid1->Col(i).PonTitulo(t.T(cols[size_t(i)].texto, 44));
    }
    if (col >= 0 && col < DBGrid1->Columnas()) DBGrid1->PonColumnaActual(col);
}

void KTC::Agregar() {
    try {
        if (DBGrid2->EnFilaNueva() && !DBGrid2->Editando()) return;
        if (DBGrid2->Editando() && !DBGrid2->Actualiza()) return;
        if (maestro_->TieneNueva() || DBGrid2->EnFilaNueva()) return;
        Conectar();
    } catch (const std::exception& e) {
        Reporta("Agregar", e);
    }
}

void KTC::Conectar() {
    try {
        if (nivel_ == Nivel::EXU && !permisoUsuarios_) {
            ctx_.ui->Mensaje(ctx_.Lang.T(25, 42), mb::Critical);
            return;
        }
        if (!OpenDBOK(ctx_.Cnx.StrCnxConf, cnx_, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
        if (nivel_ == Nivel::USU) {
            cnx_.Close();
            return;
        }
        const QString padre = ClavePadre();
        const QString hijo = ClaveActual(DBGrid2, L(ktc::Datos(nivel_).clave));
        const ktc::Enlace r = ktc::Conectar(cnx_, nivel_, padre, hijo, azar_, ctx_.LargosClave);
        cnx_.Close();
        if (r == ktc::Enlace::Existia) {
            ctx_.ui->Mensaje(ctx_.Lang.T(TextoExiste(nivel_), 44) + hijo + " => " + padre.trimmed() + "\n",
                             mb::Exclamation);
        } else if (r == ktc::Enlace::SinPadre) {
            ctx_.ui->Mensaje(ctx_.Lang.T(98, 44), mb::Exclamation);
        } else {
            Espera(0.8);
            FormatoGrid1(0);
            Posiciona(DBGrid1, L(ktc::Datos(nivel_).hijo), hijo);
        }
    } catch (const std::exception& e) {
        cnx_.Close();
        Reporta("Conectar", e);
    }
}

void KTC::QuitaEnlace() {
    try {
        if (nivel_ == Nivel::USU || (nivel_ == Nivel::EXU && !permisoUsuarios_)) return;
        if (DBGrid1->Filas() == 0 || DBGrid1->Fila() < 0) return;
        if (!OpenDBOK(ctx_.Cnx.StrCnxConf, cnx_, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
        if (nivel_ == Nivel::CXF &&
            ctx_.ui->Mensaje(ctx_.Lang.T(56, 44), mb::YesNo | mb::Question | mb::DefaultButton2) != Respuesta::Yes) {
            cnx_.Close();
            return;
        }
        const QString padre = ClavePadre();
        const QString hijo = ClaveActual(DBGrid1, L(ktc::Datos(nivel_).hijo));
        if (!ktc::QuitaEnlace(cnx_, nivel_, padre, hijo, ctx_.LargosClave))
            ctx_.ui->Mensaje(ktc::Codigo(nivel_) + ". NoMatch.\n" + padre + " " + hijo, mb::Exclamation);
        cnx_.Close();
        Espera(0.5);
        FormatoGrid1(0);
        // The level's box follows the list's new current link; the removed one no longer shows.
        if (DBGrid1->Filas() > 0 && DBGrid1->Fila() >= 0) Grid1_CambioFila();
        else Caja(nivel_)->clear();
    } catch (const std::exception& e) {
        cnx_.Close();
        Reporta("DBGrid1_KeyDown", e);
    }
}

void KTC::AsignaTodosProductos() {
    const QString m = ClaveCaja(Nivel::MXE).toUpper();
    Asigna(m, "Do you wish to assign all Products to Machine " + m + "?", "txtMaqui_MouseDown",
           ktc::SentenciaAsignaProductos(), [&] { ktc::AsignaProductos(cnx_, m, ctx_.LargosClave); });
}

void KTC::AsignaTodasMaquinas() {
    const QString r = ClaveCaja(Nivel::PXM).toUpper();
    Asigna(r, "Do you wish to assign Product " + r + " to all Machines?", "txtProdu_MouseDown",
           ktc::SentenciaAsignaMaquinas(), [&] { ktc::AsignaMaquinas(cnx_, r, ctx_.LargosClave); });
}

void KTC::Asigna(const QString& clave, const QString& pregunta, const QString& rutina, const QString& sentencia,
                 const std::function<void()>& inserta) {
    if (clave.isEmpty()) return;
    if (ctx_.ui->Mensaje(pregunta, mb::YesNo | mb::Question | mb::DefaultButton2) != Respuesta::Yes) return;
    try {
        PunteroOcupado ocupado(*ctx_.ui);
        if (!OpenDBOK(ctx_.Cnx.StrCnxConf, cnx_, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
        inserta();
        cnx_.Close();
    } catch (const std::exception& e) {
        cnx_.Close();
        ctx_.ui->Mensaje(TextoError("KTC. " + rutina + ".", e, sentencia), mb::Exclamation);
    }
}

// ------------------------------------------------------------------ search and sort

void KTC::Busca(DBGrid* g, const QString& texto) {
    try {
        if (g == DBGrid1 && nivel_ == Nivel::USU) return;
        FuenteFilas* f = g->Fuente();
        if (!f || g->Filas() == 0) return;
        f->TraeTodo();
        g->Sincroniza();
        const QString campo = g == DBGrid2 ? L(ktc::Datos(nivel_).clave) : L(ktc::Datos(nivel_).hijo);
        const int c = f->IndiceCampo(campo);
        if (c < 0) return;
        QStringList claves;
        const int filas = g == DBGrid2 ? Data2.Fuente().Filas() : f->Filas();
        for (int i = 0; i < filas; ++i) claves << f->Valor(i, c).toString();
        const int fila = ktc::FilaBuscada(claves, texto, ktc::AnchoClave(nivel_, ctx_.LargosClave));
        // No match leaves no stored row current: the master list stands on its add-new row,
        // the link list on none, so that Delete or a double click acts on nothing.
        if (fila >= 0) g->PonFila(fila);
        else if (g != DBGrid2 || !g->PonMarcador(std::nullopt)) g->QuitaFilaActual();
    } catch (const std::exception& e) {
        Reporta(g == DBGrid2 ? "txtBuscar2_Change" : "txtBuscar1_Change", e);
    }
}

void KTC::OrdenaPor(DBGrid* g, int col) {
    try {
        if (col < 0 || col >= g->Columnas()) return;
        const QString campo = g->Col(col).CampoDatos();
        // Only a field of the list's own query is spliced into its ORDER BY.
        if (!g->Fuente() || g->Fuente()->IndiceCampo(campo) < 0) return;
        if (g == DBGrid2) {
            ordenMaestro_[size_t(nivel_)] = ktc::OrdenTrasClic(ordenMaestro_[size_t(nivel_)], campo);
            FormatoGrid2(col);
        } else {
            ordenEnlace_[size_t(nivel_)] = ktc::OrdenTrasClic(ordenEnlace_[size_t(nivel_)], campo);
            FormatoGrid1(col);
        }
    } catch (const std::exception& e) {
        Reporta(g == DBGrid2 ? "DBGrid2_HeadClick" : "DBGrid1_HeadClick", e);
    }
}

// ------------------------------------------------------------------ other windows

void KTC::AbreSubventana(const QString& nombre, const QVariantHash& miembros) {
    const auto* f = ctx_.Ventanas.BuscaConMiembros(nombre);
    if (!f) return;
    try {
        (*f)(ctx_, miembros);
    } catch (const std::exception& e) {
        Reporta(nombre + ".Show", e);
    }
    // A window that closes right after the dialog it opened (the settings editor after a
    // paste) leaves the keyboard to nobody: the configurator takes it back.
    activateWindow();
}

void KTC::cmdOpera_Click() {
    if (!cmdOpera->isEnabled()) return;
    AbreSubventana(kVentanaUsuario, {{"txtOpera", txtOpera->text()}});
    try {
        FormatoGrid2(0);
    } catch (const std::exception& e) {
        Reporta("cmdOpera_Click", e);
    }
}

void KTC::cmdCXP_Click() {
    if (!cmdCXP->isEnabled() || nivel_ != Nivel::CXF) return;
    const QString carac = ClaveActual(DBGrid1, "CXFCARAC");
    if (carac.isEmpty()) return;
    AbreSubventana(kVentanaCaracteristica, {{"KTCtxtMaqui", txtMaqui->text()},
                                            {"KTCtxtProdu", txtProdu->text()},
                                            {"KTCtxtForma", txtForma->text()},
                                            {"KTCtxtCarac", txtCarac->text()},
                                            {"KTCPosic", ClaveActual(DBGrid1, "CXFPOSIC")},
                                            {"KTCAncho", ClaveActual(DBGrid1, "CXFANCHO")},
                                            {"DirectoKestrion", false}});
    try {
        FormatoGrid1(0);
        Posiciona(DBGrid1, "CXFCARAC", carac);
    } catch (const std::exception& e) {
        Reporta("cmdCXP_Click", e);
    }
}

void KTC::Listado(int boton) {
    const int i = int(nivel_);
    const QString reporte = boton == 1 ? L(kListadoEnlaces[i]) : boton == 2 ? L(kListadoMaestros[i]) : "KTCxF";
    if (reporte.isEmpty()) return;
    AbreSubventana(kVentanaListados, {{"Reporte", reporte}});
}

// ------------------------------------------------------------------ events

bool KTC::eventFilter(QObject* o, QEvent* e) {
    switch (e->type()) {
    case QEvent::FocusIn:
        for (int i = 0; i < ktc::kNiveles; ++i)
            if (o == Caja(Nivel(i))) {
                // The focus coming back with the window (after a message or a window opened
                // from here) keeps the level as it is.
                const auto razon = static_cast<QFocusEvent*>(e)->reason();
                if (entrado_ && (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason))
                    return false;
                entrado_ = true;
                EntraNivel(Nivel(i));
                return false;
            }
        if (o == txtBuscar1 || o == txtBuscar2) QTimer::singleShot(0, static_cast<QLineEdit*>(o), &QLineEdit::selectAll);
        break;
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton && o == txtMaqui) {
            AsignaTodosProductos();
            return true;
        }
        if (m->button() == Qt::RightButton && o == txtProdu) {
            AsignaTodasMaquinas();
            return true;
        }
        if (m->button() != Qt::LeftButton) break;
        QWidget* destinos[] = {txtEstac, txtMaqui, txtProdu, txtForma, txtBuscar2, txtBuscar1};
        for (int i = 0; i < 6; ++i)
            if (o == Label1[size_t(i)]) {
                destinos[i]->setFocus(Qt::MouseFocusReason);
                return true;
            }
        if (o == Label1[6]) {
            Agregar();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) break;
        for (QAbstractItemView* v : DBGrid2->findChildren<QAbstractItemView*>())
            if (o == v->viewport()) {
                if (nivel_ == Nivel::USU) cmdOpera_Click();
                else Agregar();
                return true;
            }
        for (QAbstractItemView* v : DBGrid1->findChildren<QAbstractItemView*>())
            if (o == v->viewport() && nivel_ == Nivel::CXF) {
                cmdCXP_Click();
                return true;
            }
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(o, e);
}

void KTC::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (isMinimized() || disposicion_.isEmpty()) return;
    const double fx = double(width()) / kAncho, fy = double(height()) / kAlto;
    for (auto it = disposicion_.cbegin(); it != disposicion_.cend(); ++it) {
        const QRect& r = it.value();
        it.key()->setGeometry(int(r.x() * fx), int(r.y() * fy), int(r.width() * fx), int(r.height() * fy));
    }
}

// ------------------------------------------------------------------ registration

void RegistraConfigurador(VentanasPrograma& v) {
    v.Registra(kVentanaConfigurador, [](KstrContexto& ctx, const QString& comando) {
        // A selection list's pop-up closes when the configurator shows: the window above it
        // is the parent.
        QWidget* padre = QApplication::activeWindow();
        while (padre && (padre->windowFlags() & Qt::Popup) == Qt::Popup)
            padre = padre->parentWidget() ? padre->parentWidget()->window() : nullptr;
        KTC w(ctx, comando, padre);
        if (!w.Abierta()) return;
        w.exec();
    });
}

}  // namespace kstr
