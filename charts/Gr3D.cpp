#include "charts/Gr3D.h"

#include "charts/G3DDibujo.h"
#include "charts/RutaAlarma.h"
#include "core/base/Rutinas.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/MarcasBitacora.h"
#include "platform/ado/Error.h"

#include <QFrame>
#include <QLabel>

namespace kstr {

Gr3D::Gr3D(KstrContexto& ctx, QWidget* principal, int numero) : MarcoGrafica(ctx, principal, numero, 2, true) {
    setObjectName("Gr3D");
    setWindowTitle(ctx_.Lang.T(36, 27));
    shpRGB->move(400, shpRGB->y());
    lblRGB->move(448, lblRGB->y());
    try {
        LeeFuente(ctx_.Cnx, windowTitle(), Fuente);
    } catch (const std::exception&) {
        Fuente = FuenteVentana{};
    }
}

QString Gr3D::ColumnasConsulta() const { return ColumnasConEtiqueta(ctx_, Columna()); }

void Gr3D::Dibuja(Salida& s) {
    const ColCarac& col = Columna();
    const QString clave = col.Clave.trimmed();
    ObjSalida& o = s.O();
    if (col.Anali.trimmed() != "V" || col.TSubG <= 1) {
        o.ForeColor = 0;
        s.TextoIzq(0, 0, clave + ": " + ctx_.Lang.T(col.Anali.trimmed() != "V" ? 24 : 28, 12));
        return;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    GrafParmRec& gp = ctx_.GrafParm;
    TituloGraf = ctx_.Lang.Texto(gp.IdiomaGraf, 36, 27) + ". X-Rm-R.";
    const QString columnas = ColumnasConsulta();
    if (!AbreConsulta(columnas)) return;
    const qsizetype coma = columnas.indexOf(',');
    Filas = LeeFilasGVar(RsDatos, clave, coma > 0 ? columnas.mid(coma + 1) : QString());
    ++Dibujos;

    ParamG3D p;
    p.Col = &col;
    p.Specs = &ctx_.Hoja.TablaSpecs;
    p.ColAbs = ColAbs;
    p.FechaFin = ctx_.SeleData.FechaFin;
    p.RenFin = Ren.RenFin;
    if (gp.LimEspec.trimmed().endsWith('E')) {
        const QString k = col.Limit.trimmed();
        const SeleDataRec& sd = ctx_.SeleData;
        if (k == "B" || k == "I") p.EspInfMin = LInfEMin(ctx_.Hoja, ColAbs, sd.FechaIni, sd.FechaFin, ctx_.ui, &ctx_.Lang);
        if (k == "B" || k == "S") p.EspSupMax = LSupEMax(ctx_.Hoja, ColAbs, sd.FechaIni, sd.FechaFin, ctx_.ui, &ctx_.Lang);
    }
    CalculaG3D(Filas, p, gp, Res);
    if (Res.Incompleto && !ctx_.Poder.Monitor) {
        ctx_.ui->MensajeTemporal(ctx_.Lang.T(26, 27), mb::Information, 1.5);
        ctx_.SaltaRedibujo = true;
    }

    DibujoG3D d;
    d.Filas = &Filas;
    d.Col = &col;
    d.Monitor = !s.Imprimiendo && ctx_.Poder.Monitor;
    d.Claves << QString();
    for (int i = 1; i <= ctx_.Hoja.NumColumnas(); ++i) d.Claves << ctx_.Hoja.Columnas[size_t(i)].Clave.trimmed();
    d.Encabezado = [&] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, TituloGraf), ColumnaDe(col), 0, ctx_.SeleData, ctx_.Dir.DirParam);
    };
    DibujaG3D(s, Res, d, gp);

    if (!s.Imprimiendo && Res.HayTramo) {
        const int32_t q = SubgrupoAlarmaAutomatica(Res, col.CpMin);
        if (q > 0 && gp.UltimoPunto) SacaAlarma(q, true);
    }
}

void Gr3D::SacaAlarma(int32_t q, bool automatico) {
    try {
        if (ColAbs < 1 || ColAbs > ctx_.Hoja.NumColumnas()) return;
        const ColCarac& col = Columna();
        const std::vector<FilaAlarma> filas = LeeFilasAlarma(RsDatos, col.Clave.trimmed());
        EntradaAlarma e;
        e.Punto = q;
        e.Col = &col;
        e.Gp = &ctx_.GrafParm;
        e.RenIni = Ren.RenIni;
        e.Texto = [this](int item, int tabla) { return ctx_.Lang.T(item, tabla); };
        e.Fecha = [this](const QDateTime& d) { return FecLang(d, ctx_.Lang.Idioma, *ctx_.ui); };
        // The samples and statistics as for any subgroup; the alarm lines from the three words.
        InformeAlarma inf = ArmaAlarma(filas, e);
        if (!inf.Completo) return;
        const PalabrasG3D w = q >= 0 && size_t(q) < Res.Alarma2.size() ? Res.Alarma2[size_t(q)] : PalabrasG3D{};
        inf.Alarma = TextoAlarmaG3D(w, col, ctx_.GrafParm, e.Texto);
        inf.Reaccion = ReaccionG3D(w, col);
        AbreBitacora(*this, inf, automatico);
    } catch (const ErrorVB& x) {
        if (x.Numero() == 400 || x.Numero() == ado::err::SinFilaActual) return;
        ctx_.ui->Mensaje(TextoError(objectName() + ". SacaAlarma.", x), mb::Critical);
    } catch (const std::exception& x) {
        ctx_.ui->Mensaje(TextoError(objectName() + ". SacaAlarma.", x), mb::Critical);
    }
}

void Gr3D::SueltaEnPunto(const QString& fuente, int32_t p) {
    const QString clave = Columna().Clave.trimmed();
    const std::vector<FilaGVar> filas = LeeFilasGVar(RsDatos, clave);
    const std::vector<int32_t> muestras = MuestrasPunto(filas, std::max<int>(2, Columna().TSubG), p);
    if (fuente == "bML") {
        // The mark goes on the subgroup's first sample; the first subgroup starts the slice.
        const int32_t primera = p == 1 ? Ren.RenIni : muestras.empty() ? 0 : muestras.front();
        if (primera > 0) BitaGrabaML(RsDatos, primera, "*" + clave);
    } else if (!muestras.empty()) {
        ctx_.SeleData.Filtro = FiltroSinMuestras(ctx_.SeleData.Filtro, muestras);
    }
    Redibuja();
}

void Gr3D::FijaLimites() {
    const TramoG3D* t = nullptr;
    for (const TramoG3D& s : Res.Tramos)
        if (s.k > 0) t = &s;
    if (!t) return;
    const std::vector<FilaGVar> filas = LeeFilasGVar(RsDatos, Columna().Clave.trimmed());
    const auto f = std::find_if(filas.begin(), filas.end(), [&](const FilaGVar& x) { return x.N == t->NIni; });
    if (f == filas.end()) return;
    const EntornoHoja e = EntornoHoja::De(ctx_, ctx_.CnxConf, ctx_.Usuario);
    FijarLimites(ctx_.Hoja, ColAbs, f->Fecha(), Res.LInfX, Res.MediaX, Res.LSupX, e);
}

void RegistraGr3D(TablaGraficas& t) {
    t.Registra(4, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new Gr3D(ctx, principal, numero);
    });
    auto antes = MarcoGrafica::SacaAlarma;
    MarcoGrafica::SacaAlarma = [antes](MarcoGrafica& m, int32_t p, bool automatico) {
        if (auto* g = dynamic_cast<Gr3D*>(&m)) g->SacaAlarma(p, automatico);
        else if (antes) antes(m, p, automatico);
    };
}

}  // namespace kstr
