/*
 * Reads the channels of one clock over DDE and passes their values to the window. For each
 * matching channel the order is: look at the control item, request the value, request the keys,
 * call LabelLee, poke "C". Replies travel through the window's labels, which are filled before
 * LabelLee is called. The conversations belong to a local Enlaces, so they end with the pass
 * however it is left.
 */
#include "routers/LectorDDE.h"

#include "platform/ErrorVB.h"
#include "routers/LecturaProc.h"
#include "routers/TavRuteador.h"

#include <QLabel>
#include <map>
#include <memory>

namespace kstr {

namespace {

// The conversations of one pass, one per topic, ended with the pass.
class Enlaces {
public:
    explicit Enlaces(int ms) : ms_(ms) {}
    dde::Conversacion& De(const QString& tema) {
        // A new topic gets an empty pointer here, and a conversation found closed is replaced in
        // the same way. The reference handed out is therefore good only until its topic is asked
        // for again.
        auto& c = abiertas_[tema];
        if (!c || !c->Abierta()) {
            c = std::make_unique<dde::Conversacion>(ms_);
            c->Inicia(tema);
        }
        return *c;
    }

private:
    int ms_;
    std::map<QString, std::unique_ptr<dde::Conversacion>> abiertas_;
};

// A reply without its CR LF; one too short to cut is a failure.
QString SinFinDeLinea(const QString& respuesta) {
    if (respuesta.size() < 2) throw ErrorVB(err::LlamadaNoValida, "Invalid procedure call or argument", "kstr");
    return respuesta.left(respuesta.size() - 2);
}

}  // namespace

bool LeeRelojDDE(TavRuteador& w, RuteadorContexto& ctx, int reloj, int msEspera) {
    const QString clave = QString::number(reloj);
    Enlaces enlaces(msEspera);
    const size_t n = w.Canales.FuenteControl.size();
    // Channels count from 1, and the loop stops at the shorter of the two tables.
    for (size_t i = 1; i < n && i < w.Canales.FuenteDato.size(); ++i) {
        const FuenteCanal& control = w.Canales.FuenteControl[i];
        if (control.Texto[6] != clave) continue;
        const FuenteCanal& dato = w.Canales.FuenteDato[i];
        const bool conControl = !control.Texto[1].isEmpty();
        try {
            if (conControl) {
                w.lblControl->clear();
                w.lblControl->setText(enlaces.De(control.Texto[1]).Pide(control.Texto[2]));
                // An emptied control item answers just CR LF, 2 characters, and the channel is
                // read. "C" with CR LF makes 3, so the channel is skipped until something clears
                // the mark.
                if (w.lblControl->text().size() >= 3) continue;   // not emptied since it was taken
            }
            w.lblDato->setText(enlaces.De(dato.Texto[1]).Pide(dato.Texto[2]));
            // A reply of just CR LF means no value yet and is passed over without a message; one
            // shorter than 2 characters throws and stops the clock.
            if (SinFinDeLinea(w.lblDato->text()).trimmed().isEmpty()) continue;
            QLabel* const etiquetas[] = {w.lblFormato, w.lblMaquina, w.lblProducto};
            for (int k = 0; k < 3; ++k) {
                const QString& ref = dato.Texto[size_t(3 + k)];
                // Clearing keeps an earlier channel's key from being used for this one.
                if (ref.isEmpty()) etiquetas[k]->clear();
                else etiquetas[k]->setText(enlaces.De(dato.Texto[1]).Pide(ref));
            }
            // Must come before the poke: if it throws, the control item stays unmarked and the
            // value can be read again.
            w.LabelLee(reloj, int(i));
            if (conControl) {
                w.lblControl->setText("C");
                enlaces.De(control.Texto[1]).Envia(control.Texto[2], w.lblControl->text());
            }
        } catch (const std::exception& e) {
            const ErrorVB error = ComoErrorVB(e);
            QString t = "TavDDE. bReloj_Click " + clave + " " + ctx.T(13) + " " + QString::number(i) + "\n";
            t += "LinkTopics: " + dato.Texto[1] + (conControl ? ", " + control.Texto[1] : QString()) + "\n";
            t += "LinkItems: " + dato.Texto[2] + (conControl ? ", " + control.Texto[2] : QString()) + "\n\n";
            t += QString::number(error.Numero()) + " " + error.Descripcion();
            // The whole text is the key, so another channel or another error still gets its own
            // message.
            if (!w.AvisosDelSondeo.contains(t)) {
                w.AvisosDelSondeo.insert(t);
                ctx.ui->Mensaje(t, mb::Exclamation);
            }
            // One failure ends the pass, and the channels after this one are not read.
            w.MarcaRelojDetenido(reloj, dato.Puerto);
            return false;
        }
    }
    return true;
}

}  // namespace kstr
