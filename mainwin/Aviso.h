#pragma once
#include <QFont>
// The reader of a characteristic's reaction texts: the catalog texts (TEX) of the kinds whose
// flag is raised (AvisoInfo, AvisoLimites, AvisoCorridas, AvisoAdhesion), one after the other,
// in a read-only box. A key missing from the catalog is said inside the text.
#include "mainwin/Contexto.h"
#include "mainwin/VentanasCompartidasProc.h"

#include <QDialog>
#include <cstdint>

class QPlainTextEdit;

namespace kstr {

// A font of `puntos` points that is drawn with a fixed pitch whatever fonts the machine has
// (the reaction texts line up in columns).
QFont FuenteFija(int puntos);

class Aviso : public QDialog {
    Q_OBJECT
public:
    // `claves` are the text keys of the characteristic ColAbs as its column record holds them.
    Aviso(KstrContexto& ctx, ClavesAviso claves, QWidget* parent = nullptr);

    int16_t ColAbs = 0;
    QPlainTextEdit* Text1;

    // Reads the texts (database errors reach the caller), then shows the window.
    int exec() override;

private:
    void Carga();
    KstrContexto& ctx_;
    ClavesAviso claves_;
};

}  // namespace kstr
