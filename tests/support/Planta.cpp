#include "support/Planta.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace kstr::test {

void CopiaArbol(const QString& desde, const QString& hasta) {
    QDir().mkpath(hasta);
    QDirIterator it(desde, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString p = it.next();
        QString rel = QDir(desde).relativeFilePath(p);
        QFileInfo fi(p);
        if (fi.isDir()) QDir().mkpath(hasta + "/" + rel);
        else {
            QFile::remove(hasta + "/" + rel);
            if (!QFile::copy(p, hasta + "/" + rel)) throw std::runtime_error("copy failed: " + p.toStdString());
            QFile::setPermissions(hasta + "/" + rel, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
}

PlantaTemporal::PlantaTemporal() : PlantaTemporal(false) {}

PlantaTemporal::PlantaTemporal(bool vacia) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    if (!vacia) CopiaArbol(KSTR_PLANT_TEMPLATE, dir_.path());
}

void PlantaTemporal::Escribe(const QString& rel, const QByteArray& datos) const {
    QDir().mkpath(QFileInfo(Ruta(rel)).path());
    QFile f(Ruta(rel));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write " + rel.toStdString());
    f.write(datos);
}

QByteArray PlantaTemporal::Lee(const QString& rel) const {
    QFile f(Ruta(rel));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QString CarpetaArtefactos() {
    QString d = qEnvironmentVariable("KSTR_ARTIFACTS");
    if (d.isEmpty()) d = QDir::tempPath() + "/kstr-artifacts";
    QDir().mkpath(d);
    return d;
}

}  // namespace kstr::test
