#pragma once
// The seam answered by real Qt dialogs on the current top-level window.
#include "platform/Interaccion.h"

#include <QStyledItemDelegate>

namespace kstr {

// The file dialog's views: the date of change written with the program's locale (the
// interface language) rather than the system's.
class FechasDialogoArchivo : public QStyledItemDelegate {
protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override;
};

// Real dialogs on the current top-level window.
class InteraccionQt : public Interaccion {
public:
    Respuesta Mensaje(const QString& texto, int estilo = mb::OK, const QString& titulo = QString()) override;
    ResultadoEntrada Entrada(const SolicitudEntrada& s) override;
    void MensajeTemporal(const QString& texto, int icono, double segundos) override;
    std::optional<QString> Archivo(const SolicitudArchivo& s) override;
    std::optional<QColor> Color(const QColor& inicial) override;
    std::optional<FuenteElegida> Fuente(const FuenteElegida& inicial) override;
    void Beep() override;
    void Ocupado(bool on) override;

private:
    int ocupado_ = 0;
};

}  // namespace kstr
