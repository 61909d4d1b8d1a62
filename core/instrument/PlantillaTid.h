#pragma once
// Record templates of an instrument connection: the markers looked for in a record, where
// each value lies after its marker and which column it goes to.
#include "platform/ErrorVB.h"

#include <QString>
#include <optional>
#include <vector>

namespace kstr {

// One item of a template.
struct ItemTID {
    QString CanalTexto;   // when not empty the item applies only to records that contain it
    QString CanalId;      // when not empty (and no column is named) the column of that channel
    QString Texto;        // marker; the value is taken relative to its end (empty: the record start)
    int Inicio = 1;       // first character of the value after the marker (1 = right after it)
    int Largo = 7;        // characters of the value
    QString Columna;      // characteristic key of the target column
};

struct PlantillaTID {
    int Separador = -99;   // character code of the field separator; -99 when there is none
    std::vector<ItemTID> Items;
};

// Loads a template text into `t`, read as sequential text (commas and line ends separate
// items, quotes enclose one). Tagged form when the first item begins with "<TID>": one tag
// per line (<sep_char>, <label> starts an item, <channel_text>, <channel_id>, <text>,
// <start>, <length>, <column>; others ignored) up to "</tid>". Older form: an optional
// "SEP=n" item, one item skipped, then text, start, length and column per item up to "FIN".
// On a failure (a tagged line without "<", a number that is not one, an item cut short) the
// template keeps what was read before it and the error is returned for the caller's box.
std::optional<ErrorVB> ComInitTablaTID(const QString& texto, PlantillaTID& t);

// The template's values of one record (separators already expanded): for each item that
// applies, its value text and the item it came from, in item order. Items whose value field
// falls outside the record give an empty text.
struct CampoTID {
    const ItemTID* item;
    QString valor;
};
std::vector<CampoTID> AplicaPlantilla(const PlantillaTID& t, const QString& registro);

}  // namespace kstr
