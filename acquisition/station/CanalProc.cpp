#include "acquisition/station/CanalProc.h"

#include "acquisition/processing/TavConfigProc.h"
#include "acquisition/station/VatProc.h"
#include "core/base/Rutinas.h"
#include "core/db/Esquema.h"
#include "platform/ErrorVB.h"
#include "platform/ado/FiltroAcotado.h"

#include <algorithm>
#include <cmath>

namespace kstr {

namespace {

ErrorVB ComoErrorVB(const std::exception& e) {
    if (const auto* vb = dynamic_cast<const ErrorVB*>(&e)) return *vb;
    return ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), "TAV2012");
}

// The declared width of a column of the schema; 0 when it is not a text of the model.
int AnchoModelo(const QString& tabla, const QString& columna) {
    if (const TablaModelo* t = TablaDelModelo(tabla))
        for (const auto& c : t->columnas)
            if (c.nombre.compare(columna, Qt::CaseInsensitive) == 0) return c.ancho;
    return 0;
}

// The width of a column as the open record set declares it, else as the schema does.
int AnchoDefinido(ado::Recordset& rs, const QString& tabla, const QString& columna) {
    const int n = rs.IndiceCampo(columna) >= 0 ? rs.Fields(columna).DefinedSize() : 0;
    return n > 0 ? n : AnchoModelo(tabla, columna);
}

bool Vacio(const ado::Recordset& rs) { return rs.Bof() && rs.Eof(); }

// The nearest whole number of a field's reading (0 when it holds no number).
int Entero(const QString& texto) {
    const double r = std::nearbyint(Val(texto));
    return std::isfinite(r) && std::abs(r) < 32768 ? int(r) : (r < 0 ? -32768 : 32767);
}

QString Num(const QVariant& v) { return QString::number(qlonglong(std::nearbyint(NullCero(v)))); }

const char* const kColumnasSecue[clave::Cuantas] = {"Opera", "Estac", "Maqui", "Produ", "Forma", "Carac"};

// The key lists: section, key column, description column (the current language's number is
// appended where it ends in DESC), the key field it fills; for the lists of a link, the link
// and master tables, the link's column matched by the field above, its heading (table 43),
// the key column's width and caption, the description's caption (table 0), and whether the
// key "***" (any) is left out.
struct ListaClave {
    const char *seccion, *columna, *descripcion;
    int campo;
    const char *enlace = nullptr, *maestra = nullptr, *claveMaestra = nullptr, *filtro = nullptr;
    int itemTitulo = 0, anchoClave = 0;
    bool tituloClave = true;
    int itemDescripcion = 0;
    bool sinTodos = false;
};
const ListaClave kListas[] = {
    {"USU", "USUCLAVE", "USUDESCR", clave::Opera},
    {"EXU", "EXUESTAC", "ESTDESC", clave::Estac, "EXU", "EST", "ESTCLAVE", "EXUUSUAR", 21, 720, false, 17},
    {"MXE", "MXEMAQUI", "MAQDESC", clave::Maqui, "MXE", "MAQ", "MAQCLAVE", "MXEESTAC", 22, 1080, true, 18, true},
    {"PXM", "PXMPRODU", "PRODESC", clave::Produ, "PXM", "PRO", "PROCLAVE", "PXMMAQUI", 23, 1920, true, 19, true},
    {"FXP", "FXPFORMA", "FRMDESC", clave::Forma, "FXP", "FRM", "FRMCLAVE", "FXPPRODU", 24, 1080, true, 20},
    {"CXF", "CXFCARAC", "CARDESC", clave::Carac},
};

QString Descripcion(const ListaClave& l, int idioma) {
    const QString d = QString::fromLatin1(l.descripcion);
    return d.endsWith("DESC") ? d + QString::number(std::clamp(idioma, 1, 7)) : d;
}

// Columns of the connection list: field, width, caption item of table 61, the width the
// caption names and the column's editing limit (0: a check box; the key takes the station's
// key width).
struct ColumnaIns {
    const char* campo;
    int ancho, item, limite;
};
const ColumnaIns kColumnasIns[] = {
    {"INSCLAVE", 1200, 1, -1},  {"INSDESCR", 4000, 2, 40},  {"INSTIPOC", 900, 3, 6},    {"INSBAUDI", 900, 4, 6},
    {"INSPARID", 690, 5, 1},    {"INSBDATO", 690, 6, 1},    {"INSBPARO", 690, 7, 1},    {"INSHNDSH", 750, 8, 1},
    {"INSDTRA", 690, 9, 0},     {"INSRTSA", 690, 10, 0},    {"INSCINIC", 1800, 11, 30}, {"INSCDATO", 1800, 12, 30},
    {"INSBUFFE", 900, 13, 5},   {"INSRCVTH", 690, 14, 5},   {"INSRMTIP", 1500, 15, 15}, {"INSTCPPR", 810, 16, 6},
    {"INSINICI", 690, 17, 5},   {"INSTERMI", 690, 18, 3},   {"INSTABLA", 6000, 19, 1000},
};

const std::vector<ReglasPlanta>& Plantas() {
    static const std::vector<ReglasPlanta> r = [] {
        const std::vector<ReglasPlanta::Exigida> secue1 = {
            {1, clave::Carac, "PESO", "La característica de la secuencia 1 debe ser PESO"},
            {1, -1, "LOTE", "La primera característica adicional de la secuencia 1 debe ser LOTE"},
            {1, -2, "FECHAET", "La segunda característica adicional de la secuencia 1 debe ser FECHAET"},
            {2, clave::Carac, "CAJA", "La característica de la secuencia 2 debe ser CAJA"},
        };
        ReglasPlanta tarsel{"Corvena Tarsel",
                            {{1, "U6"}, {2, "U1"}, {3, "U4"}, {4, "CL"}, {7, "U3"}, {8, "U7"}, {13, "U5"}, {14, "U2"},
                             {15, "ST"}},
                            6,
                            "Solo se aceptan los canales 1, 2, 3, 4, 7, 8, 13, 14 y 15",
                            secue1};
        ReglasPlanta quimbalto{"Corvena Quimbalto",
                               {{10, "VL"}, {11, "CA"}, {12, "RA"}, {13, "LR"}, {14, "MA"}},
                               6,
                               "Solo se aceptan los canales 10 al 14",
                               secue1};
        quimbalto.exigidas.push_back(
            {2, -1, "LORIGEN", "La primera característica adicional de la secuencia 2 debe ser LORIGEN"});
        return std::vector<ReglasPlanta>{tarsel, quimbalto};
    }();
    return r;
}

QString& CampoExigido(PaginaCanal& p, int campo) {
    if (campo == -1) return p.EAdic[0];
    if (campo == -2) return p.EAdic[1];
    return p.Clave[size_t(campo)];
}

}  // namespace

LimitesCanal LimitesDelEsquema() {
    LimitesCanal l;
    l.Puerto = AnchoModelo("COMPUERTOS", "Descr");
    l.Descr = AnchoModelo("COMCANALES", "Descr");
    for (int k = 0; k < clave::Cuantas; ++k) l.Clave[size_t(k)] = AnchoModelo("COMCONFI", kColumnasSecue[k]);
    for (int k = 0; k < 3; ++k) {
        l.EAdic[size_t(k)] = AnchoModelo("COMCONFI", "EAdic" + QString::number(k + 1));
        l.EAVal[size_t(k)] = AnchoModelo("COMCONFI", "EAVal" + QString::number(k + 1));
    }
    return l;
}

const ReglasPlanta* ReglasDe(const QString& perfil) {
    for (const auto& r : Plantas())
        if (r.perfil == perfil) return &r;
    return nullptr;
}

// ------------------------------------------------------------------ tree and page

std::vector<CanalProc::NodoCanal> CanalProc::ActArbol() {
    std::vector<NodoCanal> r;
    ado::Recordset& rs = ctx_.RsConfi;
    if (!rs.IsOpen()) return r;
    try {
        // The record set stands in the order of port, channel and sequence.
        ado::FiltroAcotado f(rs, "Puert = " + QString::number(p_));
        if (Vacio(rs)) return r;
        QString anterior;
        const int canal = rs.Fields("Canal").Index(), secue = rs.Fields("Secue").Index();
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const QString c = Num(rs.Value(canal));
            if (r.empty() || c != anterior) r.push_back({"Canal " + c, {}});
            anterior = c;
            r.back().secuencias << "Secue " + c + " - " + Num(rs.Value(secue));
        }
    } catch (const std::exception& e) {
        const ErrorVB x = ComoErrorVB(e);
        ctx_.ui->Mensaje("Canal. ActArbol.\n\n" + QString::number(x.Numero()) + ".- " + x.Descripcion(),
                         mb::Exclamation);
    }
    return r;
}

std::optional<std::pair<QString, QString>> CanalProc::Nodo(const QString& texto) {
    const qsizetype guion = texto.indexOf('-');
    if (guion < 0) return std::nullopt;
    // Two characters from three before the dash, and the last two: one or two digits each.
    const QString c = texto.mid(std::max<qsizetype>(0, guion - 3), 2);
    return std::make_pair(QString::number(Val(c)), QString::number(Val(texto.right(2))));
}

std::optional<std::pair<int, int>> CanalProc::CanalSecue(const QString& canal, const QString& secue) {
    if (!(Val(canal) > 0) || !(Val(secue) > 0)) return std::nullopt;
    return std::make_pair(Entero(canal), Entero(secue));
}

bool CanalProc::ActPant(int c, int s, PaginaCanal& pagina) {
    PaginaCanal n = pagina;
    const QString puert = "Puert = " + QString::number(p_);
    try {
        ado::Recordset& pu = ctx_.RsPuertos;
        const bool hay = !Vacio(pu) && (pu.MoveFirst(), pu.Find(puert));
        n.Puerto = hay ? NullVacio(pu.Value("Descr")) : QString();
        n.Conex = hay ? NullVacio(pu.Value("Conex")) : QString();
        {
            ado::Recordset& ca = ctx_.RsCanales;
            ado::FiltroAcotado f(ca, puert + " and Canal = " + QString::number(c));
            n.Descr = Vacio(ca) ? QString() : NullVacio(ca.Value("Descr"));
        }
        n.Label2 = "/ " + QString::number(ctx_.Tablas.Canal(p_, c).NumSecues);
        {
            ado::Recordset& cf = ctx_.RsConfi;
            ado::FiltroAcotado f(cf, puert + " and Canal = " + QString::number(c) + " and Secue = " +
                                         QString::number(s));
            const bool fila = !Vacio(cf);
            for (int k = 0; k < clave::Cuantas; ++k)
                n.Clave[size_t(k)] = fila ? NullVacio(cf.Value(kColumnasSecue[k])) : QString();
            for (int k = 0; k < 3; ++k) {
                n.EAdic[size_t(k)] = fila ? NullVacio(cf.Value("EAdic" + QString::number(k + 1))) : QString();
                n.EAVal[size_t(k)] = fila ? NullVacio(cf.Value("EAVal" + QString::number(k + 1))) : QString();
            }
        }
    } catch (const std::exception& e) {
        const ErrorVB x = ComoErrorVB(e);
        QString m = "Canal. ActPant.\n\n" + QString::number(x.Numero()) + ".- " + x.Descripcion();
        if (x.Numero() != ado::err::ElementoNoEncontrado || !ctx_.CnConf) {
            ctx_.ui->Mensaje(m, mb::Exclamation);
            return false;
        }
        ctx_.ui->Mensaje(m + "\nFields COMConfi EAdic3 and EAVal3 will be created next.", mb::Exclamation);
        // Only the columns missing are added; no reading is taken while the set-up's record
        // set is closed, and the record sets reopen at once.
        try {
            ctx_.RsConfi.Close();
            ActualizaTavConf(*ctx_.CnConf);
        } catch (const std::exception& e2) {
            const ErrorVB y = ComoErrorVB(e2);
            ctx_.ui->Mensaje("Canal. ActPant.\n\n" + QString::number(y.Numero()) + ".- " + y.Descripcion(),
                             mb::Exclamation);
        }
        vat_.IniArch();
        return false;
    }
    pagina = n;
    operaAnterior_ = pagina.Clave[clave::Opera];
    return true;
}

// ------------------------------------------------------------------ pick lists

ListaCanal CanalProc::Lista(const QString& seccion, const PaginaCanal& pagina) const {
    ListaCanal l;
    l.seccion = seccion;
    const int idioma = ctx_.Lang.Idioma;
    const auto recortado = [&](int k) { return pagina.Clave[size_t(k)].trimmed(); };
    const auto encabezado = [&](int item, int k, const char* fin) {
        return T(item, 43, QString()) + " " + recortado(k) + fin;
    };
    if (seccion == "CNX") {
        l.titulo = T(1, 43, "Conexión") + ": ";
        l.sql = "Select * from INS order by INSCLAVE";
        const int ancho = AnchoModelo("INS", "INSCLAVE");
        for (const ColumnaIns& c : kColumnasIns) {
            const int lim = c.limite < 0 ? ctx_.AnchoClave[6] : c.limite;
            QString t = T(c.item, 61, c.campo);
            if (lim > 0) t += " (" + QString::number(lim) + ")";
            l.columnas.push_back({c.campo, c.ancho, t, lim, lim == 0});
        }
        l.clave = "INSCLAVE";
        l.buscado = pagina.Conex.left(ancho).trimmed();
        return l;
    }
    if (seccion == "USU") {
        l.titulo = T(20, 43, QString()) + ":";
        l.sql = "Select USUCLAVE,USUDESCR from USU order by USUCLAVE";
        l.columnas = {{"USUCLAVE", 1080, T(8, 44, "Clave")}, {"USUDESCR", 4500, T(9, 44, "Nombre")}};
        l.clave = "USUCLAVE";
        l.buscado = recortado(clave::Opera);
        return l;
    }
    for (const ListaClave& e : kListas) {
        if (!e.enlace || seccion != QLatin1String(e.seccion)) continue;
        const QString clave = e.columna, descripcion = Descripcion(e, idioma);
        l.titulo = encabezado(e.itemTitulo, e.campo - 1, ": ");
        l.sql = "Select " + clave + ", " + descripcion + " from " + e.enlace + " inner join " + e.maestra + " on " +
                e.enlace + "." + clave + " = " + e.maestra + "." + e.claveMaestra + " where RTrim(" + e.filtro +
                ") like ?" + (e.sinTodos ? " and " + clave + " <> '***'" : QString()) + " order by " + clave;
        l.parametros = {recortado(e.campo - 1)};
        l.columnas = {{clave, e.anchoClave, e.tituloClave ? T(8, 44, "Clave") : QString()},
                      {descripcion, 3600, T(e.itemDescripcion, 0, QString())}};
        l.clave = clave;
        l.buscado = recortado(e.campo);
        return l;
    }
    // "CXF" and the additional characteristics "ADI1".."ADI3".
    const int adicional = seccion.startsWith("ADI") ? seccion.mid(3).toInt() : 0;
    l.titulo = encabezado(25, clave::Forma, ":");
    const QString cardesc = "CARDESC" + QString::number(std::clamp(idioma, 1, 7));
    l.sql = "Select CXFCARAC, CXFPOSIC, " + cardesc +
            " from CXF inner join CAR on CXF.CXFCARAC = CAR.CARCLAVE where RTrim(CXFFORMA) like ? order by " +
            (adicional ? "CXFCARAC" : "CXFPOSIC, CXFCARAC");
    l.parametros = {recortado(clave::Forma)};
    l.columnas = {{"CXFCARAC", 1080, T(8, 44, "Clave")},
                  {"CXFPOSIC", 600, T(21, 44, "Posición")},
                  {cardesc, 3990, T(21, 0, "Característica")}};
    l.clave = "CXFCARAC";
    l.buscado = adicional >= 1 && adicional <= 3
                    ? pagina.EAdic[size_t(adicional - 1)].left(AnchoModelo("CXF", "CXFCARAC")).trimmed()
                    : recortado(clave::Carac);
    return l;
}

long CanalProc::PosicionClave(ado::Recordset& rs, const ListaCanal& l) {
    const int col = rs.IndiceCampo(l.clave);
    if (col < 0) return -1;
    for (long pos = 1;; ++pos) {
        const QVariant v = rs.ValorEn(pos, col);
        if (!v.isValid() && !rs.BookmarkEn(pos).isValid()) return -1;
        QString t = NullVacio(v);
        while (t.endsWith(' ')) t.chop(1);
        if (t.compare(l.buscado, Qt::CaseInsensitive) == 0) return pos;
    }
}

bool CanalProc::TomaFila(const QString& seccion, const LectorFila& valor, PaginaCanal& pagina, int idioma) {
    if (seccion == "CNX") {
        pagina.Conex = AjustaAncho(NullVacio(valor("INSCLAVE")), AnchoModelo("INS", "INSCLAVE")) + ": " +
                       NullVacio(valor("INSDESCR"));
        return true;
    }
    for (const ListaClave& l : kListas)
        if (seccion == QLatin1String(l.seccion)) {
            pagina.Clave[size_t(l.campo)] = NullVacio(valor(l.columna));
            pagina.Etiqueta[size_t(l.campo)] = NullVacio(valor(Descripcion(l, idioma)));
            return true;
        }
    return false;
}

bool CanalProc::TomaAdicional(const QString& seccion, const LectorFila& valor, PaginaCanal& pagina) {
    if (!seccion.startsWith("ADI")) return false;
    const int k = seccion.mid(3).toInt();
    if (k < 1 || k > 3) return false;
    pagina.EAdic[size_t(k - 1)] = AjustaAncho(NullVacio(valor("CXFCARAC")), AnchoModelo("CXF", "CXFCARAC"));
    return true;
}

// ------------------------------------------------------------------ delete and save

bool CanalProc::Elimina(const PaginaCanal& pagina) {
    const int c = Entero(pagina.Canal), s = Entero(pagina.Secue);
    const QString pregunta = T(18, 43, "¿Eliminar la secuencia") + " " + QString::number(s) + " " +
                             T(19, 43, "del canal") + " " + QString::number(c) + "?";
    if (ctx_.ui->Mensaje(pregunta, mb::YesNo | mb::Question | mb::DefaultButton2) != Respuesta::Yes) return false;
    try {
        ado::Recordset& cf = ctx_.RsConfi;
        ado::FiltroAcotado f(cf, "Puert = " + QString::number(p_) + " and Canal = " + QString::number(c) +
                                     " and Secue = " + QString::number(s));
        if (Vacio(cf)) return false;
        cf.Delete();
        return true;
    } catch (const std::exception& e) {
        const ErrorVB x = ComoErrorVB(e);
        ctx_.ui->Mensaje("Canal. bEliminar.\n\n" + QString::number(x.Numero()) + ".- " + x.Descripcion(),
                         mb::Exclamation);
        return false;
    }
}

bool CanalProc::Reglas(const ReglasPlanta& r, int c, int s, PaginaCanal& pagina) {
    const auto aviso = [&](const QString& t) { ctx_.ui->Mensaje(t, mb::OK | mb::Exclamation, r.perfil); };
    if (s != 1 && s != 2) {
        aviso("Solo se aceptan las secuencias 1 ó 2");
        return false;
    }
    const auto canal = std::find_if(r.estaciones.begin(), r.estaciones.end(), [c](const auto& e) { return e.first == c; });
    if (canal != r.estaciones.end()) {
        if (pagina.Clave[clave::Estac].trimmed() != canal->second) {
            aviso("La estación esperada en este canal es la " + canal->second);
            pagina.Clave[clave::Estac] = canal->second;
            return false;
        }
    } else {
        // A channel the plant does not use is not stored.
        aviso(c == r.reservado ? "El canal " + QString::number(c) + " está reservado para la Base de Radio"
                               : r.avisoCanales);
        return false;
    }
    for (const auto& x : r.exigidas) {
        if (x.secue != s) continue;
        QString& campo = CampoExigido(pagina, x.campo);
        if (campo.trimmed() == x.clave) continue;
        aviso(x.aviso);
        campo = x.clave;
        return false;
    }
    return true;
}

Grabacion CanalProc::Graba(PaginaCanal& pagina) {
    const int c = Entero(pagina.Canal), s = Entero(pagina.Secue);
    if (const ReglasPlanta* r = ReglasDe(ctx_.Inst.PerfilCliente); r && !Reglas(*r, c, s, pagina))
        return Grabacion::Detenida;
    // The station's tables hold channels 1 to 99 and sequences 0 to 50.
    if (c < 1 || c > MAXCANAL) {
        ctx_.ui->Mensaje(T(120, 43, "El canal debe estar entre 1 y 99."), mb::Exclamation);
        return Grabacion::Detenida;
    }
    if (s < 0 || s > MAXSECUE) {
        ctx_.ui->Mensaje(T(121, 43, "La secuencia debe estar entre 0 y 50."), mb::Exclamation);
        return Grabacion::Detenida;
    }
    // The question comes before the writes, so that what is stored is stored at once.
    const QString opera = pagina.Clave[clave::Opera].trimmed();
    const bool aTodos =
        ctx_.Inst.PerfilCliente == "Brevia" && opera != operaAnterior_.trimmed() &&
        ctx_.ui->Mensaje("El Operador cambió. ¿Desea cambiarlo en el resto de conexiones y canales?",
                         mb::YesNo | mb::Question | mb::DefaultButton2) == Respuesta::Yes;

    const QString puert = "Puert = " + QString::number(p_);
    const QString canal = puert + " and Canal = " + QString::number(c);
    QString conex;
    try {
        if (!ctx_.CnConf)
            throw ErrorVB(ado::err::ObjetoCerrado,
                          T(122, 43, "La base de configuración de la adquisición no está abierta."), "TAV2012");
        ado::Connection& cn = *ctx_.CnConf;
        cn.BeginTrans();
        try {
            ado::Recordset& pu = ctx_.RsPuertos;
            conex = pagina.Conex.left(AnchoDefinido(pu, "COMPUERTOS", "Conex"));
            if (Vacio(pu) || (pu.MoveFirst(), !pu.Find(puert))) pu.AddNew();
            pu.SetValue("Puert", p_);
            pu.SetValue("Descr", pagina.Puerto.trimmed());
            pu.SetValue("Conex", conex);
            pu.Update();
            {
                ado::Recordset& ca = ctx_.RsCanales;
                ado::FiltroAcotado f(ca, canal);
                if (Vacio(ca)) ca.AddNew();
                ca.SetValue("Puert", p_);
                ca.SetValue("Canal", c);
                ca.SetValue("Descr", pagina.Descr);
                ca.Update();
            }
            ado::Recordset& cf = ctx_.RsConfi;
            {
                ado::FiltroAcotado f(cf, canal + " and Secue = " + QString::number(s));
                if (Vacio(cf)) cf.AddNew();
                cf.SetValue("Puert", p_);
                cf.SetValue("Canal", c);
                cf.SetValue("Secue", s);
                for (int k = 0; k < clave::Cuantas; ++k)
                    cf.SetValue(kColumnasSecue[k], pagina.Clave[size_t(k)].trimmed());
                for (int k = 0; k < 3; ++k) {
                    cf.SetValue("EAdic" + QString::number(k + 1), pagina.EAdic[size_t(k)].trimmed());
                    cf.SetValue("EAVal" + QString::number(k + 1), pagina.EAVal[size_t(k)]);
                }
                cf.Update();
            }
            if (aTodos) {
                ado::FiltroAcotado f(cf, QString());
                if (!Vacio(cf))
                    for (cf.MoveFirst(); !cf.Eof(); cf.MoveNext()) {
                        cf.SetValue("Opera", opera);
                        cf.Update();
                    }
            }
            cn.CommitTrans();
        } catch (...) {
            cn.RollbackTrans();
            throw;
        }
    } catch (const std::exception& e) {
        const ErrorVB x = ComoErrorVB(e);
        ctx_.ui->Mensaje("Canal. CmdAceptar.\n\n" + x.Fuente() + "\n" + QString::number(x.Numero()) + ".- " +
                             x.Descripcion(),
                         mb::Exclamation);
        // Nothing was stored: the record sets forget what they were shown.
        vat_.IniArch();
        return Grabacion::Fallida;
    }
    RegPuerto& reg = ctx_.Tablas.Puerto[size_t(p_)];
    reg.Descr = pagina.Puerto.trimmed();
    reg.Conex = conex.trimmed();
    reg.TipoC.clear();
    vat_.IniArch();
    return Grabacion::Grabada;
}

}  // namespace kstr
