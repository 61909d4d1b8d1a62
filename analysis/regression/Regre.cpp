#include "analysis/regression/Regre.h"

#include "analysis/regression/DialRegr.h"
#include "charts/MarcoGrafica.h"

namespace kstr {

Regre::Regre(KstrContexto& ctx, QWidget* principal, int numero)
    : MarcoAnalisis(ctx, principal, numero, *EntradaAnalisisDe("Regre")) {}

bool Regre::AbreOpciones() {
    DialRegr d(ctx_, this);
    d.exec();
    return true;
}

bool Regre::ComparaConsigo() const {
    const int y = ctx_.GrafParm.ColY;
    return y < 1 || y > ctx_.Hoja.NumColumnas() || y == ColAbs;
}

void Regre::Dibuja(Salida& s) {
    const ColCarac& x = Columna();
    auto noNumerica = [&](const char* eje, const ColCarac& c) {
        const QString a = c.Anali.trimmed();
        if (a == "V" || a == "A") return false;
        s.O().ForeColor = 0;
        s.TextoIzq(0, 0, QString::fromLatin1(eje) + ": " + c.Clave.trimmed() + ": " +
                             ctx_.Lang.Texto(ctx_.GrafParm.IdiomaGraf, 26, 12));
        return true;
    };
    if (noNumerica("X", x)) return;
    GrafParmRec& g = ctx_.GrafParm;
    if (g.ColY < 1 || g.ColY > ctx_.Hoja.NumColumnas()) g.ColY = ColAbs;
    const ColCarac& y = ctx_.Hoja.Columnas.at(size_t(g.ColY));
    if (noNumerica("Y", y)) return;
    PunteroOcupado ocupado(*ctx_.ui);
    const QString kx = x.Clave.trimmed(), ky = y.Clave.trimmed();
    ado::Recordset* rs = Datos(kx == ky ? kx : kx + "," + ky);
    if (!rs) return;
    Res = CalculaRegre(LeeDatosRegre(*rs, kx, ky), g.RetrasoX);
    ++Dibujos;
    DibujoRegre d;
    d.X = &x;
    d.Y = &y;
    d.Lag = g.RetrasoX;
    d.Monitor = ctx_.Poder.Monitor;
    d.Idioma = g.IdiomaGraf;
    const QString titulo = ctx_.Lang.Texto(d.Idioma, 0, 33);
    d.Encabezado = [&] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, titulo), ColumnaDe(x), 0, ctx_.SeleData, ctx_.Dir.DirParam);
    };
    DibujaRegre(s, Res, d);
}

void RegistraRegre(TablaGraficas& t) {
    t.Registra(28, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new Regre(ctx, principal, numero);
    });
}

}  // namespace kstr
