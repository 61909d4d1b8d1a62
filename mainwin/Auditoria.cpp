#include "mainwin/Auditoria.h"

#include "core/base/Reloj.h"
#include "core/db/BaseDatos.h"
#include "core/db/Dialecto.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <span>
#include <cmath>

namespace kstr {

namespace {
int Px(double twips) { return int(std::lround(twips / 15.0)); }
double Tw(int px) { return px * 15.0; }

CeldaFiltro::Clase ClaseDe(ado::Tipo t) {
    switch (t) {
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adSingle:
    case ado::adDouble:
    case ado::adBigInt: return CeldaFiltro::Numero;
    case ado::adDate: return CeldaFiltro::Fecha;
    default: return CeldaFiltro::Texto;
    }
}
constexpr int kTeclaEsc = 27;
}  // namespace

Auditoria::Auditoria(KstrContexto& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      ctx_(ctx) {
    setObjectName("Auditoria");
    setModal(true);
    const QString titulo = ctx.Lang.T(0, 67);
    setWindowTitle(titulo.isEmpty() ? QString("Rastreo de Auditoría") : titulo);
    setStyleSheet("QDialog { background: white; }");
    DBGrid1 = Data1.grid = new DBGrid(this);
    DBGrid2 = Data2.grid = new DBGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid2->setObjectName("DBGrid2");
    for (int i = 0; i < 2; ++i) {
        DBGrid* g = L(i).grid;
        g->PonInteraccion(ctx.ui);
        g->PonPermiteEditar(false);
        g->PonPermiteAgregar(false);
        g->PonFiltrosVisibles(true);
        g->CambioFiltro = [this, i] { Filtra(i); };
        // The lists are read only: Esc in them closes the window, as anywhere else in it.
        g->TeclaAbajo = [this, g](int& codigo, int) {
            if (codigo != kTeclaEsc || g->Editando()) return;
            codigo = 0;
            reject();
        };
        cmdExport[size_t(i)] = new QPushButton(ctx.Lang.T(27, 2), this);
        cmdExport[size_t(i)]->setObjectName(QString("cmdExport_%1").arg(i));
        cmdExport[size_t(i)]->setAutoDefault(false);
        connect(cmdExport[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdExport_Click(i); });
    }
    DBGrid1->ClicCabecera = [this](int k) { Ordena(k); };
    cmdPrint = new QPushButton(ctx.Lang.T(8, 2), this);
    cmdPrint->setObjectName("cmdPrint");
    cmdPrint->setAutoDefault(false);
    connect(cmdPrint, &QPushButton::clicked, this, &Auditoria::cmdPrint_Click);
    resize(Px(12600), Px(8400));
}

Auditoria::~Auditoria() {
    for (Lista* l : {&Data1, &Data2}) {
        l->grid->PonFuente(nullptr);
        l->fuente.PonRecordset(nullptr);
    }
}

void Auditoria::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!cargada_) {
        cargada_ = true;
        Carga();
    }
}

bool Auditoria::Abre(Lista& l, const QString& sql, const QVariantList& params) {
    auto rs = std::make_unique<ado::Recordset>();
    try {
        if (!l.cnx.IsOpen() && !OpenDBOK(ctx_.Cnx.StrCnxDatos, l.cnx, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return false;
        rs->Open(sql, l.cnx, params);
    } catch (const ErrorVB& e) {
        if (e.Numero() == ado::err::ObjetoNoExiste || e.Numero() == 94) return false;
        throw;
    }
    l.grid->PonFuente(nullptr);
    l.fuente.PonRecordset(rs.get());
    l.rs = std::move(rs);
    return true;
}

void Auditoria::Carga() {
    PunteroOcupado ocupado(*ctx_.ui);
    const QString tipo = ctx_.Cnx.TipoCnx;
    Data1.base = ConsultaLogAuditoria(tipo, ctx_.Hoja);
    Data2.base = ConsultaAudit(tipo, ctx_.Hoja);
    try {
        if (Abre(Data1, ConsultaFiltrada(Data1.base, {}, Orden), {})) Formato(0);
        if (Abre(Data2, ConsultaFiltrada(Data2.base, {}, kOrdenAudit), {})) Formato(1);
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(TextoError("Auditoria. FormatoGrid.", e), mb::Exclamation);
    }
}

void Auditoria::Formato(int lista) {
    DBGrid* g = L(lista).grid;
    g->PonFuente(&L(lista).fuente, true);
    const TablaIdioma& t = ctx_.Lang;
    struct Forma {
        const char* campo;
        double ancho;   // 0: hidden
        int texto;      // -1: the field's name
        bool centro;
    };
    static const Forma log[] = {{"sFECHA", 2100, 45, true},
                                {"FECHA", 0, -1, false},
                                {"USUARIO", 1110, 48, true},
                                {"ACCION", 3810, 28, false},
                                {"RAZON", 3600, 30, false}};
    static const Forma audit[] = {{"sFecha", 2100, 45, true}, {"Fecha", 0, -1, false},   {"N", 750, 44, true},
                                  {"Turno", 690, 74, true},   {"Operador", 1110, 48, true}, {"Bitacora", 3600, 26, false}};
    for (int k = 0; k < g->Columnas(); ++k) {
        Columna& c = g->Col(k);
        const QString campo = c.CampoDatos();
        bool hallado = false;
        for (const Forma& f : lista == 0 ? std::span<const Forma>(log) : std::span<const Forma>(audit)) {
            if (campo.compare(f.campo, Qt::CaseInsensitive) != 0) continue;
            hallado = true;
            if (f.ancho == 0) {
                c.PonVisible(false);
                break;
            }
            c.PonAncho(f.ancho);
            if (f.texto >= 0) c.PonTitulo(t.T(f.texto, 0));
            if (f.centro) c.PonAlineacion(Alineacion::Centro);
            break;
        }
        if (!hallado && lista == 1) {
            c.PonAncho(1200);
            c.PonAlineacion(Alineacion::Centro);
        }
    }
}

std::vector<CeldaFiltro> Auditoria::Celdas(int lista) const {
    Lista& l = const_cast<Auditoria*>(this)->L(lista);
    std::vector<CeldaFiltro> r;
    std::vector<ado::InfoColumna> cols;
    const QString tabla = TablaSQLReverse(lista == 0 ? ctx_.Hoja.TablaLog : ctx_.Hoja.TablaAudit);
    try {
        if (l.cnx.IsOpen()) cols = l.cnx.Columnas(tabla);
    } catch (const ErrorVB&) {
    }
    for (int k = 0; k < l.grid->Columnas(); ++k) {
        Columna& c = l.grid->Col(k);
        CeldaFiltro f;
        f.campo = c.CampoDatos();
        f.texto = c.FiltroTexto();
        for (const auto& i : cols)
            if (i.nombre.compare(f.campo, Qt::CaseInsensitive) == 0) f.clase = ClaseDe(i.tipo);
        r.push_back(f);
    }
    return r;
}

void Auditoria::Filtra(int lista) {
    Lista& l = L(lista);
    if (!l.rs) return;
    DBGrid* g = l.grid;
    const int columna = g->ColumnaActual();
    std::vector<CeldaFiltro> celdas = Celdas(lista);
    FiltroLista f;
    try {
        f = ArmaFiltro(celdas, ctx_.Cnx.TipoCnx);
        for (int k = 0; k < g->Columnas(); ++k)
            if (g->Col(k).FiltroTexto() != celdas[size_t(k)].texto) g->Col(k).PonFiltroTexto(celdas[size_t(k)].texto);
        auto rs = std::make_unique<ado::Recordset>();
        rs->Open(ConsultaFiltrada(l.base, f, lista == 0 ? Orden : kOrdenAudit), l.cnx, f.params);
        l.fuente.PonRecordset(rs.get());
        l.rs = std::move(rs);
        g->PonFuente(&l.fuente, false);
        g->PonColumnaActual(columna);
        g->FocoAFiltro(columna);
    } catch (const ErrorVB& e) {
        const QString lugar = QString("Auditoria. DBGrid%1_FilterChange").arg(lista + 1);
        ctx_.ui->Mensaje(lugar + "\n\n" + e.Fuente() + "\n" + (f.texto.isEmpty() ? e.Descripcion() : f.texto) + "\n" +
                             QString::number(e.Numero()) + ".- " + e.Descripcion(),
                         mb::Exclamation);
        g->LimpiaFiltros();
        try {
            auto rs = std::make_unique<ado::Recordset>();
            rs->Open(ConsultaFiltrada(l.base, {}, lista == 0 ? Orden : kOrdenAudit), l.cnx);
            l.fuente.PonRecordset(rs.get());
            l.rs = std::move(rs);
            g->PonFuente(&l.fuente, false);
        } catch (const ErrorVB&) {
        }
    }
}

void Auditoria::Ordena(int columna) {
    if (columna < 0 || columna >= DBGrid1->Columnas()) return;
    Orden = OrdenTrasClic(Orden, DBGrid1->Col(columna).CampoDatos());
    Carga();
}

void Auditoria::cmdExport_Click(int i) {
    SolicitudEntrada s;
    s.prompt = "Al archivo:";
    s.titulo = "Exportar";
    s.predeterminado = ArchivoExportaAuditoria(ctx_.Dir.DirPrograma, i, ctx_.Hora().Ahora());
    const ResultadoEntrada r = ctx_.ui->Entrada(s);
    if (!r.aceptado || r.texto.trimmed().isEmpty()) return;
    try {
        L(i).grid->ExportaDelimitado(r.texto.trimmed(), "\t", " ");
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(TextoError("Auditoria. cmdExport_Click.", e), mb::Exclamation);
    }
}

void Auditoria::cmdPrint_Click() {
    QPrinter impresora(QPrinter::HighResolution);
    QPrintDialog d(&impresora, this);
    if (d.exec() != QDialog::Accepted) return;
    OpcionesImpresion o;
    o.encabezado = "Rastreo de Auditoria";
    o.fuenteEncabezado.setItalic(true);
    o.pie = "\\tPage: \\p";
    try {
        DBGrid1->Imprime(impresora, o);
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(TextoError("Auditoria. cmdPrint_Click.", e), mb::Exclamation);
    }
}

void Auditoria::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Acomoda();
}

void Auditoria::Acomoda() {
    const double ancho = Tw(width()) - 240, alto = Tw(height());
    if (ancho <= 0) return;
    double alto1 = 3000, alto2 = 2000;
    if (alto > 3600) alto1 = 0.6 * (alto - 1800), alto2 = 0.4 * (alto - 1800);
    const double top1 = 120, top2 = top1 + alto1 + 570;
    DBGrid1->setGeometry(Px(120), Px(top1), Px(ancho), Px(alto1));
    DBGrid2->setGeometry(Px(120), Px(top2), Px(ancho), Px(alto2));
    const double bajo1 = top1 + alto1 + 120;
    cmdPrint->move(Px(120), Px(bajo1));
    cmdExport[0]->move(Px(120) + cmdPrint->width() + 8, Px(bajo1));
    cmdExport[1]->move(Px(120), Px(top2 + alto2 + 120));
}

}  // namespace kstr
