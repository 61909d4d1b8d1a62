#include "analysis/frame/MarcoAnalisis.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace kstr {

namespace {

const EntradaAnalisis kVentanas[] = {
    {"Histo", 1, 0, 28, true, true, "HBIL"},     {"HistoCol", 5, 0, 29, true, true, ""},
    {"HistoCon", 10, 45, 28, true, false, "HCON"}, {"EstNorm", 11, 53, 28, true, false, "HNOR"},
    {"HabilCol", 12, 0, 47, false, false, ""},   {"Pareto", 4, 0, 32, true, false, ""},
    {"ParetoL", 9, 0, 32, true, false, ""},      {"Regre", 7, 0, 33, true, false, ""},
    {"Mues105", 6, 0, 30, false, false, ""},     {"Mues414", 8, 0, 31, false, false, ""},
    {"Mues1916", 6, 0, 55, false, false, ""},    {"MuesZ19", 8, 36, 31, false, false, ""},
};

constexpr int kEsperaCierreMs = 1000;

}  // namespace

const EntradaAnalisis* EntradaAnalisisDe(const QString& ventana) {
    for (const EntradaAnalisis& e : kVentanas)
        if (ventana == QLatin1String(e.Ventana)) return &e;
    return nullptr;
}

MarcoAnalisis::MarcoAnalisis(KstrContexto& ctx, QWidget* principal, int numero, const EntradaAnalisis& e)
    : MarcoBase(ctx, principal, numero, e.Paleta, ctx.Lang.T(e.Item, e.Tabla)), e_(e) {
    setObjectName(QString::fromLatin1(e.Ventana));
    bSele->setVisible(e.Sele);
    lblProc = new QLabel(this);
    lblProc->setObjectName("lblProc");
    AgregaEnFila(lblProc, 160);
    lblProc->setVisible(QLatin1String(e.Ventana) == QLatin1String("HabilCol"));
}

bool MarcoAnalisis::EnInforme() const {
    const QString t = DataProcType.trimmed().toUpper();
    return t == "DIALBUSCG" || t == "CERTIFI";
}

bool MarcoAnalisis::EnBusqueda() const { return DataProcType.trimmed().toUpper() == "DIALBUSCG"; }

const ColCarac& MarcoAnalisis::ColumnaAnalisis() const {
    if (EnBusqueda()) {
        static const ColCarac vacia;
        if (!ColumnasBusca || ColAbs < 1 || ColAbs >= int(ColumnasBusca->size())) return vacia;
        return (*ColumnasBusca)[size_t(ColAbs)];
    }
    return Columna();
}

ado::Recordset* MarcoAnalisis::Datos(const QString& columnas) {
    if (EnInforme()) return RsInforme && RsInforme->IsOpen() ? RsInforme : nullptr;
    return AbreConsulta(columnas) ? &RsDatos : nullptr;
}

ado::Recordset* MarcoAnalisis::DatosPropios(const QString& columnas, const std::function<void(SeleDataRec&)>& ventana,
                                            SeleDataRec& usada) {
    struct Devuelve {
        SeleDataRec& sd;
        SeleDataRec antes;
        ~Devuelve() { sd = std::move(antes); }
    } devuelve{ctx_.SeleData, ctx_.SeleData};
    ventana(ctx_.SeleData);
    ado::Recordset* rs = Datos(columnas);
    usada = ctx_.SeleData;
    return rs;
}

bool MarcoAnalisis::LineaNoNumerica(Salida& s, const ColCarac& c) {
    const QString a = c.Anali.trimmed();
    if (a == "V" || a == "A") return false;
    s.O().ForeColor = 0;
    s.TextoIzq(0, 0, c.Clave.trimmed() + ": " + ctx_.Lang.Texto(ctx_.GrafParm.IdiomaGraf, 18, 13));
    return true;
}

void MarcoAnalisis::PaletaBlancoNegro(PaletaRec& p) {
    if (const uint32_t gris = GrisBarras()) p.Color[11] = gris;
}

void MarcoAnalisis::TrasDibujo() {
    if (!AutoUnload || cierre_ || !e_.Informe) return;
    // The picture stays as drawn; the window goes a second later, from the event loop.
    cierre_ = true;
    QTimer::singleShot(kEsperaCierreMs, this, [this] { close(); });
}

void MarcoAnalisis::G1_GotFocus() {
    if (AutoUnload && e_.Informe) return;   // a report-mode window draws once
    MarcoBase::G1_GotFocus();
}

void MarcoAnalisis::closeEvent(QCloseEvent* e) {
    MarcoBase::closeEvent(e);
    if (ClipatUnload && e_.Informe) {
        QClipboard* c = QApplication::clipboard();
        c->clear();
        c->setImage(G1->Imagen());
    }
}

}  // namespace kstr
