#pragma once
// The selection lists of the main window without widgets: what each of the five lists shows
// for the current selection (every key bound as a parameter), the count that decides when a
// list's close takes its row, what an empty or one-item list does, and the choice of a
// station, machine or product (its master row, the remembered keys of the next level, the
// user's review bit). The window calls these from its list events.
#include "core/db/LecturaCatalogo.h"
#include "mainwin/Contexto.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/grid/EnlaceDatos.h"

#include <QString>
#include <algorithm>
#include <QVariantList>
#include <memory>

namespace kstr {

enum class NivelLista { Usuario = 0, Estacion, Maquina, Producto, Formato };

// The language digit as a column-name suffix: "1" to "7" only.
QString DigitoIdioma(const TablaIdioma& lang);

// Handler names of a list as error messages give them ("ComboEsta" ...).
QString NombreLista(NivelLista n);

// The query of list `n` for the current selection of `ctx`: key and description in the
// current language. `ordenProducto` orders the product list: "PROCLAVE" or "PRODESC" and the
// language digit; any other text orders it by key.
ConsultaLista ConsultaDeLista(NivelLista n, const KstrContexto& ctx, const QString& ordenProducto = "PROCLAVE");
// The product list's order for a click on column header `columna` (0 key, 1 description);
// "" for any other column.
QString OrdenDeCabecera(int columna, const TablaIdioma& lang);

// The current key of a level (ctx.Usuario ... ctx.Formato) and its change.
QString ClaveDeNivel(const KstrContexto& ctx, NivelLista n);
void PonClaveDeNivel(KstrContexto& ctx, NivelLista n, const QString& clave);

// The count of the list that has the focus: each drop-down and each Enter adds 1; a guided
// entry (caption click, or the previous list's choice) starts it at 1 instead of 0, the user
// list always at 1. A close takes the list's row only when the count is above 1; a row the
// user picks in the open list (a click or Enter on it) is taken whatever road entered the list.
struct ConteoLista {
    int16_t ConteoEleccion = 0;
    bool FocoGuiado = false;
    void Entra(NivelLista n);
    void Despliega() { ++ConteoEleccion; }
    void Tecla(int caracter) {
        if (caracter == 13) ++ConteoEleccion;
    }
    void Elige() { ConteoEleccion = std::max<int16_t>(ConteoEleccion, 2); }
    bool Toma() const { return ConteoEleccion > 1; }
};

// The rows of the list filled last, read over the configuration connection: one record set
// at a time, shown to the list through Fuente().
class FilasLista {
public:
    FilasLista();
    ~FilasLista();
    // Runs `q` on `cnx`; the list bound to Fuente() rereads. ErrorVB on failure (no rows then).
    void Llena(ado::Connection& cnx, const ConsultaLista& q);
    void Suelta();
    int Filas();
    FuenteRecordset& Fuente() { return fuente_; }
    const ConsultaLista& Ultima() const { return ultima_; }

private:
    std::unique_ptr<ado::Recordset> rs_;
    FuenteRecordset fuente_;
    ConsultaLista ultima_;
};

// What the entry into a list leaves to the window once the list is filled.
struct EntradaLista {
    bool Hecha = false;        // false: the failure has been shown and the entry stops
    int Filas = 0;
    QString Aviso;             // the warning of an empty list (shown after the list drops open)
    bool VuelveArriba = false; // after the warning the focus goes back to the list above
    bool CierraYa = false;     // exactly one row: the program closes the list at once
};
// Fills list `n` into `filas` for the current selection. Failures are reported through
// ctx.ui as the list's entry ("KSTRMain. ComboEsta_GotFocus." ...) with their notes.
EntradaLista LlenaLista(KstrContexto& ctx, NivelLista n, FilasLista& filas, const QString& ordenProducto = "PROCLAVE");

// The choice of the station, machine or product (the key of ctx for that level): the master
// row gives the descriptions, the map picture and the remembered keys of the next level; the
// product also needs its link row on the current machine, which gives ctx.BitRevision. True
// when the next list may be entered; otherwise the message has been shown.
bool EligeNivel(KstrContexto& ctx, NivelLista n);

// The review bit of user `usuario` among supervisors 1..4: 16, 32, 64, 128, else 0.
int16_t BitRevisionDe(const QString& usuario, const QString (&supervisores)[4]);

}  // namespace kstr
