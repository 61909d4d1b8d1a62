/*
 * Turns the catalog rows of one map level into labels and writes changes made on the map back to
 * the catalog. EtiquetasMapa reads the link rows, and at the station and machine levels also
 * counts the pending reviews, then packs the row's keys into each label's tag. That tag is the
 * only link back: ClaveDeEtiqueta takes the chosen key from it and ActualizarXY the keys of the
 * row to update. Key order and widths must therefore match where tags are built and where they are
 * cut.
 */
#include "mainwin/MapaPlantaProc.h"

#include "core/base/Rutinas.h"
#include "core/db/LecturaCatalogo.h"
#include "platform/Interaccion.h"
#include "platform/ado/Recordset.h"

#include <algorithm>
#include <map>

namespace kstr {

namespace {

// A chain of "or" terms with four placeholders. A query that embeds it has to wrap it in
// parentheses, or the filter on the level above would apply to the first term only, and has to
// bind the user four times after its own key.
const QString kPendiente = QStringLiteral(
    "(PXM.PXMSUPV1=? and PXM.PXMREVI1=0) or (PXM.PXMSUPV2=? and PXM.PXMREVI2=0)"
    " or (PXM.PXMSUPV3=? and PXM.PXMREVI3=0) or (PXM.PXMSUPV4=? and PXM.PXMREVI4=0)");

QString Pad(const QString& clave, int ancho) { return AjustaAncho(clave, ancho); }

// The pending reviews of the current user below each station or machine of a level, by key:
// one grouped query per build.
std::map<QString, long> CuentaPendientes(KstrContexto& ctx, const QString& sql, const QVariantList& claves) {
    QVariantList p = claves;
    for (int k = 0; k < 4; ++k) p << ctx.Usuario.trimmed();
    ado::Recordset rs;
    rs.Open(sql, ctx.CnxConf, p);
    std::map<QString, long> n;
    // Only items with at least one pending review come back, so a key missing from the map means
    // zero.
    for (; !rs.Eof(); rs.MoveNext()) n[TextoCampo(rs.Value(0))] = long(NumeroCampo(rs.Value(1)).value_or(0));
    rs.Close();
    return n;
}

// A product link the current user still has to review at one of the four levels.
bool RevisionPendiente(const KstrContexto& ctx, const ado::Recordset& rs) {
    // Applies the test of kPendiente to a row already read. An empty PXMREVI column counts as not
    // reviewed, and a blank supervisor never matches a blank user.
    for (int k = 1; k <= 4; ++k) {
        const QString sup = TextoCampo(rs.Value("PXMSUPV" + QString::number(k)));
        const std::optional<double> revisado = NumeroCampo(rs.Value("PXMREVI" + QString::number(k)));
        if (!sup.isEmpty() && sup == ctx.Usuario.trimmed() && revisado.value_or(0) == 0) return true;
    }
    return false;
}

void PonLugar(EtiquetaMapa& e, const ado::Recordset& rs, const QString& prefijo) {
    e.X = NumeroCampo(rs.Value(prefijo + "COORX"));
    e.Y = NumeroCampo(rs.Value(prefijo + "COORY"));
}

// Keys of a tag, cut at their fixed places after the level code and a blank.
QStringList PartesTag(const QString& tag, std::initializer_list<int> anchos) {
    QStringList partes;
    // Starts after the three-letter code and its blank. With widths 4 and 8 the keys are cut at 4
    // and at 9, since each step also skips the blank between keys; a tag that is too short gives
    // empty keys.
    int i = 4;
    for (int a : anchos) {
        partes << tag.mid(i, a).trimmed();
        i += a + 1;
    }
    return partes;
}

// Opens one row of `tabla` for update and writes `valores` into it; no row writes nothing.
void EscribeFila(KstrContexto& ctx, const QString& sql, const QVariantList& claves,
                 const std::vector<std::pair<QString, QVariant>>& valores) {
    ado::Recordset rs;
    rs.Open(sql, ctx.CnxConf, claves);
    if (!rs.Eof()) {
        for (const auto& [campo, v] : valores) rs.SetValue(campo, v);
        rs.Update();
    }
    rs.Close();
}

}  // namespace

// From the machine level on, the picture belongs to the item chosen one level up: machines are
// drawn on the current station's map, products on the machine's, formats on the product's.
NivelMapaInfo InfoNivelMapa(const KstrContexto& ctx, NivelLista n) {
    switch (n) {
    case NivelLista::Usuario: return {QStringLiteral("Recepcion.JPG"), QStringLiteral("USU"), QString()};
    case NivelLista::Estacion: return {QStringLiteral("Planta.JPG"), QStringLiteral("EXU"), QStringLiteral("ESTA")};
    case NivelLista::Maquina: return {ctx.MapaEstacion, QStringLiteral("MXE"), QStringLiteral("MAQI")};
    case NivelLista::Producto: return {ctx.MapaMaquina, QStringLiteral("PXM"), QStringLiteral("PART")};
    case NivelLista::Formato: return {ctx.MapaProducto, QStringLiteral("CXP"), QStringLiteral("FORM")};
    }
    return {};
}

std::pair<int, int> ColoresDispo(const QVariant& dispo, bool etapaC) {
    const int sinControl = etapaC ? 2 : 1;
    const std::optional<double> v = NumeroCampo(dispo);
    if (!v || *v != std::floor(*v) || *v < 0 || *v > 7) return {11, sinControl};
    const int d = int(*v);
    // Bit 2 alone decides the text, bits 1 and 4 the background. Status 6 gives text 13 and, as 6
    // & 5 is 4, background 4; status 2 gives text 13 on sinControl.
    const int texto = (d & 2) ? 13 : 12;
    const int control = d & 5;
    const int fondo = control == 1 ? 3 : control == 4 ? 4 : control == 5 ? 5 : sinControl;
    return {texto, fondo};
}

std::vector<EtiquetaMapa> EtiquetasMapa(KstrContexto& ctx, NivelLista n) {
    std::vector<EtiquetaMapa> r;
    if (n == NivelLista::Usuario) return r;
    const QString d = DigitoIdioma(ctx.Lang);
    const LargosClaveRec& L = ctx.LargosClave;
    ado::Recordset rs;
    switch (n) {
    case NivelLista::Estacion:
        rs.Open("Select * from EXU,EST where EXUUSUAR=? and EXUESTAC=ESTCLAVE order by EXUESTAC", ctx.CnxConf,
                {ctx.Usuario.trimmed()});
        break;
    case NivelLista::Maquina:
        rs.Open("Select * from MXE,MAQ where MXEESTAC=? and MXEMAQUI=MAQCLAVE and MAQCLAVE <> '***' order by MAQCLAVE",
                ctx.CnxConf, {ctx.Estacion.trimmed()});
        break;
    case NivelLista::Producto:
        rs.Open("Select * from PXM,PRO where PXMMAQUI=? and PXMPRODU=PROCLAVE and PROCLAVE <> '***' order by PROCLAVE",
                ctx.CnxConf, {ctx.Maquina.trimmed()});
        break;
    default:
        // Gives one row for each pair of characteristic and format, so a characteristic used in
        // two formats yields two labels with the same caption and place. There is no "order by":
        // the labels come as the database returns them.
        rs.Open("SELECT FXP.FXPFORMA, CXP.*, FRM.FRMDESC" + d +
                    " FROM ((FXP INNER JOIN CXP ON FXP.FXPPRODU = CXP.CXPPRODU)"
                    " INNER JOIN CXF ON (CXF.CXFCARAC = CXP.CXPCARAC) AND (FXP.FXPFORMA = CXF.CXFFORMA))"
                    " INNER JOIN FRM ON CXF.CXFFORMA = FRM.FRMCLAVE"
                    " WHERE (((CXP.CXPPRODU)=?) AND ((CXP.CXPMAQUI)=?))",
                ctx.CnxConf, {ctx.Producto, ctx.Maquina});
        break;
    }
    std::map<QString, long> cuentas;
    if (n == NivelLista::Estacion)
        cuentas = CuentaPendientes(ctx,
                                   "SELECT EXU.EXUESTAC, COUNT(*) FROM (EXU INNER JOIN MXE ON EXU.EXUESTAC = MXE.MXEESTAC)"
                                   " INNER JOIN PXM ON MXE.MXEMAQUI = PXM.PXMMAQUI"
                                   " WHERE (EXU.EXUUSUAR=?) AND (" + kPendiente + ") GROUP BY EXU.EXUESTAC",
                                   {ctx.Usuario.trimmed()});
    else if (n == NivelLista::Maquina)
        cuentas = CuentaPendientes(ctx,
                                   "SELECT MXE.MXEMAQUI, COUNT(*) FROM MXE INNER JOIN PXM ON MXE.MXEMAQUI = PXM.PXMMAQUI"
                                   " WHERE (MXE.MXEESTAC=?) AND (" + kPendiente + ") GROUP BY MXE.MXEMAQUI",
                                   {ctx.Estacion.trimmed()});
    const auto pendientesDe = [&cuentas](const QString& clave) {
        const auto i = cuentas.find(clave);
        return i == cuentas.end() ? 0L : i->second;
    };
    // The link row of each of the first three levels: its table, the item's key column, the
    // master's description column and the key of the level above.
    struct EnlaceMapa {
        QString Tabla, Clave, Descripcion;
        int AnchoClave;
        QString Padre;
        int AnchoPadre;
    };
    // Indexed below by int(n) - 1, so the entries have to stay in the order of NivelLista, with
    // Estacion at 1.
    const EnlaceMapa enlaces[] = {
        {"EXU", "ESTAC", "ESTDESC", L.Estacion, ctx.Usuario, L.Usuario},
        {"MXE", "MAQUI", "MAQDESC", L.Maquina, ctx.Estacion, L.Estacion},
        {"PXM", "PRODU", "PRODESC", L.Producto, ctx.Maquina, L.Maquina},
    };
    for (; !rs.Eof(); rs.MoveNext()) {
        EtiquetaMapa e;
        QString clave;
        long pendientes = 0;
        switch (n) {
        case NivelLista::Estacion:
        case NivelLista::Maquina:
        case NivelLista::Producto: {
            const EnlaceMapa& k = enlaces[int(n) - 1];
            clave = TextoCampo(rs.Value(k.Tabla + k.Clave));
            // Padding is what makes the tag readable again: PartesTag cuts at the widths of
            // LargosClave, so an unpadded short key would shift the ones after it.
            e.Tag = k.Tabla + " " + Pad(clave, k.AnchoClave) + " " + Pad(k.Padre.trimmed(), k.AnchoPadre);
            e.ToolTip = clave + " | " + TextoCampo(rs.Value(k.Descripcion + d));
            PonLugar(e, rs, k.Tabla);
            const QVariant dispo = rs.Value(k.Tabla + "DISPO");
            std::tie(e.ColorTexto, e.ColorFondo) = ColoresDispo(dispo, false);
            // Reviews are shown only for an item whose status is above 0. A product counts 1 at
            // most, as it is a single link row.
            if (NumeroCampo(dispo).value_or(0) > 0)
                pendientes = n == NivelLista::Producto ? long(RevisionPendiente(ctx, rs)) : pendientesDe(clave);
            break;
        }
        default: {
            clave = TextoCampo(rs.Value("CXPCARAC"));
            const QString forma = TextoCampo(rs.Value("FXPFORMA"));
            // The format comes first although the caption shows the characteristic, because a
            // click at this level chooses the format and ClaveDeEtiqueta reads the first key.
            e.Tag = "CXP " + Pad(forma, L.Formato) + " " + Pad(clave, L.Caracteristica) + " " +
                    Pad(ctx.Producto.trimmed(), L.Producto) + " " + Pad(ctx.Maquina.trimmed(), L.Maquina);
            e.ToolTip = forma + " | " + TextoCampo(rs.Value("FRMDESC" + d));
            PonLugar(e, rs, "CXP");
            const bool etapaC = TextoCampo(rs.Value("CXPETAPA")).compare("C", Qt::CaseInsensitive) == 0;
            std::tie(e.ColorTexto, e.ColorFondo) = ColoresDispo(rs.Value("CXPDISPO"), etapaC);
            break;
        }
        }
        // Key E1 with three pending reviews gives " E1  (3)", with two blanks before the
        // parenthesis.
        e.Caption = " " + clave + " ";
        if (pendientes > 0) e.Caption += " (" + QString::number(pendientes) + ")";
        r.push_back(std::move(e));
    }
    rs.Close();
    return r;
}

// Reads the first key only, from position 4. The widths 4, 8, 16 and 8 are written out here while
// the tags are padded by LargosClave, so both have to agree.
std::optional<ClaveMapa> ClaveDeEtiqueta(const QString& nombreNivel, const QString& tag) {
    if (nombreNivel == "ESTA") return ClaveMapa{NivelLista::Estacion, tag.mid(4, 4).trimmed()};
    if (nombreNivel == "MAQI") return ClaveMapa{NivelLista::Maquina, tag.mid(4, 8).trimmed()};
    if (nombreNivel == "PART") return ClaveMapa{NivelLista::Producto, tag.mid(4, 16).trimmed()};
    if (nombreNivel == "FORM") return ClaveMapa{NivelLista::Formato, tag.mid(4, 8).trimmed()};
    return std::nullopt;
}

void ActualizarXY(KstrContexto& ctx, const QString& tag, double x, double y) {
    const LargosClaveRec& L = ctx.LargosClave;
    const QString nivel = tag.left(3);
    QString sql, prefijo;
    QStringList k;
    if (nivel == "EXU") {
        k = PartesTag(tag, {L.Estacion, L.Usuario});
        sql = "Select * from EXU where EXUESTAC=? and EXUUSUAR=?";
        prefijo = "EXU";
    } else if (nivel == "MXE") {
        k = PartesTag(tag, {L.Maquina, L.Estacion});
        sql = "Select * from MXE where MXEMAQUI=? and MXEESTAC=?";
        prefijo = "MXE";
    } else if (nivel == "PXM") {
        k = PartesTag(tag, {L.Producto, L.Maquina});
        sql = "Select * from PXM where PXMPRODU=? and PXMMAQUI=?";
        prefijo = "PXM";
    } else if (nivel == "CXP") {
        k = PartesTag(tag, {L.Formato, L.Caracteristica, L.Producto, L.Maquina});
        // The CXP row is found without the format, so that key is dropped to match the three
        // placeholders. Labels of one characteristic under several formats therefore share one
        // stored place.
        k.removeFirst();
        sql = "Select * from CXP where CXPCARAC=? and CXPPRODU=? and CXPMAQUI=?";
        prefijo = "CXP";
    } else {
        ctx.ui->Mensaje("KSTRMain. ActualizarXY. Tag no procesado: " + tag, mb::OK);
        return;
    }
    QVariantList p;
    for (const QString& c : k) p << c;
    // Single precision, as the catalog keeps positions.
    EscribeFila(ctx, sql, p,
                {{prefijo + "COORX", double(float(x))}, {prefijo + "COORY", double(float(y))}});
}

// Writes to the row of the item above the level, which owns the picture. The map names held in ctx
// are not changed here, so InfoNivelMapa keeps giving the old name until they are.
void ActualizarMapa(KstrContexto& ctx, const QString& codigo, const QString& nombre) {
    if (codigo == "MXE")
        EscribeFila(ctx, "Select * from EST where ESTCLAVE=?", {ctx.Estacion}, {{"ESTMAPA", nombre}});
    else if (codigo == "PXM")
        EscribeFila(ctx, "Select * from MAQ where MAQCLAVE=?", {ctx.Maquina}, {{"MAQMAPA", nombre}});
    else if (codigo == "CXP")
        EscribeFila(ctx, "Select * from PRO where PROCLAVE=?", {ctx.Producto}, {{"PROMAPA", nombre}});
    else
        ctx.ui->Mensaje(QString::fromUtf8("ActualizarMapa ¿") + codigo + "?", mb::OK);
}

QRectF RectMapa(double anchoInterior, double altoInterior, QSizeF imagen) {
    // An inner area of 10150 by 8060 leaves 10000 by 5000 free. A 1000 by 1000 picture is then
    // scaled by 5, the smaller of 10 and 5, and lands at x 2500, y 1080.
    const double libreAncho = anchoInterior - 150, libreAlto = altoInterior - 3060;
    // Without this test an empty picture would divide by zero and a small window would give a
    // negative scale.
    if (imagen.width() <= 0 || imagen.height() <= 0 || libreAncho <= 0 || libreAlto <= 0) return {};
    const double escala = std::min(libreAncho / imagen.width(), libreAlto / imagen.height());
    const double w = imagen.width() * escala, h = imagen.height() * escala;
    return {(libreAncho - w) / 2, 1080 + (libreAlto - h) / 2, w, h};
}

double TamanoLetraMapa(QSizeF imagenTwips) {
    return std::min(imagenTwips.width(), imagenTwips.height()) / 900.0;
}

QString NombreArchivoSoltado(const QString& ruta) {
    QString r = ruta;
    r.replace('\\', '/');
    return r.mid(r.lastIndexOf('/') + 1);
}

// ActualizarMapa stores no name for the two top levels, so a picture dropped there takes the fixed
// name whatever its own was.
QString DestinoImagenSoltada(const QString& codigo, const QString& nombre) {
    if (codigo == "USU") return QStringLiteral("Recepcion.jpg");
    if (codigo == "EXU") return QStringLiteral("Planta.jpg");
    return nombre;
}

}  // namespace kstr
