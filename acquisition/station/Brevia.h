#pragma once
// The Brevia customer profile of the station. A pallet label typed or scanned into the
// keyboard box sets a channel's machine, product, format, label values and limits and asks for
// the value; readings are checked against their control and specification limits with a
// logbook remark; values go into their label's rows of the sheet (the operator choosing when
// the label already holds one), derived characteristics follow, the channel's label is reset
// and the value is spoken. Without the profile none of it runs.
#include "acquisition/station/TavContexto.h"
#include "acquisition/station/Voz.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kstr {

class VatLee;

namespace codeErr {
constexpr int Existente = 7;   // the label's newest row already held a value of the characteristic
}

// The label's rows of a sheet: the columns named by the keys hold the texts given. Pairs with
// an empty key are left out when it is built from a set-up row.
struct CondicionEtiqueta {
    std::vector<std::pair<QString, QString>> Pares;
    bool Vacia() const { return Pares.empty(); }
};

// One write of the profile: the characteristic and its value (both may be empty, to add the
// label's rows alone), with the label's up to three additional characteristics.
struct EscrituraBrevia {
    QString Forma, Maqui, Produ, Fecha, Hora, Opera, Carac, Valor;
    std::array<QString, 3> CaracA, ValorA;
    double DTMP = 0;
};

// The profile's input boxes: centred for a box of 5100 by 2400 twips, on a pale green.
void CentraEntrada(SolicitudEntrada& s);

struct FilaPasoMaquina {
    QString Maquina, Formato;
    int Paso = 1;
};

// The profile's settings and steps; its tables are loaded by CargaTablas.
class Brevia {
public:
    Brevia(TavContexto& ctx, VatLee& lee, Reproductor& reproductor);

    // The customer tables Brevia/TABLA_SAP_PROCESO.TXT and Brevia/PASOMAQUINA.TXT of the
    // configuration folder and item 166 of GRAFPARM.ZUL. On failure throws ErrorVB; `progreso`
    // tells how far it got.
    void CargaTablas(QString& progreso);

    // The keyboard box: Enter with its text. Answers the caption of the box's label.
    QString Teclea(const QString& texto, int puertoActual);
    // `cadena` without the characters outside the allowed set; each of them beeps twice, and a
    // box tells what was entered.
    QString RevisaTxt(const QString& cadena);
    // Applies the label to channel `canalLeido` of port p and asks for (or reads) its value.
    void Configura(int p, const QString& canalLeido, const QString& etiqueta);
    QString Traduce(const QString& original) const;
    // The machine's step for a format; 1, after a box, when the pair is not in the table.
    int BuscaPaso(const QString& maquina, const QString& formato);
    QString BuscaFormato(const QString& producto, const QString& carac);
    void NuevosLimites(int p, int c, int s, const QString& maquina, const QString& producto, const QString& carac);

    // The profile's processing of reading (p, c, s) after its capture check, with the set-up
    // filter standing on its row: limits and remark, the label-keyed recording, the derived
    // writes, the reset of the label, the closing counters and the spoken value. The writes
    // keep the reading's own date and time (empty: now).
    void Procesa(int p, int c, int s, const QString& fecha = {}, const QString& hora = {});
    // The label condition of the set-up row the filter stands on.
    CondicionEtiqueta Where() const;
    // Writes one value of the profile: with a condition into the label's rows, else into the
    // newest row within DTMP seconds or a new one. `bitaco` is emptied once a label row holds it.
    void GrabaKSTRBrevia(const EscrituraBrevia& w, QString& bitaco, const CondicionEtiqueta& where, int& codeErr,
                         long& cuenta);

    static const QString Permitidos;
    std::vector<std::pair<QString, QString>> TablaSapProceso;
    std::vector<FilaPasoMaquina> PasoMaquina;
    bool BitacoraForzosa = false;
    QString CanalLeido, EtiquetaLeida;
    Voz Habla;

    // The special-sample box of the window.
    std::function<bool()> Especial;

private:
    QString fechaLectura_, horaLectura_;   // the reading being processed: its own date and time
    // The recording of the reading; answers the label condition it wrote under.
    CondicionEtiqueta Graba(int p, int c, int s, const QString& bitaco);
    // The write of the set-up row the filter stands on, without its value.
    EscrituraBrevia Fila() const;
    void Derivadas(int p, const CondicionEtiqueta& where);
    void Linea(int p, const QString& l);
    // A query on the configuration database, opened on `cnx` (its failure told by OpenDBOK).
    ado::Recordset Catalogo(ado::Connection& cnx, const QString& sql, const QVariantList& valores);

    TavContexto& ctx_;
    VatLee& lee_;
};

}  // namespace kstr
