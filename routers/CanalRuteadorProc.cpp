/*
 * Holds the logic of the channel editor: reading the row, building the catalog lists, turning a
 * picked row into field text and saving. A key field holds a padded key, ": " and a description,
 * and the methods recover the key by taking its leftmost characters. Each list after the first is
 * narrowed by the key one position above it, so the order of the clave constants drives the
 * queries. The entered values travel in FichaCanal and the object keeps no copy of them, so
 * callers pass the current fields each time.
 */
#include "routers/CanalRuteadorProc.h"

#include "core/base/Rutinas.h"
#include "core/db/Esquema.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <algorithm>

namespace kstr {

namespace {

// Column names in the channel table, in clave order; Textos also puts "txt" before them to get the
// names of the fields.
const char* const kColumnas[clave::Cuantas] = {"Opera", "Estac", "Maqui", "Produ", "Forma", "Carac"};
// The label item of each key field.
const int kItemClave[clave::Cuantas] = {22, 17, 18, 19, 20, 21};

// The five lists narrowed by the key above them: link table, master, the master's key, the
// link column compared, the heading item of table 43, the fixed heading, key column width,
// description caption item of table 0 and its fixed text.
struct Enlace {
    const char *seccion, *columna, *enlace, *maestra, *claveMaestra, *filtro, *descripcion;
    int itemTitulo;
    const char* tituloFijo;
    int anchoClave;
    bool tituloClave;
    int itemDescripcion;
    const char* descripcionFija;
};
// Indexed by k - 1, because the operator list has no key above it; the characteristic list has its
// own query in Lista. Reordering these rows would send a field to the wrong tables.
const Enlace kEnlaces[] = {
    {"EXU", "EXUESTAC", "EXU", "EST", "ESTCLAVE", "EXUUSUAR", "ESTDESC", 21, "Estaciones de ", 720, false, 17, "Estación"},
    {"MXE", "MXEMAQUI", "MXE", "MAQ", "MAQCLAVE", "MXEESTAC", "MAQDESC", 22, "Máquinas de ", 1080, true, 18, "Máquina"},
    {"PXM", "PXMPRODU", "PXM", "PRO", "PROCLAVE", "PXMMAQUI", "PRODESC", 23, "Productos de ", 1800, true, 19, "Producto"},
    {"FXP", "FXPFORMA", "FXP", "FRM", "FRMCLAVE", "FXPPRODU", "FRMDESC", 24, "Formatos de ", 1080, true, 20, "Formato"},
};

// Position of a section code in clave order, or -1 for an unknown code, which callers must check
// before using it as an index.
int Seccion(const QString& s) {
    static const char* const kSecciones[clave::Cuantas] = {"USU", "EXU", "MXE", "PXM", "FXP", "CXF"};
    for (int k = 0; k < clave::Cuantas; ++k)
        if (s == QLatin1String(kSecciones[k])) return k;
    return -1;
}

// Declared width of a column in the data model, compared without regard to case; 0 when the table
// or the column isn't there.
int AnchoModelo(const QString& tabla, const QString& columna) {
    if (const TablaModelo* t = TablaDelModelo(tabla))
        for (const auto& c : t->columnas)
            if (c.nombre.compare(columna, Qt::CaseInsensitive) == 0) return c.ancho;
    return 0;
}

// Gives any exception a number and a description for the message; one that isn't an ErrorVB gets
// -1.
ErrorVB Error(const std::exception& e) {
    if (const auto* x = dynamic_cast<const ErrorVB*>(&e)) return *x;
    return ErrorVB(-1, QString::fromUtf8(e.what()));
}

}  // namespace

// The variants are static because CanalRuteadorProc keeps a reference to the one it gets for its
// whole life. Any kind other than Excel and SQL gets the DDE variant.
const VarianteEditor& VarianteDe(TipoRuteador t) {
    static const VarianteEditor excel{TipoRuteador::Excel,
                                      "ExcelCanal",
                                      {{"Libro", "txtLibro", 15, "Libro Excel:", 100},
                                       {"Hoja", "txtHoja", 16, "Hoja Excel:", 40},
                                       {"Celda", "txtCelda", 26, "Celda Excel:", 20}},
                                      false,
                                      false,
                                      true,
                                      1800,
                                      {1080, 450, 3600},
                                      5};
    static const VarianteEditor sql{TipoRuteador::SQL,
                                    "SQLCanal",
                                    {{"SQLCS", "txtSQLCS", 15, "Conexión SQL:", 80}, {"SQLRS", "txtSQLRS", 16, "Datos SQL:", 80}},
                                    false,
                                    true,
                                    true,
                                    1920,
                                    {1080, 525, 3810},
                                    6};
    static const VarianteEditor dde{TipoRuteador::DDE,
                                    "DDECanal",
                                    {{"DDETo", "txtDDETo", 15, "Tópico DDE:", 80}, {"DDEIt", "txtDDEIt", 16, "Elemento DDE:", 20}},
                                    true,
                                    true,
                                    false,
                                    1800,
                                    {1080, 450, 3600},
                                    0};
    return t == TipoRuteador::Excel ? excel : t == TipoRuteador::SQL ? sql : dde;
}

CanalRuteadorProc::CanalRuteadorProc(RuteadorContexto& ctx, QString cadenaCanales, int puerto)
    : ctx_(ctx), v_(VarianteDe(ctx.Datos.tipo)), cadena_(std::move(cadenaCanales)), puerto_(puerto) {}

QString CanalRuteadorProc::T(int item, const QString& porDefecto) const {
    return ctx_.TextoO(item, ctx_.Datos.tablaIdioma, porDefecto);
}

TextosEditor CanalRuteadorProc::Textos() const {
    TextosEditor t;
    const QString numero = QString::number(puerto_);
    t.titulo = v_.textosFijos ? "Configuración del Puerto " + numero
                              : ctx_.TextoO(26, 43, "Configuración de Conexión y Canal") + " " + numero;
    // Ends a label in exactly one colon, whether or not the translated text brings its own: "Libro
    // Excel:" and "Libro Excel" both give "Libro Excel:".
    const auto etiqueta = [&](int item, const QString& porDefecto) {
        QString s = T(item, porDefecto);
        while (s.endsWith(':')) s.chop(1);
        return s + ":";
    };
    t.etiquetas.emplace_back("txtDescr", etiqueta(14, "Descripción"));
    for (const CampoLibre& c : v_.fuente) t.etiquetas.emplace_back(c.control, etiqueta(c.item, c.porDefecto));
    static const char* const defectos[clave::Cuantas] = {"Operador", "Estación", "Máquina",
                                                         "Producto", "Formato", "Característica"};
    for (int k = 0; k < clave::Cuantas; ++k)
        t.etiquetas.emplace_back(QString("txt") + kColumnas[k], etiqueta(kItemClave[k], QString::fromUtf8(defectos[k])));
    t.etiquetas.emplace_back("txtReloj", etiqueta(23, "Reloj"));
    t.casilla = etiqueta(25, "Control de Captura");
    // The Excel editor takes its buttons from the language table; the others keep theirs.
    const auto acelerador = [](QString s) { return s.contains('&') ? s : "&" + s; };
    t.grabar = ctx_.Datos.tipo == TipoRuteador::Excel ? acelerador(ctx_.TextoO(22, 0, "&Grabar")) : "&Grabar";
    t.cancelar = ctx_.Datos.tipo == TipoRuteador::Excel ? acelerador(ctx_.TextoO(4, 2, "&Cancelar")) : "&Cancelar";
    return t;
}

FichaCanal CanalRuteadorProc::ActPant() {
    FichaCanal f;
    // Sized before the query, so that a missing row still returns one empty text for each source
    // field.
    f.Fuente.resize(v_.fuente.size());
    ado::Connection c;
    c.Open(cadena_);
    ado::Recordset rs;
    rs.Open("SELECT * FROM [" + ctx_.Datos.modelo->canales + "] WHERE [PUERT] = ?", c, {puerto_});
    if (rs.Eof()) return f;
    f.Descr = NullVacio(rs.Value("Descr"));
    for (size_t i = 0; i < v_.fuente.size(); ++i) f.Fuente[i] = NullVacio(rs.Value(v_.fuente[i].columna));
    for (int k = 0; k < clave::Cuantas; ++k) f.Clave[size_t(k)] = NullVacio(rs.Value(kColumnas[k]));
    f.Reloj = NullVacio(rs.Value("RELOJ"));
    f.CoCap = rs.Value("CoCap").toInt() != 0;
    return f;
}

// The key held in field k, without its description. With a key width of 6, "A12   : Torno" is cut
// to "A12   " and trimmed to "A12".
QString CanalRuteadorProc::Padre(const FichaCanal& f, int k) const {
    return f.Clave[size_t(k)].left(AnchoClave(k)).trimmed();
}

// Builds the query, the columns and the key to look for. An unknown section returns a list with
// just its code and no SQL.
ListaCanal CanalRuteadorProc::Lista(const QString& seccion, const FichaCanal& f) const {
    ListaCanal l;
    l.seccion = seccion;
    const int k = Seccion(seccion);
    if (k < 0) return l;
    const bool fijos = v_.textosFijos;
    // The number is appended to the description column's name, so it is held to 1 through 7: a
    // language of 9 would read CARDESC7.
    const QString idioma = QString::number(fijos ? 1 : std::clamp(ctx_.Lang.Idioma, 1, 7));
    const QString tituloClave = fijos ? QString("Clave") : ctx_.TextoO(8, 44, "Clave");
    // The key already in the field, so that the list can open on its row.
    l.buscado = Padre(f, k);
    if (k == clave::Opera) {
        l.titulo = fijos ? QString("Operadores:") : ctx_.TextoO(20, 43, "Operadores") + ":";
        l.sql = "Select USUCLAVE,USUDESCR from USU order by USUCLAVE";
        l.columnas = {{"USUCLAVE", 1080, tituloClave}, {"USUDESCR", 4500, fijos ? QString("Nombre") : ctx_.TextoO(9, 44, "Nombre")}};
        l.clave = "USUCLAVE";
        return l;
    }
    // The operator list has returned by now, so k is at least 1 and k - 1 is a valid field. An
    // empty field there gives an empty parameter.
    const QString padre = Padre(f, k - 1);
    l.parametros = {padre};
    if (k == clave::Carac) {
        l.titulo = (fijos ? QString("Características de ") : ctx_.TextoO(25, 43, "Características del formato") + " ") +
                   padre + ":";
        const QString desc = "CARDESC" + idioma;
        // RTrim removes the column's padding, because the parameter has been trimmed too. The
        // value is bound as a parameter and never becomes part of the SQL text.
        l.sql = "Select CXFCARAC, CXFPOSIC, " + desc +
                " from CXF inner join CAR on CXF.CXFCARAC = CAR.CARCLAVE where RTrim(CXFFORMA) like ? order by CXFCARAC";
        l.columnas = {{"CXFCARAC", v_.anchosCarac[0], tituloClave},
                      {"CXFPOSIC", v_.anchosCarac[1], fijos ? QString("Posi.") : ctx_.TextoO(21, 44, "Posición")},
                      {desc, v_.anchosCarac[2], fijos ? QString("Característica") : ctx_.TextoO(21, 0, "Característica")}};
        l.clave = "CXFCARAC";
        return l;
    }
    const Enlace& e = kEnlaces[k - 1];
    const QString col = QString::fromLatin1(e.columna), desc = QString::fromLatin1(e.descripcion) + idioma;
    l.titulo = (fijos ? QString::fromUtf8(e.tituloFijo) : ctx_.TextoO(e.itemTitulo, 43, QString()) + " ") + padre + ": ";
    // Links to "***" stand for every key: they are no key to pick.
    l.sql = "Select " + col + ", " + desc + " from " + e.enlace + " inner join " + e.maestra + " on " + e.enlace + "." +
            col + " = " + e.maestra + "." + e.claveMaestra + " where RTrim(" + e.filtro + ") like ? and " + col +
            " <> '***' order by " + col;
    // The product key's width depends on the router's kind, so it overrides the one in kEnlaces.
    const int ancho = k == clave::Produ ? v_.anchoProducto : e.anchoClave;
    l.columnas = {{col, ancho, e.tituloClave ? tituloClave : QString()},
                  {desc, 3600,
                   fijos ? QString::fromUtf8(e.descripcionFija)
                         : ctx_.TextoO(e.itemDescripcion, 0, QString::fromUtf8(e.descripcionFija))}};
    l.clave = col;
    // The machine list searches by the width of its own key column.
    if (k == clave::Maqui) l.buscado = f.Clave[size_t(k)].left(AnchoModelo("MXE", "MXEMAQUI")).trimmed();
    return l;
}

// Needs the fields as well as the row, because Lista is built again to learn the key column and
// the description column.
bool CanalRuteadorProc::TomaFila(const QString& seccion, const CanalProc::LectorFila& valor, int definido,
                                 FichaCanal& f) const {
    const int k = Seccion(seccion);
    if (k < 0) return false;
    const ListaCanal l = Lista(seccion, f);
    const QVariant clave = valor(l.clave);
    // An invalid value means that there is no key to read, and the field stays untouched.
    if (!clave.isValid()) return false;
    const QString tabla = k == clave::Opera ? "USU" : k == clave::Carac ? "CXF" : QString::fromLatin1(kEnlaces[k - 1].enlace);
    // The size declared by the open list wins; the data model answers when the list declares none.
    const int ancho = definido > 0 ? definido : AnchoModelo(tabla, l.clave);
    // Every list puts its description in the last column, and a new list must do the same.
    const QString descripcion = l.columnas.back().campo;
    // Padding places the colon just after the key's full width: key "A12" at width 6 with
    // description "Torno" gives "A12   : Torno".
    f.Clave[size_t(k)] = AjustaAncho(NullVacio(clave), ancho) + ": " + NullVacio(valor(descripcion));
    return true;
}

// Cuts by the table's declared width where the variant asks for it and the width is known,
// otherwise by the router's key width. With widths of 8 and 6, the first case keeps 8 characters
// and the second 6.
QString CanalRuteadorProc::ClaveGuardada(int k, const QString& campo, int anchoColumna) const {
    const int ancho = v_.anchosDeTabla && anchoColumna > 0 ? anchoColumna : AnchoClave(k);
    return campo.left(ancho);
}

// Works in two passes: the first reads the old keys and asks the questions, the second writes
// inside a transaction. No transaction is open while a message box waits for the user.
bool CanalRuteadorProc::Graba(const FichaCanal& f) {
    const QString tabla = "[" + ctx_.Datos.modelo->canales + "]";
    ado::Connection c;
    try {
        c.Open(cadena_);
        ado::Recordset rs;
        rs.Open("SELECT * FROM " + tabla + " WHERE [PUERT] = ?", c, {puerto_});
        if (rs.Eof()) throw ErrorVB(3021, "No current record.");
        std::array<int, clave::Cuantas> anchos{};
        // The declared widths are taken while the recordset is open, since ClaveGuardada needs
        // them after it has been closed.
        for (int k = 0; k < clave::Cuantas; ++k) anchos[size_t(k)] = rs.Fields(kColumnas[k]).DefinedSize();
        // Old and new keys are compared trimmed, so a difference in padding alone doesn't raise a
        // question.
        const QString operaAntes = NullVacio(rs.Value("Opera")).trimmed(), produAntes = NullVacio(rs.Value("Produ")).trimmed();
        rs.Close();
        const auto nueva = [&](int k) { return ClaveGuardada(k, f.Clave[size_t(k)], anchos[size_t(k)]).trimmed(); };
        const QString opera = nueva(clave::Opera), maqui = nueva(clave::Maqui), produ = nueva(clave::Produ);

        // The questions come first, so that the row and its carry-over are stored at once.
        bool trasOpera = false, trasProdu = false;
        if (v_.traslada) {
            const auto pregunta = [&](const QString& texto) {
                // "No" is the default button, so pressing Enter by habit changes this channel
                // only. The machine named is the one now in the field, not the one stored before.
                return ctx_.ui->Mensaje(texto + ". ¿Desea cambiarlo en el resto de los puertos de la máquina " + maqui + "?",
                                        mb::YesNo | mb::Question | mb::DefaultButton2) == Respuesta::Yes;
            };
            if (operaAntes != opera) trasOpera = pregunta("El Operador cambió a " + opera);
            if (produAntes != produ) trasProdu = pregunta("El Proceso cambió  a " + produ);
        }

        c.BeginTransEscritura();
        try {
            // The row is read again, since it may have been deleted while the questions were open.
            rs.Open("SELECT * FROM " + tabla + " WHERE [PUERT] = ?", c, {puerto_});
            if (rs.Eof()) throw ErrorVB(3021, "No current record.");
            rs.SetValue("PUERT", puerto_);
            rs.SetValue("Descr", f.Descr.trimmed());
            for (size_t i = 0; i < v_.fuente.size(); ++i)
                rs.SetValue(v_.fuente[i].columna, i < f.Fuente.size() ? f.Fuente[i].trimmed() : QString());
            // Keys are stored cut but not trimmed, so they keep the padding that falls within the
            // width.
            for (int k = 0; k < clave::Cuantas; ++k)
                rs.SetValue(kColumnas[k], ClaveGuardada(k, f.Clave[size_t(k)], anchos[size_t(k)]));
            // Held to the range of a 16-bit integer before the conversion, so 70000 would be
            // stored as 32767.
            rs.SetValue("RELOJ", int(std::clamp(Val(f.Reloj), -32768.0, 32767.0)));
            rs.SetValue("CoCap", f.CoCap);
            rs.Update();
            rs.Close();
            const QString maquina = "RTrim([Maqui]) = ?";
            // Runs after Update, so this channel already carries its new machine and is matched
            // along with the others. RTrim lets padded machine keys equal the trimmed parameter.
            if (trasOpera) c.Execute("UPDATE " + tabla + " SET [Opera] = ? WHERE " + maquina, {opera, maqui});
            if (trasProdu) c.Execute("UPDATE " + tabla + " SET [Produ] = ? WHERE " + maquina, {produ, maqui});
            c.CommitTrans();
        } catch (...) {
            // The check covers a failure that has already ended the transaction, where a rollback
            // would have nothing to undo. Rethrowing passes the error to the outer handler, which
            // shows the message.
            if (c.EnTransaccion()) c.RollbackTrans();
            throw;
        }
        return true;
    } catch (const std::exception& e) {
        const ErrorVB x = Error(e);
        const QString m = v_.ventana + ". CmdAceptar.\n\n" + QString::number(x.Numero()) + ".- " + x.Descripcion();
        // A variant with a positive time shows a box that closes by itself, 5 seconds for Excel
        // and 6 for SQL; DDE has 0 and waits for the user.
        if (v_.segundosError > 0) ctx_.ui->MensajeTemporal(m, mb::Exclamation, v_.segundosError);
        else ctx_.ui->Mensaje(m, mb::Exclamation);
        return false;
    }
}

}  // namespace kstr
