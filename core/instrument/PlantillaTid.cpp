#include "core/instrument/PlantillaTid.h"

#include "core/base/Rutinas.h"
#include "platform/Texto.h"

#include <cmath>

namespace kstr {

namespace {

constexpr long kLlamadaNoValida = 5;
constexpr long kSubindiceFuera = 9;

int EnteroDe(const QString& s) {
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 32767)
        throw ErrorVB(err::TipoNoCoincide, "Type mismatch: [" + s + "]", "kstr");
    return int(std::lround(v));
}

void LeeEtiquetada(LectorSecuencial& l, PlantillaTID& t) {
    while (!l.Fin()) {
        const QString linea = l.Linea().trimmed();
        if (!linea.contains('<'))
            throw ErrorVB(kLlamadaNoValida, "Invalid procedure call or argument: [" + linea + "]", "kstr");
        const QString tag = TagDeLinea(linea);
        if (tag.startsWith("Err ")) throw ErrorVB(kLlamadaNoValida, "Invalid procedure call or argument: [" + linea + "]", "kstr");
        const QString clave = tag.toLower();
        if (clave == "</tid>") return;
        const QString valor = ValorDeTag(linea, tag);
        if (clave == "<sep_char>") {
            t.Separador = EnteroDe(valor);
            continue;
        }
        if (clave == "<label>") {
            t.Items.emplace_back();
            continue;
        }
        static const QStringList campos = {"<channel_text>", "<channel_id>", "<text>", "<column>", "<start>", "<length>"};
        const qsizetype k = campos.indexOf(clave);
        if (k < 0) continue;
        if (t.Items.empty()) throw ErrorVB(kSubindiceFuera, "Subscript out of range: [" + linea + "]", "kstr");
        ItemTID& it = t.Items.back();
        switch (k) {
        case 0: it.CanalTexto = valor; break;
        case 1: it.CanalId = valor; break;
        case 2: it.Texto = valor; break;
        case 3: it.Columna = valor; break;
        case 4: it.Inicio = EnteroDe(valor); break;
        default: it.Largo = EnteroDe(valor); break;
        }
    }
}

void LeeAntigua(LectorSecuencial& l, const QString& primero, PlantillaTID& t) {
    if (primero.left(4).compare("SEP=", Qt::CaseInsensitive) == 0) {
        t.Separador = EnteroDe(primero.mid(4));
        l.Texto();
    }
    while (!l.Fin()) {
        const QString texto = l.Texto();
        if (texto.trimmed() == "FIN") return;
        ItemTID it;
        it.Texto = texto;
        it.Inicio = EnteroDe(l.Texto());
        it.Largo = EnteroDe(l.Texto());
        it.Columna = l.Texto();
        t.Items.push_back(it);
    }
}

}  // namespace

std::optional<ErrorVB> ComInitTablaTID(const QString& texto, PlantillaTID& t) {
    t = PlantillaTID{};
    try {
        LectorSecuencial l = LectorSecuencial::DeTexto(texto);
        const QString primero = l.Texto().trimmed();
        if (primero.left(5).toUpper() == "<TID>") LeeEtiquetada(l, t);
        else LeeAntigua(l, primero, t);
    } catch (const ErrorVB& e) {
        return e;
    }
    return std::nullopt;
}

std::vector<CampoTID> AplicaPlantilla(const PlantillaTID& t, const QString& r) {
    std::vector<CampoTID> r2;
    for (const ItemTID& it : t.Items) {
        qsizetype m = 0;
        if (it.CanalTexto.isEmpty() || r.contains(it.CanalTexto))
            m = it.Texto.isEmpty() ? 1 : r.indexOf(it.Texto) + 1;
        if (m <= 0) continue;
        const qsizetype desde = m + it.Texto.size() + it.Inicio - 1;   // from 1
        QString valor;
        if (desde >= 1 && desde <= r.size() && it.Largo > 0) valor = r.mid(desde - 1, it.Largo);
        r2.push_back({&it, valor});
    }
    return r2;
}

}  // namespace kstr
