#include "platform/widgets/grid/DBGridInterno.h"

namespace kstr {

// ------------------------------------------------------------------------- Columna
void Columna::PonTitulo(const QString& t) {
    titulo_ = t;
    if (g_->modelo_) emit g_->modelo_->headerDataChanged(Qt::Horizontal, indice_, indice_);
}

void Columna::PonAncho(double twips) {
    ancho_ = std::max(0.0, twips);
    g_->AplicaAnchos();
    g_->ReaplicaPaneles();
}

void Columna::PonCampoDatos(const QString& nombre) {
    campoNombre_ = nombre;
    campo_ = g_->fuente_ ? g_->fuente_->IndiceCampo(nombre) : -1;
    g_->RepintaTodo();
}

void Columna::PonFormatoNumero(const QString& f) {
    formato_ = f;
    g_->RepintaTodo();
}

void Columna::PonVisible(bool v) {
    visible_ = v;
    g_->ReaplicaPaneles();
}

void Columna::PonAlineacion(Alineacion a) {
    alin_ = a;
    g_->RepintaTodo();
}

void Columna::PonAlineacionTitulo(Alineacion a) {
    alinTitulo_ = a;
    if (g_->modelo_) emit g_->modelo_->headerDataChanged(Qt::Horizontal, indice_, indice_);
}

Columna::Columna(DBGrid* g, int i) : g_(g), indice_(i) {}

Columna::~Columna() = default;

void Columna::PonValores(std::vector<ValorOfrecido> v) {
    valores_ = std::move(v);
    listaValores_.reset();
    filasValores_.reset();
    if (!valores_.empty()) {
        filasValores_ = std::make_unique<FuenteMemoria>(std::initializer_list<QString>{"Texto"});
        for (const ValorOfrecido& x : valores_) filasValores_->Agrega({x.texto});
        filasValores_->PonSoloLectura(true);
        listaValores_ = std::make_unique<DBDropDown>(g_);
        listaValores_->setObjectName(QString("ListaValores_%1").arg(indice_));
        listaValores_->PonFuente(filasValores_.get());
        listaValores_->PonTitulosVisibles(false);
        listaValores_->PonTamano(std::max(ancho_, 900.0), std::min<double>(3240, 240.0 * double(valores_.size()) + 120));
    }
    g_->RepintaTodo();
}

void Columna::PonCasilla(bool s) {
    casilla_ = s;
    g_->RepintaTodo();
}

void Columna::PonPideEstilo(bool s) {
    pideEstilo_ = s;
    g_->RepintaTodo();
}

QString Columna::Texto() const {
    if (g_->editando_ && g_->col_ == indice_) return g_->TextoEdicion();
    return g_->fila_ >= 0 ? g_->TextoMostrado(g_->fila_, indice_) : QString();
}

QVariant Columna::Valor() const {
    if (g_->editando_ && g_->col_ == indice_) return g_->valorEdicion_;
    if (g_->fila_ < 0 || g_->fila_ >= g_->filasModelo_ || campo_ < 0) return {};
    return g_->fuente_->Valor(g_->fila_, campo_);
}

void Columna::PonTexto(const QString& t) { PonValor(t); }

void Columna::PonValor(const QVariant& v) {
    if (g_->col_ != indice_) {
        // Another column of the current row: stored at once, without the edit events.
        if (!g_->fuente_ || g_->fila_ < 0 || g_->EnFilaNueva() || campo_ < 0) return;
        g_->fuente_->PonValor(g_->fila_, campo_, v);
        g_->Sincroniza();
        return;
    }
    if (!g_->editando_) {
        if (g_->fila_ < 0 || !g_->PuedeEditar(indice_)) return;
        g_->AbreEditor(TextoDeValor(v), true);
    }
    g_->PonEdicion(v);
}

QString Columna::TextoEn(Marcador m) const {
    if (!g_->fuente_) return {};
    const int f = g_->fuente_->FilaDe(m);
    return f < 0 ? QString() : g_->TextoMostrado(f, indice_);
}

QVariant Columna::ValorEn(Marcador m) const {
    if (!g_->fuente_ || campo_ < 0) return {};
    const int f = g_->fuente_->FilaDe(m);
    return f < 0 ? QVariant() : g_->fuente_->Valor(f, campo_);
}

double Columna::Izquierda() const {
    for (PanelGrid* p : g_->paneles_) {
        if (p->isColumnHidden(indice_)) continue;
        const int x = p->columnViewportPosition(indice_);
        if (x + p->columnWidth(indice_) < 0 || x > p->viewport()->width()) continue;
        return p->viewport()->mapTo(g_, QPoint(x, 0)).x() * g_->TwipsPorPixel();
    }
    return -1;
}

QString Columna::FiltroTexto() const { return filtro_; }

void Columna::PonFiltroTexto(const QString& t) {
    filtro_ = t;
    for (PanelGrid* p : g_->paneles_) p->Cabecera()->PonTexto(indice_, t);
}

// ------------------------------------------------------------------------- DBGrid
DBGrid::DBGrid(QWidget* parent) : QWidget(parent) {
    modelo_ = std::make_unique<detalle::ModeloGrid>(this);
    delegado_ = std::make_unique<detalle::DelegadoGrid>(this);
    capa_ = new QHBoxLayout(this);
    capa_->setContentsMargins(0, 0, 0, 0);
    capa_->setSpacing(2);
    fondo_ = palette().color(QPalette::Base);
    texto_ = palette().color(QPalette::Text);
    setFocusPolicy(Qt::StrongFocus);
    altoFilaPx_ = fontMetrics().height() + 6;
    AgregaPanel();
}

DBGrid::~DBGrid() {
    if (fuente_) fuente_->DejaDeObservar(observador_);
    // The panes go before the model they show, and stop reporting to the grid first.
    editor_ = nullptr;
    std::vector<PanelGrid*> panes;
    panes.swap(paneles_);
    for (PanelGrid* p : panes) {
        p->removeEventFilter(this);
        p->viewport()->removeEventFilter(this);
        delete p;
    }
}

double DBGrid::TwipsPorPixel() const {
    const int dpi = logicalDpiX();
    return 1440.0 / (dpi > 0 ? dpi : 96);
}

int DBGrid::Px(double twips) const { return int(std::lround(twips / TwipsPorPixel())); }

void DBGrid::RepintaTodo() {
    for (PanelGrid* p : paneles_) {
        p->viewport()->update();
        p->verticalHeader()->viewport()->update();
    }
}

// ---- binding

void DBGrid::PonFuente(FuenteFilas* f, bool columnas) {
    if (editando_) CierraEditor();
    if (fuente_) fuente_->DejaDeObservar(observador_);
    fuente_ = f;
    observador_ = f ? f->Observa([this](const CambioFuente& c) { AlCambiarFuente(c); }) : 0;
    if (columnas) {
        columnas_.clear();
        if (f)
            for (int i = 0; i < f->Campos(); ++i) {
                auto c = std::unique_ptr<Columna>(new Columna(this, i));
                c->titulo_ = f->NombreCampo(i);
                c->campoNombre_ = f->NombreCampo(i);
                c->campo_ = i;
                columnas_.push_back(std::move(c));
            }
    } else {
        for (auto& c : columnas_) c->campo_ = f ? f->IndiceCampo(c->campoNombre_) : -1;
    }
    LimpiaSeleccion();
    modelo_->Reinicia(f ? f->Filas() : 0);
    fila_ = !f ? -1 : Ultima() >= 0 ? 0 : -1;
    if (col_ < 0 || col_ >= Columnas() || columnas) {
        const std::vector<int> orden = ColumnasMostradas();
        col_ = orden.empty() ? (Columnas() > 0 ? 0 : -1) : orden.front();
    }
    marcador_ = fila_ >= 0 && fila_ < filasModelo_ ? MarcadorNulo(f->MarcadorDe(fila_)) : std::nullopt;
    if (marcador_) {
        posicionConocida_ = fila_;
        f->PonFilaActual(fila_);
    } else {
        posicionConocida_ = f ? f->FilaActual() : -1;
    }
    anteriorNulo_ = true;
    for (PanelGrid* p : paneles_) p->Cabecera()->Reconstruye();
    AplicaAnchos();
    ReaplicaPaneles();
    ActualizaVista();
}

void DBGrid::Refresca() {
    if (!fuente_) return;
    if (editando_) CierraEditor();
    Reinicia(fuente_->Filas());
    if (marcador_) {
        const int f = fuente_->FilaDe(*marcador_);
        if (f >= filasModelo_) TraeHasta(f);
        fila_ = f >= 0 ? f : std::min(fila_, Ultima());
    } else if (fila_ > filasModelo_) {
        fila_ = filasModelo_;
    }
    if (fila_ > Ultima()) fila_ = Ultima();
    if (fila_ < 0 && Ultima() >= 0) fila_ = 0;
    marcador_ = fila_ >= 0 && fila_ < filasModelo_ ? MarcadorNulo(fuente_->MarcadorDe(fila_)) : std::nullopt;
    // Bookmarks of rows that are gone leave the selection.
    std::vector<kstr::Marcador> quedan;
    for (kstr::Marcador m : seleccion_)
        if (fuente_->FilaDe(m) >= 0) quedan.push_back(m);
    if (quedan.size() != seleccion_.size()) {
        seleccion_ = quedan;
        seleccionSet_ = QSet<kstr::Marcador>(quedan.begin(), quedan.end());
    }
    posicionConocida_ = fuente_->FilaActual();
    AplicaAnchos();
    ReaplicaPaneles();
    ActualizaVista();
    AseguraVisible();
}

void DBGrid::Sincroniza() {
    if (!fuente_ || sincronizando_) return;
    sincronizando_ = true;
    AjustaFilas();
    if (marcador_) {
        const int f = fuente_->FilaDe(*marcador_);
        if (f >= filasModelo_) TraeHasta(f);
        if (f >= 0) fila_ = f;
    }
    if (fila_ > Ultima()) fila_ = Ultima();
    marcador_ = fila_ >= 0 && fila_ < filasModelo_ ? MarcadorNulo(fuente_->MarcadorDe(fila_)) : std::nullopt;
    const int p = fuente_->FilaActual();
    sincronizando_ = false;
    if (p != posicionConocida_) {
        posicionConocida_ = p;
        if (p >= 0 && p < filasModelo_ && p != fila_) {
            MueveA(p, col_);
            return;
        }
    }
    ActualizaVista();
}

void DBGrid::Reinicia(int filas) {
    // A reread keeps what each pane shows: its first column and the first row in view.
    std::vector<std::pair<int, int>> vista;
    for (PanelGrid* p : paneles_) vista.emplace_back(p->horizontalScrollBar()->value(), p->verticalScrollBar()->value());
    modelo_->Reinicia(filas);
    AplicaAnchos();
    ReaplicaPaneles();
    for (size_t i = 0; i < paneles_.size() && i < vista.size(); ++i) {
        paneles_[i]->horizontalScrollBar()->setValue(vista[i].first);
        paneles_[i]->verticalScrollBar()->setValue(vista[i].second);
    }
}

bool DBGrid::NuevaDeseada() const { return fuente_ && permiteAgregar_ && !fuente_->HayMasFilas(); }

int DBGrid::Ultima() const { return filasModelo_ - (conNueva_ ? 0 : 1); }

void DBGrid::AjustaFilas() {
    if (!fuente_) return;
    const int n = fuente_->Filas();
    if (n > filasModelo_) {
        modelo_->Inserta(n - filasModelo_);
    } else if (n < filasModelo_) {
        Reinicia(n);
        AplicaAnchos();
        ReaplicaPaneles();
    }
    modelo_->PonNueva(NuevaDeseada());
}

void DBGrid::TraeHasta(int fila) {
    if (!fuente_) return;
    while (fila >= filasModelo_ && fuente_->HayMasFilas()) {
        const int antes = fuente_->Filas();
        fuente_->TraeMasFilas();
        AjustaFilas();
        if (fuente_->Filas() == antes) break;
    }
    AjustaFilas();
}

void DBGrid::AlCambiarFuente(const CambioFuente& c) {
    switch (c.tipo) {
    case CambioFuente::Todo:
        // A new query may bring the same fields in another order.
        for (auto& col : columnas_) col->campo_ = fuente_->IndiceCampo(col->campoNombre_);
        Refresca();
        break;
    case CambioFuente::Valor:
        RepintaTodo();
        break;
    case CambioFuente::FilaAgregada:
        if (c.fila == filasModelo_) {
            modelo_->Inserta(1);
            modelo_->PonNueva(NuevaDeseada());
        } else {
            Sincroniza();
        }
        RepintaTodo();
        break;
    case CambioFuente::FilaBorrada:
        if (c.fila >= 0 && c.fila < filasModelo_) {
            if (editando_ && fila_ == c.fila) CierraEditor();
            modelo_->Quita(c.fila);
            if (marcador_ && fuente_->FilaDe(*marcador_) < 0) marcador_.reset();
            Sincroniza();
        }
        break;
    case CambioFuente::Destruida:
        if (editando_) CierraEditor();
        fuente_ = nullptr;
        observador_ = 0;
        for (auto& col : columnas_) col->campo_ = -1;
        modelo_->Reinicia(0);
        fila_ = -1;
        marcador_.reset();
        seleccion_.clear();
        seleccionSet_.clear();
        break;
    case CambioFuente::Posicion:
        if (c.fila != posicionConocida_) {
            posicionConocida_ = c.fila;
            if (c.fila >= 0 && c.fila < filasModelo_ && c.fila != fila_) MueveA(c.fila, col_);
        }
        break;
    }
}

// ---- columns

Columna& DBGrid::Col(int k) {
    if (k < 0 || k >= Columnas()) throw ErrorVB(err::SubindiceFueraDeRango, "Subscript out of range: column " + QString::number(k), "kstr");
    return *columnas_[size_t(k)];
}

Columna& DBGrid::AgregaColumna(const QString& titulo, const QString& campo) {
    if (editando_) CierraEditor();
    auto c = std::unique_ptr<Columna>(new Columna(this, Columnas()));
    c->titulo_ = titulo;
    c->campoNombre_ = campo;
    c->campo_ = fuente_ && !campo.isEmpty() ? fuente_->IndiceCampo(campo) : -1;
    columnas_.push_back(std::move(c));
    modelo_->CambiaColumnas();
    for (PanelGrid* p : paneles_) p->Cabecera()->Reconstruye();
    if (col_ < 0) col_ = 0;
    AplicaAnchos();
    ReaplicaPaneles();
    ActualizaVista();
    return *columnas_.back();
}

void DBGrid::QuitaColumnas() {
    if (editando_) CierraEditor();
    columnas_.clear();
    col_ = -1;
    modelo_->CambiaColumnas();
    ReaplicaPaneles();
}

void DBGrid::ReconstruyeColumnas() { PonFuente(fuente_, true); }

// ---- rows and current cell

int DBGrid::Filas() const { return filasModelo_; }

void DBGrid::PonPermiteAgregar(bool s) {
    if (s == permiteAgregar_) return;
    if (editando_) CierraEditor();
    permiteAgregar_ = s;
    modelo_->Reinicia(filasModelo_);
    if (fila_ > Ultima()) fila_ = Ultima();
    if (fila_ < 0 && fuente_ && Ultima() >= 0) fila_ = 0;
    AplicaAnchos();
    ReaplicaPaneles();
    ActualizaVista();
}

void DBGrid::PonPermiteEditar(bool s) {
    if (!s && editando_) CancelaEdicion();
    permiteEditar_ = s;
}

bool DBGrid::EnFilaNueva() const { return fuente_ && conNueva_ && fila_ == filasModelo_; }

MarcadorNulo DBGrid::Marcador() const { return marcador_; }

bool DBGrid::PonMarcador(MarcadorNulo m) {
    if (!fuente_) return false;
    if (!m) {
        if (!permiteAgregar_) return false;
        TraeHasta(std::numeric_limits<int>::max() - 1);
        return MueveA(filasModelo_, col_);
    }
    const int f = fuente_->FilaDe(*m);
    if (f < 0) throw ErrorVB(ado::err::SinFilaActual, "No current record: the bookmark is not valid", "kstr");
    return MueveA(f, col_);
}

bool DBGrid::PonFila(int fila) { return MueveA(fila, col_); }

void DBGrid::QuitaFilaActual() {
    if (!fuente_ || fila_ < 0) return;
    if (editando_ && !ConfirmaEdicion()) return;
    fila_ = -1;
    marcador_.reset();
    RepintaTodo();
}

bool DBGrid::PonColumnaActual(int col) {
    if (col < 0 || col >= Columnas()) throw ErrorVB(err::ValorPropiedadNoValido, "Invalid property value: column " + QString::number(col), "kstr");
    return MueveA(fila_, col);
}

bool DBGrid::MueveA(int fila, int col) {
    if (!fuente_) return false;
    if (fila >= filasModelo_) TraeHasta(fila);
    const int ultima = Ultima();
    fila = std::clamp(fila, ultima < 0 ? -1 : 0, ultima);
    if (col < 0 || col >= Columnas()) col = col_;
    if (editando_ && (fila != fila_ || col != col_) && !ConfirmaEdicion()) return false;
    if (fila == fila_ && col == col_) {
        ActualizaVista();
        AseguraVisible();
        return true;
    }
    MarcadorNulo anterior = marcador_;
    const int colAnterior = col_;
    if (anteriorNulo_) anterior.reset();
    anteriorNulo_ = false;
    fila_ = fila;
    col_ = col;
    marcador_ = fila_ >= 0 && fila_ < filasModelo_ ? MarcadorNulo(fuente_->MarcadorDe(fila_)) : std::nullopt;
    if (marcador_) {
        posicionConocida_ = fila_;
        fuente_->PonFilaActual(fila_);
    }
    ActualizaVista();
    AseguraVisible();
    if (PanelGrid* p = PanelDeColumna(col_); p && hasFocus() == false && isAncestorOf(QApplication::focusWidget()))
        p->setFocus();
    if (CambioFilaColumna) {
        CambioFilaColumna(anterior, colAnterior);
        Sincroniza();
    }
    return true;
}

void DBGrid::ActualizaVista() {
    if (!paneles_.empty() && fila_ >= 0 && col_ >= 0 && col_ < Columnas()) {
        const QModelIndex i = modelo_->index(fila_, col_);
        paneles_.front()->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
    RepintaTodo();
}

PanelGrid* DBGrid::PanelDeColumna(int col) const {
    for (int i = 0; i < Paneles(); ++i)
        if (PanelMuestra(i, col)) return paneles_[size_t(i)];
    return nullptr;
}

void DBGrid::AseguraVisible() {
    if (fila_ < 0 || paneles_.empty() || Columnas() == 0) return;
    // The newest stored row keeps the add-new row below it in view.
    if (conNueva_ && fila_ == filasModelo_ - 1) MuestraFila(filasModelo_);
    PanelGrid* p = PanelDeColumna(col_);
    if (p) {
        p->scrollTo(modelo_->index(fila_, col_));
    } else {
        const std::vector<int> orden = ColumnasMostradas();
        if (!orden.empty()) paneles_.back()->scrollTo(modelo_->index(fila_, orden.back()));
    }
}

void DBGrid::MuestraFila(int fila) {
    if (paneles_.empty() || Columnas() == 0 || fila < 0) return;
    if (fila >= filasModelo_) TraeHasta(fila);
    if (fila >= modelo_->rowCount()) return;
    PanelGrid* p = PanelDeColumna(col_);
    int col = col_;
    if (!p) {
        const std::vector<int> orden = ColumnasMostradas();
        if (orden.empty()) return;
        p = paneles_.back();
        col = orden.back();
    }
    // Rows just added reach every pane's scroll range first, so the panes follow this one.
    for (PanelGrid* o : paneles_) o->Regeometria();
    p->scrollTo(modelo_->index(fila, col));
}

bool DBGrid::Actualiza() { return ConfirmaEdicion(); }

void DBGrid::CancelaEdicion() {
    if (editando_) CierraEditor();
}

bool DBGrid::Edita() {
    if (editando_) return true;
    return IniciaEdicion(0, nullptr);
}

int DBGrid::FilaEn(double yTwips) const {
    const QPoint g(0, int(std::lround(yTwips / TwipsPorPixel())));
    PanelGrid* p = paneles_.back();
    const QPoint v = p->viewport()->mapFrom(this, QPoint(p->viewport()->mapTo(this, QPoint(0, 0)).x(), g.y()));
    if (v.y() < 0 || v.y() >= p->viewport()->height()) return -1;
    return p->rowAt(v.y());
}

int DBGrid::ColumnaEn(double xTwips) const {
    const int x = int(std::lround(xTwips / TwipsPorPixel()));
    for (PanelGrid* p : paneles_) {
        const QPoint v = p->viewport()->mapFrom(this, QPoint(x, p->viewport()->mapTo(this, QPoint(0, 0)).y()));
        if (v.x() < 0 || v.x() >= p->viewport()->width()) continue;
        return p->columnAt(v.x());
    }
    return -1;
}

double DBGrid::TopFila(int fila) const {
    PanelGrid* p = paneles_.back();
    const int y = p->rowViewportPosition(fila);
    if (y < 0 || y >= p->viewport()->height()) return -1;
    return p->viewport()->mapTo(this, QPoint(0, y)).y() * TwipsPorPixel();
}

int DBGrid::PrimeraFilaVisible() const { return paneles_.back()->rowAt(0); }

int DBGrid::FilasVisibles() const {
    const int h = paneles_.back()->viewport()->height();
    return altoFilaPx_ > 0 ? std::max(1, (h + altoFilaPx_ - 1) / altoFilaPx_) : 1;
}

double DBGrid::AltoFila() const { return altoFilaPx_ * TwipsPorPixel(); }

void DBGrid::PonAltoFila(double twips) {
    altoFilaPx_ = std::max(1, Px(twips));
    for (PanelGrid* p : paneles_) p->verticalHeader()->setDefaultSectionSize(altoFilaPx_);
}

// ---- appearance

void DBGrid::PonColorFondo(const QColor& c) {
    fondo_ = c;
    for (PanelGrid* p : paneles_) {
        QPalette pal = p->palette();
        pal.setColor(QPalette::Base, c);
        p->setPalette(pal);
    }
    RepintaTodo();
}

void DBGrid::PonColorTexto(const QColor& c) {
    texto_ = c;
    RepintaTodo();
}

void DBGrid::PonPideEstiloFila(bool s) {
    pideEstiloFila_ = s;
    RepintaTodo();
}

EstiloCelda DBGrid::EstiloEfectivo(int fila, int col) const {
    EstiloCelda r{texto_, fondo_};
    if (!fuente_ || fila < 0 || fila >= filasModelo_ || col < 0 || col >= Columnas()) return r;
    const kstr::Marcador m = fuente_->MarcadorDe(fila);
    auto aplica = [&r](const EstiloCelda& e) {
        if (e.texto) r.texto = e.texto;
        if (e.fondo) r.fondo = e.fondo;
    };
    if (pideEstiloFila_ && EstiloFila) {
        EstiloCelda e;
        EstiloFila(m, e);
        aplica(e);
    }
    if (columnas_[size_t(col)]->PideEstilo() && EstiloDeCelda) {
        EstiloCelda e;
        EstiloDeCelda(m, col, e);
        aplica(e);
    }
    if (seleccionSet_.contains(m)) {
        r.fondo = palette().color(QPalette::Highlight);
        r.texto = palette().color(QPalette::HighlightedText);
    }
    return r;
}

QString DBGrid::TextoMostrado(int fila, int col) const {
    if (!fuente_ || col < 0 || col >= Columnas() || fila < 0 || fila >= filasModelo_) return {};
    const Columna& c = *columnas_[size_t(col)];
    if (c.Campo() < 0) return {};
    const QVariant v = fuente_->Valor(fila, c.Campo());
    if (!c.Valores().empty()) return TextoOfrecido(c, v);
    return FormatoCelda(v, c.FormatoNumero());
}

QString DBGrid::TextoCrudo(int fila, int col) const {
    if (!fuente_ || col < 0 || col >= Columnas() || fila < 0 || fila >= filasModelo_) return {};
    const Columna& c = *columnas_[size_t(col)];
    if (c.Campo() < 0) return {};
    const QVariant v = fuente_->Valor(fila, c.Campo());
    return c.Valores().empty() ? TextoDeValor(v) : TextoOfrecido(c, v);
}

QString DBGrid::TextoOfrecido(const Columna& c, const QVariant& v) {
    const QString t = TextoDeValor(v).trimmed();
    for (const Columna::ValorOfrecido& x : c.Valores())
        if (TextoDeValor(x.valor).trimmed().compare(t, Qt::CaseInsensitive) == 0) return x.texto;
    return TextoDeValor(v);
}

QVariant DBGrid::ValorOfrecido(const Columna& c, const QVariant& edicion) {
    if (c.Valores().empty() || edicion.typeId() != QMetaType::QString) return edicion;
    const QString t = edicion.toString().trimmed();
    for (const Columna::ValorOfrecido& x : c.Valores())
        if (x.texto.trimmed().compare(t, Qt::CaseInsensitive) == 0) return x.valor;
    for (const Columna::ValorOfrecido& x : c.Valores())
        if (TextoDeValor(x.valor).trimmed().compare(t, Qt::CaseInsensitive) == 0) return x.valor;
    return edicion;
}

bool DBGrid::EsCasilla(int col) const { return col >= 0 && col < Columnas() && columnas_[size_t(col)]->Casilla(); }

bool DBGrid::AlternaCasilla() {
    if (editando_ || !EsCasilla(col_) || !PuedeEditar(col_)) return false;
    bool cancela = false;
    if (AntesEditarColumna) {
        AntesEditarColumna(col_, ' ', cancela);
        Sincroniza();
    }
    if (cancela || editando_ || !PuedeEditar(col_)) return false;
    if (EnFilaNueva() && !CreaFilaNueva()) return false;
    const int campo = columnas_[size_t(col_)]->Campo();
    const QVariant actual = campo >= 0 && fila_ < filasModelo_ ? fuente_->Valor(fila_, campo) : QVariant();
    editando_ = true;
    modificado_ = true;
    valorEdicion_ = !Marcada(actual);
    if (ConfirmaEdicion()) return true;
    CancelaEdicion();
    return false;
}

// ---- filters

void DBGrid::PonFiltrosVisibles(bool s) {
    filtrosVisibles_ = s;
    for (PanelGrid* p : paneles_) {
        p->Cabecera()->Reconstruye();
        p->Cabecera()->updateGeometry();
        p->Regeometria();
    }
}

void DBGrid::LimpiaFiltros() {
    for (auto& c : columnas_) c->PonFiltroTexto(QString());
}

void DBGrid::FocoAFiltro(int col) {
    if (col < 0) col = col_;
    PanelGrid* p = PanelDeColumna(col);
    if (!p) return;
    if (QLineEdit* e = p->Cabecera()->Editor(col)) e->setFocus();
}

void DBGrid::FiltroEditado(int col, const QString& t) {
    if (col < 0 || col >= Columnas()) return;
    columnas_[size_t(col)]->filtro_ = t;
    for (PanelGrid* p : paneles_) p->Cabecera()->PonTexto(col, t);
    if (CambioFiltro) {
        CambioFiltro();
        Sincroniza();
    }
}

// ---- selection

void DBGrid::Selecciona(kstr::Marcador m) {
    if (seleccionSet_.contains(m)) return;
    seleccion_.push_back(m);
    seleccionSet_.insert(m);
    AvisaSeleccion();
}

void DBGrid::Deselecciona(kstr::Marcador m) {
    if (!seleccionSet_.remove(m)) return;
    seleccion_.erase(std::remove(seleccion_.begin(), seleccion_.end(), m), seleccion_.end());
    AvisaSeleccion();
}

void DBGrid::LimpiaSeleccion() {
    if (seleccion_.empty()) return;
    seleccion_.clear();
    seleccionSet_.clear();
    AvisaSeleccion();
}

void DBGrid::AlternaSeleccion(kstr::Marcador m) {
    if (seleccionSet_.contains(m)) Deselecciona(m);
    else Selecciona(m);
}

void DBGrid::AvisaSeleccion() {
    RepintaTodo();
    if (CambioSeleccion) CambioSeleccion();
}

void DBGrid::ClicFila(int fila, Qt::KeyboardModifiers m, bool enSelector) {
    if (!fuente_ || fila < 0 || fila >= filasModelo_ || modoSeleccion_ == Seleccion::Ninguna) return;
    const kstr::Marcador b = fuente_->MarcadorDe(fila);
    if (modoSeleccion_ == Seleccion::Simple) {
        AlternaSeleccion(b);
    } else if (m & Qt::ShiftModifier && anclaSeleccion_ >= 0) {
        const int a = std::min(anclaSeleccion_, fila), z = std::max(anclaSeleccion_, fila);
        for (int f = a; f <= z && f < filasModelo_; ++f)
            if (!seleccionSet_.contains(fuente_->MarcadorDe(f))) {
                seleccion_.push_back(fuente_->MarcadorDe(f));
                seleccionSet_.insert(seleccion_.back());
            }
        AvisaSeleccion();
    } else if (m & Qt::ControlModifier) {
        AlternaSeleccion(b);
    } else if (enSelector) {
        seleccion_.assign(1, b);
        seleccionSet_ = {b};
        AvisaSeleccion();
    } else {
        return;
    }
    anclaSeleccion_ = fila;
}

// ---- editing

bool DBGrid::PuedeEditar(int col) const {
    if (!fuente_ || !permiteEditar_ || fuente_->SoloLectura() || fila_ < 0) return false;
    if (col < 0 || col >= Columnas() || columnas_[size_t(col)]->Bloqueada()) return false;
    if (EnFilaNueva() && !permiteAgregar_) return false;
    return true;
}

bool DBGrid::IniciaEdicion(int tecla, const QString* texto) {
    if (EsCasilla(col_)) return (tecla == ' ' || (tecla == 0 && !texto)) && AlternaCasilla();
    if (editando_ || !PuedeEditar(col_)) return false;
    bool cancela = false;
    if (AntesEditarColumna) {
        AntesEditarColumna(col_, tecla, cancela);
        Sincroniza();
    }
    if (cancela || editando_ || !PuedeEditar(col_)) return false;
    // The first printable key on the add-new row creates the row, unless the handler did.
    if (EnFilaNueva() && tecla >= 32 && !CreaFilaNueva()) return false;
    AbreEditor(texto ? *texto : TextoCrudo(fila_, col_), texto != nullptr);
    return true;
}

bool DBGrid::CreaFilaNueva() {
    int f = -1;
    try {
        f = fuente_->AgregaFila();
    } catch (const ErrorVB& e) {
        ReportaErrorDatos(e);
        return false;
    }
    Sincroniza();
    if (f < 0 || f >= filasModelo_) f = filasModelo_ - 1;
    fila_ = f;
    marcador_ = fuente_->MarcadorDe(f);
    posicionConocida_ = f;
    fuente_->PonFilaActual(f);
    ActualizaVista();
    return true;
}

void DBGrid::AbreEditor(const QString& texto, bool modificado) {
    PanelGrid* p = PanelDeColumna(col_);
    if (!p) p = paneles_.back();
    AseguraVisible();
    const Columna& c = *columnas_[size_t(col_)];
    editor_ = new detalle::EditorCelda(p->viewport(), this, c.Lista() != nullptr);
    editor_->setObjectName("EditorCelda");
    editor_->setFont(p->font());
    if (!c.Mascara().isEmpty()) editor_->setInputMask(MascaraQt(c.Mascara()));
    if (c.LimiteCaracteres() > 0) editor_->setMaxLength(c.LimiteCaracteres());
    editor_->setText(texto);
    editor_->setAlignment(AlineacionQt(c.Alin(), false) & Qt::AlignHorizontal_Mask);
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& t) {
        modificado_ = true;
        valorEdicion_ = t;
        for (PanelGrid* q : paneles_) q->verticalHeader()->viewport()->update();
    });
    editando_ = true;
    modificado_ = modificado;
    valorEdicion_ = editor_->text();
    ReubicaEditor();
    editor_->show();
    editor_->setFocus();
    editor_->end(false);
    RepintaTodo();
}

void DBGrid::ReubicaEditor() {
    if (!editor_ || !editando_) return;
    auto* p = static_cast<PanelGrid*>(editor_->parentWidget()->parentWidget());
    editor_->setGeometry(p->visualRect(modelo_->index(fila_, col_)));
}

void DBGrid::CierraEditor() {
    editando_ = false;
    modificado_ = false;
    valorEdicion_ = QVariant();
    if (editor_) {
        // Also while another window is active (a message about the typed value): the window
        // keeps the editor as its focus widget and gives the focus to it when it is active again.
        const bool teniaFoco = editor_->hasFocus() || editor_->window()->focusWidget() == editor_;
        detalle::EditorCelda* e = editor_;
        editor_ = nullptr;
        e->removeEventFilter(this);
        // The focus goes back to the grid before the editor hides, or it would pass to the
        // next widget of the window.
        if (teniaFoco) {
            PanelGrid* p = PanelDeColumna(col_);
            if (!p && !paneles_.empty()) p = paneles_.back();
            if (p) p->setFocus();
        }
        e->hide();
        e->deleteLater();
    }
    RepintaTodo();
}

QString DBGrid::TextoEdicion() const { return editor_ ? editor_->text() : valorEdicion_.toString(); }

void DBGrid::PonEdicion(const QVariant& v) {
    if (!editando_) return;
    valorEdicion_ = v;
    modificado_ = true;
    if (editor_) {
        const QString t = TextoDeValor(v);
        if (editor_->text() != t) editor_->setText(t);
    }
    RepintaTodo();
}

void DBGrid::AbreLista() {
    if (!editando_ || !editor_) return;
    DBDropDown* l = columnas_[size_t(col_)]->Lista();
    if (!l) return;
    const QRect r(editor_->mapToGlobal(QPoint(0, 0)), editor_->size());
    l->AbrePara(r, TextoEdicion(), [this](const QVariant& v) {
        Protegido([&] {
            if (!editando_) return;
            if (EnFilaNueva() && !CreaFilaNueva()) return;
            PonEdicion(v);
            if (editor_) editor_->setFocus();
        });
    });
}

bool DBGrid::ConfirmaEdicion() {
    if (!editando_) return true;
    if (!modificado_) {
        CierraEditor();
        return true;
    }
    if (confirmando_) return false;
    const int col = col_;
    const int campo = columnas_[size_t(col)]->Campo();
    valorEdicion_ = ValorOfrecido(*columnas_[size_t(col)], valorEdicion_);
    const QVariant anterior = EnFilaNueva() || campo < 0 ? QVariant() : fuente_->Valor(fila_, campo);
    bool cancela = false;
    if (AntesActualizarColumna) {
        confirmando_ = true;
        AntesActualizarColumna(col, anterior, cancela);
        confirmando_ = false;
    }
    if (!editando_) return true;   // the handler ended the edit itself
    if (cancela) {
        if (editor_ && !saliendo_) editor_->setFocus();
        return false;
    }
    const QVariant v = valorEdicion_;
    if (EnFilaNueva()) {
        if (Vacio(v)) {
            CierraEditor();
            return true;
        }
        if (!CreaFilaNueva()) return false;
    }
    if (campo >= 0) {
        try {
            fuente_->PonValor(fila_, campo, v);
        } catch (const ErrorVB& e) {
            ReportaErrorDatos(e);
            if (editor_ && !saliendo_) editor_->setFocus();
            return false;
        }
    }
    CierraEditor();
    if (DespuesActualizarColumna) {
        DespuesActualizarColumna(col);
        Sincroniza();
    }
    return true;
}

void DBGrid::ReportaErrorDatos(const ErrorVB& e) {
    ultimoError_ = std::make_unique<ErrorVB>(e);
    int respuesta = 1;
    if (ErrorDatos) ErrorDatos(grid::ErrorGrabar, respuesta);
    if (respuesta != 0) FallaEvento(e);
}

}  // namespace kstr
