#include "mainwin/Cascada.h"

#include "core/db/Conexion.h"
#include "mainwin/LecturaCatalogo.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"

namespace kstr {

namespace {
constexpr long kObjetoSinInterfaz = 430;
constexpr long kConexionCerrada = 3709;
const QString kBlanco = QStringLiteral("Blank.jpg");

QString Lugar(NivelLista n, const char* evento) { return "KSTRMain. " + NombreLista(n) + "_" + evento + "."; }

void MensajeEntrada(KstrContexto& ctx, NivelLista n, const ErrorVB& e, const ConsultaLista& q) {
    const QString lugar = Lugar(n, "GotFocus");
    const QString cadena = MascaraClave(ctx.Cnx.StrCnxConf);
    QString m;
    switch (n) {
    case NivelLista::Usuario:
        if (e.Numero() == kObjetoSinInterfaz) m = TextoError(lugar, e, ctx.Lang.T(86, 0));
        else if (e.Numero() == kConexionCerrada)
            m = TextoError(lugar, e,
                           cadena + "\n\n" + ctx.Lang.T(7, 5) + " " + ctx.Dir.DirParam + "KTDIREC.ZUL.");
        else if (e.Numero() == ado::err::FaltaParametro) m = TextoError(lugar, e, cadena + "\n\n" + ctx.Lang.T(15, 4));
        else m = TextoError(lugar, e);
        break;
    case NivelLista::Maquina:
        m = TextoError(lugar, e);
        if (e.Numero() != ado::err::FalloNoEspecificado) m += "\n" + q.Texto();
        break;
    case NivelLista::Formato:
        if (e.Numero() == ado::err::ObjetoCerrado || e.Numero() == ado::err::FalloNoEspecificado) return;
        m = TextoError(lugar, e);
        if (e.Numero() == kConexionCerrada) m += "\n\n" + cadena + "\n";
        break;
    default: m = TextoError(lugar, e); break;
    }
    ctx.ui->Mensaje(m, mb::Critical);
}

QString Desc(const ado::Recordset& rs, const QString& prefijo, int i) {
    return TextoCampo(rs.Value(prefijo + QString::number(i)), false);
}

QString Mapa(const ado::Recordset& rs, const char* columna) {
    const QString m = TextoCampo(rs.Value(QLatin1String(columna)));
    return m.isEmpty() ? kBlanco : m;
}

// Opens the master or link row of `sql`; false (message shown) when there is none.
bool LeeFila(KstrContexto& ctx, ado::Recordset& rs, const QString& sql, const QVariantList& p, bool esEnlace) {
    rs.Open(sql, ctx.CnxConf, p);
    if (!rs.Eof()) return true;
    const QString q = TextoConsulta(sql, p);
    ctx.ui->Mensaje(esEnlace ? q + " not found" : "EOF in " + q, mb::OK);
    return false;
}
}  // namespace

QString DigitoIdioma(const TablaIdioma& lang) {
    const QString d = lang.DigitoIdioma.trimmed();
    return d.size() == 1 && d[0] >= QLatin1Char('1') && d[0] <= QLatin1Char('7') ? d : QStringLiteral("1");
}

QString NombreLista(NivelLista n) {
    switch (n) {
    case NivelLista::Usuario: return QStringLiteral("ComboOper");
    case NivelLista::Estacion: return QStringLiteral("ComboEsta");
    case NivelLista::Maquina: return QStringLiteral("ComboMaqi");
    case NivelLista::Producto: return QStringLiteral("ComboPart");
    case NivelLista::Formato: return QStringLiteral("ComboForm");
    }
    return {};
}

QString ConsultaLista::Texto() const { return TextoConsulta(Sql, Parametros); }

ConsultaLista ConsultaDeLista(NivelLista n, const KstrContexto& ctx, const QString& ordenProducto) {
    const QString d = DigitoIdioma(ctx.Lang);
    switch (n) {
    case NivelLista::Usuario:
        return {"Select USUCLAVE, USUDESCR from USU where (USUSSTAT < '2' or USUSSTAT is null) order by USUCLAVE", {}};
    case NivelLista::Estacion:
        return {"Select ESTCLAVE,ESTDESC" + d + " from EXU,EST where EXUUSUAR=? and EXUESTAC=ESTCLAVE order by EXUESTAC",
                {ctx.Usuario.trimmed()}};
    case NivelLista::Maquina:
        return {"Select MAQCLAVE,MAQDESC" + d +
                    " from MXE,MAQ where MXEESTAC=? and MXEMAQUI=MAQCLAVE and MAQCLAVE <> '***' order by MAQCLAVE",
                {ctx.Estacion.trimmed()}};
    case NivelLista::Producto: {
        const QString orden = ordenProducto.trimmed().compare("PRODESC" + d, Qt::CaseInsensitive) == 0
                                  ? "PRODESC" + d
                                  : QStringLiteral("PROCLAVE");
        return {"Select ProClave,ProDesc" + d +
                    " from PXM,PRO where PXMMAQUI=? and PXMPRODU=PROCLAVE and PROCLAVE <> '***' order by " + orden,
                {ctx.Maquina.trimmed()}};
    }
    case NivelLista::Formato:
        return {"Select FXPFORMA,FRMDESC" + d + " from FXP,FRM where FXPPRODU = ? and FXPFORMA = FRMCLAVE order by FXPFORMA",
                {ctx.Producto.trimmed()}};
    }
    return {};
}

QString OrdenDeCabecera(int columna, const TablaIdioma& lang) {
    if (columna == 0) return QStringLiteral("PROCLAVE");
    if (columna == 1) return "PRODESC" + DigitoIdioma(lang);
    return {};
}

QString ClaveDeNivel(const KstrContexto& ctx, NivelLista n) {
    switch (n) {
    case NivelLista::Usuario: return ctx.Usuario;
    case NivelLista::Estacion: return ctx.Estacion;
    case NivelLista::Maquina: return ctx.Maquina;
    case NivelLista::Producto: return ctx.Producto;
    case NivelLista::Formato: return ctx.Formato;
    }
    return {};
}

void PonClaveDeNivel(KstrContexto& ctx, NivelLista n, const QString& clave) {
    switch (n) {
    case NivelLista::Usuario: ctx.Usuario = clave; break;
    case NivelLista::Estacion: ctx.Estacion = clave; break;
    case NivelLista::Maquina: ctx.Maquina = clave; break;
    case NivelLista::Producto: ctx.Producto = clave; break;
    case NivelLista::Formato: ctx.Formato = clave; break;
    }
}

void ConteoLista::Entra(NivelLista n) {
    ConteoEleccion = (FocoGuiado || n == NivelLista::Usuario) ? 1 : 0;
    FocoGuiado = false;
}

FilasLista::FilasLista() = default;
FilasLista::~FilasLista() { Suelta(); }

void FilasLista::Llena(ado::Connection& cnx, const ConsultaLista& q) {
    Suelta();
    ultima_ = q;
    auto rs = std::make_unique<ado::Recordset>();
    rs->Open(q.Sql, cnx, q.Parametros);
    rs_ = std::move(rs);
    fuente_.PonRecordset(rs_.get());
    // A list is positioned by key over all its rows: every row is read now.
    while (fuente_.HayMasFilas()) fuente_.TraeMasFilas();
}

void FilasLista::Suelta() {
    fuente_.PonRecordset(nullptr);
    if (rs_) rs_->Close();
    rs_.reset();
}

int FilasLista::Filas() { return rs_ && rs_->IsOpen() ? int(rs_->RecordCount()) : 0; }

EntradaLista LlenaLista(KstrContexto& ctx, NivelLista n, FilasLista& filas, const QString& ordenProducto) {
    EntradaLista e;
    const ConsultaLista q = ConsultaDeLista(n, ctx, ordenProducto);
    try {
        if (!ctx.CnxConf.IsOpen())
            throw ErrorVB(kConexionCerrada,
                          "The connection cannot be used to perform this operation. It is either closed or invalid in "
                          "this context.",
                          ado::kFuenteAdo);
        filas.Llena(ctx.CnxConf, q);
        e.Filas = filas.Filas();
    } catch (const ErrorVB& x) {
        filas.Suelta();
        MensajeEntrada(ctx, n, x, q);
        return e;
    } catch (const std::exception& x) {
        filas.Suelta();
        ctx.ui->Mensaje(TextoError(Lugar(n, "GotFocus"), x), mb::Critical);
        return e;
    }
    e.Hecha = true;
    const TablaIdioma& l = ctx.Lang;
    if (e.Filas == 0) {
        switch (n) {
        case NivelLista::Usuario: e.Aviso = l.T(35, 0) + "\n\n" + l.T(36, 0); break;
        case NivelLista::Estacion: e.Aviso = l.T(37, 0) + " " + ctx.Usuario + "\n" + l.T(36, 0); break;
        case NivelLista::Maquina: e.Aviso = l.T(38, 0) + " " + ctx.Estacion + "\n" + l.T(36, 0); break;
        case NivelLista::Producto: e.Aviso = l.T(39, 0) + " " + ctx.Maquina + "\n" + l.T(36, 0); break;
        case NivelLista::Formato: e.Aviso = l.T(43, 0) + " " + ctx.Producto + "\n" + l.T(36, 0); break;
        }
        e.VuelveArriba = n == NivelLista::Maquina || n == NivelLista::Producto || n == NivelLista::Formato;
    }
    if (e.Filas == 1) e.CierraYa = n == NivelLista::Usuario || (!ctx.Poder.EditaMapa && !ctx.Poder.Firma);
    return e;
}

int16_t BitRevisionDe(const QString& usuario, const QString (&supervisores)[4]) {
    const QString u = usuario.trimmed();
    if (u.isEmpty()) return 0;
    for (int i = 0; i < 4; ++i)
        if (supervisores[i].trimmed() == u) return int16_t(16 << i);
    return 0;
}

bool EligeNivel(KstrContexto& ctx, NivelLista n) {
    try {
        ado::Recordset rs;
        switch (n) {
        case NivelLista::Estacion:
            if (!LeeFila(ctx, rs, "Select * from EST where ESTCLAVE=?", {ctx.Estacion.trimmed()}, false)) return false;
            for (int i = 1; i <= 7; ++i) ctx.DescEstacion[size_t(i)] = Desc(rs, "ESTDESC", i);
            ctx.MapaEstacion = Mapa(rs, "ESTMAPA");
            ctx.Maquina = TextoCampo(rs.Value("ESTMAQUI"));
            return true;
        case NivelLista::Maquina:
            if (!LeeFila(ctx, rs, "Select * from MAQ where MAQCLAVE=?", {ctx.Maquina.trimmed()}, false)) return false;
            for (int i = 1; i <= 7; ++i) ctx.DescMaquina[size_t(i)] = Desc(rs, "MAQDESC", i);
            ctx.Producto = TextoCampo(rs.Value("MAQPRODU"));
            ctx.Formato = TextoCampo(rs.Value("MAQFORMA"));
            ctx.MapaMaquina = Mapa(rs, "MAQMAPA");
            return true;
        case NivelLista::Producto: {
            if (!LeeFila(ctx, rs, "Select * from PRO where PROCLAVE=?", {ctx.Producto.trimmed()}, false)) return false;
            for (int i = 1; i <= 7; ++i) ctx.DescProducto[size_t(i)] = Desc(rs, "PRODESC", i);
            ctx.MapaProducto = Mapa(rs, "PROMAPA");
            rs.Close();
            if (!LeeFila(ctx, rs, "Select * from PXM where PXMMAQUI=? and PXMPRODU=?",
                         {ctx.Maquina.trimmed(), ctx.Producto.trimmed()}, true))
                return false;
            const QString sup[4] = {TextoCampo(rs.Value("PXMSUPV1")), TextoCampo(rs.Value("PXMSUPV2")),
                                    TextoCampo(rs.Value("PXMSUPV3")), TextoCampo(rs.Value("PXMSUPV4"))};
            ctx.BitRevision = BitRevisionDe(ctx.Usuario, sup);
            return true;
        }
        default: return false;
        }
    } catch (const ErrorVB& e) {
        ctx.ui->Mensaje(TextoError(Lugar(n, "Close"), e,
                                   e.Numero() == ado::err::ElementoNoEncontrado ? NotaCatalogoAntiguo(ctx.Cnx, ctx.Lang)
                                                                                : QString()),
                        mb::Critical);
    } catch (const std::exception& e) {
        ctx.ui->Mensaje(TextoError(Lugar(n, "Close"), e), mb::Critical);
    }
    return false;
}

}  // namespace kstr
