#include "core/output/FuenteImpresion.h"

#include "core/db/LecturaCatalogo.h"
#include "platform/ado/Recordset.h"


namespace kstr {

namespace {

void PonFuente(const QFont& q, ObjSalida& o) {
    o.FontName = q.family();
    o.FontBold = q.bold();
    o.FontItalic = q.italic();
    if (q.pointSizeF() > 0) o.FontSize = q.pointSizeF();
}

const QString kConsulta = "SELECT TITULO, Margen, Rens, Cols, Font, Ptos, Negr, Ital FROM INFORME WHERE TITULO = ?";

}  // namespace

void LeeFuente(const ConexionRec& cnx, const QString& titulo, FuenteVentana& f) {
    ado::Connection c;
    c.Open(cnx.StrCnxWork);
    ado::Recordset rs;
    rs.Open(kConsulta, c, {titulo.left(50)});
    if (rs.Eof()) {
        f = FuenteVentana{"Arial", 8, false, false};
    } else {
        f.FuenteFont = NullVacio(rs.Value("Font")).trimmed();
        f.FuentePtos = NullCero(rs.Value("Ptos"));
        f.FuenteNegr = SiNoCampo(rs.Value("Negr")).value_or(false);
        f.FuenteItal = SiNoCampo(rs.Value("Ital")).value_or(false);
    }
    rs.Close();
    c.Close();
}

void GrabaFuente(const ConexionRec& cnx, const QString& titulo, const FuenteVentana& f) {
    ado::Connection c;
    c.Open(cnx.StrCnxWork);
    ado::Recordset rs;
    rs.Open(kConsulta, c, {titulo.left(50)});
    if (rs.Eof()) {
        rs.AddNew();
        rs.SetValue("TITULO", titulo.left(50));
        rs.SetValue("Margen", 0);
        rs.SetValue("Rens", 60);
        rs.SetValue("Cols", 100);
    }
    rs.SetValue("Font", f.FuenteFont);
    rs.SetValue("Ptos", f.FuentePtos);
    rs.SetValue("Negr", f.FuenteNegr);
    rs.SetValue("Ital", f.FuenteItal);
    rs.Update();
    rs.Close();
    c.Close();
}

void AplicaFuente(const FuenteVentana& f, ObjSalida& o) { PonFuente(FuenteControl(f, o.AnchoTwips(), o.AltoTwips()), o); }

void FuenteImpresora(const FuenteVentana& f, ObjSalida& o) {
    PonFuente(FuenteImpresora(f, o.AnchoTwips(), o.AltoTwips(), o.ScaleWidth(), o.ScaleHeight()), o);
}

MedidasPagina MedidasHoja(ObjSalida* o, int paso, int renglonesMinimos) {
    if (!o) return MedidasHoja(paso, renglonesMinimos, 0, 0, 0, 0);
    return MedidasHoja(paso, renglonesMinimos, o->ScaleWidth(), o->ScaleHeight(), o->TextWidth("MMMMM12345"),
                       o->TextHeight("A"));
}

}  // namespace kstr
