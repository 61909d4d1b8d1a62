#pragma once
// The plant map of the main window: the picture of the level being chosen (`Mapa`) with one
// label per item placed and coloured by its status; a click walks down the levels and at the
// last one opens the sheet. In edit mode (the checked "Mapa" menu entry) labels are dragged
// to their place and a picture file dropped on the map becomes the level's picture. Also the
// user photo's toggle between its stretched and its natural size.
//
// One is attached to a main window by Adjunta; the window reaches it through the operations
// RegistraMapaPlanta registers ("ConstruyeMapa", "AjustaMapa", "MMapa").
#include "core/Contexto.h"
#include "mainwin/MapaPlantaProc.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <optional>
#include <vector>

class QLabel;

namespace kstr {

class KSTRMain;

class MapaPlanta : public QObject {
    Q_OBJECT
public:
    static MapaPlanta& Adjunta(KSTRMain& w, KstrContexto& ctx);
    static MapaPlanta* De(QWidget* principal);

    // Builds the map of the level whose list is being entered.
    void Construye(NivelLista n);
    // Fits the picture into the free area of the window and keeps each shown label at its
    // place on the picture.
    void AjustaMapa();
    bool Edicion() const;
    // The level code of the picture shown ("USU" ... "CXP"); empty once a sheet opened.
    QString Nivel() const;

    // Event handlers, public so tests reach them without a real drag.
    void ClicEtiqueta(QLabel* l);
    void MueveEtiqueta(QLabel* l, QPoint esquinaEnMapa);
    void SueltaArchivos(const QStringList& rutas);
    void ClicFoto();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    MapaPlanta(KSTRMain& w, KstrContexto& ctx);
    QLabel* Etiqueta(size_t i);
    void CargaImagen(const NivelMapaInfo& info, NivelLista n);
    void ColocaEtiqueta(size_t i);
    void OcultaDesde(size_t k);
    void AplicaLetra(QLabel* l);

    KSTRMain& w_;
    KstrContexto& ctx_;
    struct Lugar {
        std::optional<double> x, y;   // percent of the picture
    };
    std::vector<Lugar> lugares_;      // by label index
    QPixmap imagen_;             // natural size
    QPixmap escalada_;           // as shown
    qint64 original_ = 0;        // the picture escalada_ was made from
    QPointer<QLabel> arrastrada_;
    QPoint agarre_;              // press position inside the dragged label
    bool movio_ = false;
    bool fotoNatural_ = false;
};

void RegistraMapaPlanta();

}  // namespace kstr
