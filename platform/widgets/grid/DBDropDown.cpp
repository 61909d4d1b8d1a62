#include "platform/widgets/grid/DBDropDown.h"

#include <QTableView>

namespace kstr {

DBDropDown::DBDropDown(QWidget* parent) : ListaEmergente(parent) {
    AlElegir = [this](int fila) {
        if (!elegido_ || !Fuente() || fila < 0) return;
        const int c = IndiceCampoDatos();
        if (c >= 0) elegido_(Fuente()->Valor(fila, c));
    };
}

void DBDropDown::PonCampoDatos(const QString& nombre) { campoDatos_ = nombre; }

int DBDropDown::IndiceCampoDatos() const {
    if (!Fuente()) return -1;
    if (campoDatos_.isEmpty()) return Fuente()->Campos() > 0 ? 0 : -1;
    return Fuente()->IndiceCampo(campoDatos_);
}

int DBDropDown::FilaDeValor(const QString& texto) const {
    const int c = IndiceCampoDatos();
    if (c < 0) return -1;
    const QString t = texto.trimmed();
    for (int f = 0; f < Fuente()->Filas(); ++f)
        if (Fuente()->Valor(f, c).toString().trimmed().compare(t, Qt::CaseInsensitive) == 0) return f;
    return -1;
}

void DBDropDown::AbrePara(const QRect& celdaGlobal, const QString& texto,
                          std::function<void(const QVariant&)> elegido) {
    elegido_ = std::move(elegido);
    Recarga();
    const int f = FilaDeValor(texto);
    PonFilaActual(f >= 0 ? f : (Fuente() && Fuente()->Filas() > 0 ? 0 : -1));
    Muestra(celdaGlobal.bottomLeft() + QPoint(0, 1));
}

}  // namespace kstr
