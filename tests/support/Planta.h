#pragma once
// A temporary plant folder made from the shipped template (ZUL/, Image/, CCC/), removed when
// the test ends. Tests change its files freely.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace kstr::test {

class PlantaTemporal {
public:
    PlantaTemporal();                       // copy of the template
    explicit PlantaTemporal(bool vacia);    // empty folder when vacia
    QString Dir() const { return dir_.path() + "/"; }   // ends in "/"
    QString Zul() const { return Dir() + "ZUL/"; }
    QString Ruta(const QString& rel) const { return Dir() + rel; }
    void Escribe(const QString& rel, const QByteArray& datos) const;
    QByteArray Lee(const QString& rel) const;

private:
    QTemporaryDir dir_;
};

// Copies a folder tree.
void CopiaArbol(const QString& desde, const QString& hasta);
// Folder where tests leave screenshots and PDFs for a person to look at.
QString CarpetaArtefactos();

}  // namespace kstr::test
