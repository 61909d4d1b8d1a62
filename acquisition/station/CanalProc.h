#pragma once
// What the channel set-up editor does, without its widgets: the tree of a port's channels and
// sequences, the page of one sequence, the pick lists drawn from the catalog and what a picked
// row puts on the page, the deletion of a sequence, and the save with the plant rules of the
// customer profiles. The editor works on the station's three shared record sets; readings go
// on while it is open, so every step filters or searches right before it reads or writes and
// removes its filter when it is done.
#include "acquisition/station/TavContexto.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace kstr {

class VatProc;

// The six keys of a sequence, in the order of the page.
namespace clave {
constexpr int Opera = 0, Estac = 1, Maqui = 2, Produ = 3, Forma = 4, Carac = 5, Cuantas = 6;
}

// What the page shows, field by field.
struct PaginaCanal {
    QString Puerto, Conex, Canal, Descr, Secue, Label2;
    std::array<QString, clave::Cuantas> Clave, Etiqueta;   // txtOpera.., lblOpera..
    std::array<QString, 3> EAdic, EAVal;
};

// The most characters each field takes: the column widths of the acquisition schema.
struct LimitesCanal {
    int Puerto = 0, Descr = 0, Canal = 2, Secue = 2;
    std::array<int, clave::Cuantas> Clave{};
    std::array<int, 3> EAdic{}, EAVal{};
};
LimitesCanal LimitesDelEsquema();

// One column of a pick list: field, width in twips, caption, editing limit, check box.
struct ColumnaLista {
    QString campo;
    int ancho = 0;
    QString titulo;
    int limite = 0;
    bool casilla = false;
};

// A pick list as a field's focus opens it.
struct ListaCanal {
    QString seccion;        // "CNX", "USU", "EXU", "MXE", "PXM", "FXP", "CXF", "ADI1".."ADI3"
    QString titulo;         // the heading above the grid
    QString sql;
    QVariantList parametros;
    std::vector<ColumnaLista> columnas;
    QString clave;          // the key column searched
    QString buscado;        // the field's text, trimmed (cut to the key's size where needed)
};

// The plant rules of a customer profile, kept as data.
struct ReglasPlanta {
    struct Exigida {
        int secue;
        int campo;          // clave::Carac, or -1 / -2 for the first / second additional
        QString clave;
        QString aviso;
    };
    QString perfil;
    std::vector<std::pair<int, QString>> estaciones;   // channel, the station it must have
    int reservado = 6;
    QString avisoCanales;
    std::vector<Exigida> exigidas;                     // checked in this order
};
// The rules of `perfil`; nullptr for a profile without plant rules.
const ReglasPlanta* ReglasDe(const QString& perfil);

enum class Grabacion { Grabada, Detenida, Fallida };

class CanalProc {
public:
    CanalProc(TavContexto& ctx, VatProc& vat, int puerto) : ctx_(ctx), vat_(vat), p_(puerto) {}

    int Puerto() const { return p_; }

    // The tree: the channels of the port in order, each with the texts of its sequences.
    struct NodoCanal {
        QString texto;
        QStringList secuencias;
    };
    std::vector<NodoCanal> ActArbol();
    // Channel and sequence a node's text names ("Secue 12 - 3"), as plain numbers; nothing
    // for the root and the channel nodes.
    static std::optional<std::pair<QString, QString>> Nodo(const QString& texto);
    // The channel and sequence of the two fields when both read as numbers above 0.
    static std::optional<std::pair<int, int>> CanalSecue(const QString& canal, const QString& secue);

    // Fills the page with the set-up of channel c, sequence s; false after its message. A
    // COMCONFI lacking the later columns gets them (only those missing) and the record sets
    // reopen; the page is then left as it was.
    bool ActPant(int c, int s, PaginaCanal& pagina);
    // The operator as the last page load left it.
    const QString& OperaAnterior() const { return operaAnterior_; }

    // The pick list of section `seccion` for the page as it stands.
    ListaCanal Lista(const QString& seccion, const PaginaCanal& pagina) const;
    // Position (1-based) of the row whose key equals the list's text; -1 when none.
    static long PosicionClave(ado::Recordset& rs, const ListaCanal& l);
    // A row of section `seccion` moved to (keys), or clicked (additional characteristics):
    // what it puts on the page; `valor` reads a column of that row.
    using LectorFila = std::function<QVariant(const QString& campo)>;
    static bool TomaFila(const QString& seccion, const LectorFila& valor, PaginaCanal& pagina, int idioma);
    static bool TomaAdicional(const QString& seccion, const LectorFila& valor, PaginaCanal& pagina);

    // Asks and deletes the sequence of the page's channel and sequence; true when a row went.
    bool Elimina(const PaginaCanal& pagina);

    // Stores the page (see the window's "Grabar"); a rule that stops may have corrected a
    // field of the page.
    Grabacion Graba(PaginaCanal& pagina);

private:
    bool Reglas(const ReglasPlanta& r, int c, int s, PaginaCanal& pagina);
    QString T(int item, int tabla, const QString& porDefecto) const { return ctx_.TextoO(item, tabla, porDefecto); }

    TavContexto& ctx_;
    VatProc& vat_;
    int p_;
    QString operaAnterior_;
};

}  // namespace kstr
