#pragma once
// The annotated picture window (chart 29) on the shared window frame: the product's picture
// under the header with one live label per chosen characteristic at its map position; a click
// on a label unfolds its statistics and the next click folds them back.
#include "charts/ImageProc.h"
#include "charts/MarcoBase.h"

#include <QImage>
#include <vector>

class QLabel;

namespace kstr {

class Imagen : public MarcoBase {
    Q_OBJECT
public:
    Imagen(KstrContexto& ctx, QWidget* principal, int numero);

    QImage G2;                     // the product picture, loaded once (null when missing)
    LugarPicture Lugar;            // the picture as last painted
    std::vector<QLabel*> lblMapa;  // 0 the hidden template; j >= 1 the j-th chosen column
    std::vector<EstadisticaMapa> Stats;   // by column 1..NumColumnas
    int Dibujos = 0;

    void lblMapa_Click(size_t j);

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("ImageProc"); }
    bool AbreOpciones() override { return false; }
    QString ClavePagina() const override { return windowTitle(); }
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLabel* Etiqueta(size_t j);
};

// Puts the maker of the annotated picture (chart 29) into the launcher's table.
void RegistraImagen(TablaGraficas& t);

}  // namespace kstr
