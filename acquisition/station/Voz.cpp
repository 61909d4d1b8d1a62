#include "acquisition/station/Voz.h"

#include "core/base/Reloj.h"
#include "platform/Texto.h"

#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>

namespace kstr {

namespace {
const char* const kUnidades[] = {"UNO",        "DOS",       "TRES",         "CUATRO",      "CINCO",       "SEIS",
                                 "SIETE",      "OCHO",      "NUEVE",        "DIEZ",        "ONCE",        "DOCE",
                                 "TRECE",      "CATORCE",   "QUINCE",       "DIECISEIS",   "DIECISIETE",  "DIECIOCHO",
                                 "DIECINUEVE", "VEINTE",    "VEINTIUNO",    "VEINTIDOS",   "VEINTITRES",  "VEINTICUATRO",
                                 "VEINTICINCO", "VEINTISEIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
const char* const kDecenas[] = {"DIEZ",    "VEINTE",  "TREINTA", "CUARENTA", "CINCUENTA",
                                "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
const char* const kCentenas[] = {"CIENTO",      "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS", "QUINIENTOS",
                                 "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};
const char* const kOtras[] = {"CIEN", "UN", "Y", "MIL", "MILLON", "MILLONES", "PUNTO", "CERO", "ERROR", "MENOS"};
constexpr double kBillon = 1e12;
}  // namespace

ReproductorSistema::ReproductorSistema() : programa_(QStandardPaths::findExecutable("aplay")) {}

ReproductorSistema::~ReproductorSistema() { Cierra(); }

void ReproductorSistema::Cierra() {
    if (proceso_ && proceso_->state() != QProcess::NotRunning) {
        proceso_->kill();
        proceso_->waitForFinished(200);
    }
    proceso_.reset();
}

void ReproductorSistema::Abre(const QString& ruta) { ruta_ = BuscaArchivo(ruta); }

void ReproductorSistema::Toca() {
    if (programa_.isEmpty() || !QFileInfo(ruta_).isFile()) return;
    proceso_ = std::make_unique<QProcess>();
    proceso_->setStandardOutputFile(QProcess::nullDevice());
    proceso_->setStandardErrorFile(QProcess::nullDevice());
    proceso_->start(programa_, {"-q", ruta_});
}

Voz::Voz(Reproductor& reproductor, Reloj& reloj, const QString& carpeta)
    : reproductor_(reproductor), reloj_(reloj), carpeta_(carpeta) {}

void Voz::IniciaVoz() {
    Unidades[0] = Decenas[0] = Centenas[0] = QString();
    for (size_t i = 0; i < std::size(kUnidades); ++i) Unidades[i + 1] = QString::fromLatin1(kUnidades[i]) + " ";
    for (size_t i = 0; i < std::size(kDecenas); ++i) Decenas[i + 1] = QString::fromLatin1(kDecenas[i]) + " ";
    for (size_t i = 0; i < std::size(kCentenas); ++i) Centenas[i + 1] = QString::fromLatin1(kCentenas[i]) + " ";
}

QStringList Voz::Vocabulario() {
    QStringList r;
    for (const char* w : kUnidades) r << QString::fromLatin1(w);
    for (const char* w : kDecenas) r << QString::fromLatin1(w);
    for (const char* w : kCentenas) r << QString::fromLatin1(w);
    for (const char* w : kOtras) r << QString::fromLatin1(w);
    r.removeDuplicates();
    r.sort();
    return r;
}

QString Voz::CentenasEnLetras(double numero) const {
    const long x = long(std::trunc(numero));
    if (x > 999) return "ERROR ";
    if (x == 100) return "CIEN ";
    if (x == 1) return "UN ";
    if (x <= 0) return {};
    const long c = x / 100, d = (x - 100 * c) / 10, u = x - 100 * c - 10 * d;
    if (d <= 2) return Centenas[size_t(c)] + Unidades[size_t(10 * d + u)];
    if (u > 0) return Centenas[size_t(c)] + Decenas[size_t(d)] + "Y " + Unidades[size_t(u)];
    return Centenas[size_t(c)] + Decenas[size_t(d)];
}

QString Voz::NumeroEnLetras(double numero) const {
    const double n = std::trunc(numero);
    const double g1 = std::trunc(n / 1e9);
    const double g2 = std::trunc((n - g1 * 1e9) / 1e6);
    const double g3 = std::trunc((n - g1 * 1e9 - g2 * 1e6) / 1000);
    const double g4 = n - g1 * 1e9 - g2 * 1e6 - g3 * 1000;
    QString t;
    if (g1 > 0) t = CentenasEnLetras(g1) + "MIL " + CentenasEnLetras(g2) + "MILLONES ";
    else if (g2 == 1) t = CentenasEnLetras(1) + "MILLON ";
    else if (g2 > 1) t = CentenasEnLetras(g2) + "MILLONES ";
    if (g3 == 1 && t.isEmpty()) t = "MIL ";
    else if (g3 > 0) t += CentenasEnLetras(g3) + "MIL ";
    if (g4 == 1) t += "UNO ";
    else t += CentenasEnLetras(g4);
    return t.isEmpty() ? QString("CERO ") : t;
}

QString Voz::TextoDe(double numero) const {
    if (!std::isfinite(numero) || std::fabs(numero) >= kBillon) return "ERROR ";
    if (numero < 0) return "MENOS " + TextoDe(-numero);
    // Plain decimal form, no trailing zeros.
    const QString plano = QString::number(numero, 'f', QLocale::FloatingPointShortest);
    const qsizetype punto = plano.indexOf('.');
    QString t = NumeroEnLetras(plano.left(punto < 0 ? plano.size() : punto).toDouble());
    if (punto >= 0) {
        QString dec = plano.mid(punto + 1);
        t += "PUNTO ";
        while (dec.startsWith('0')) {
            t += "CERO ";
            dec.remove(0, 1);
        }
        // Decimals are not limited: from 13 digits on the group above 999 reads ERROR.
        if (!dec.isEmpty()) t += NumeroEnLetras(dec.toDouble());
    }
    return t;
}

void Voz::DiNumero(double numero) {
    const QString texto = TextoDe(numero);
    for (const QString& w : texto.split(' ', Qt::SkipEmptyParts)) DiPalabra(w);
}

double Voz::Pausa(const QString& palabra) {
    const qsizetype n = palabra.size();
    if (n <= 1) return 0.2;
    if (n <= 3) return 0.5;
    if (n <= 7) return 0.75;
    return 1.0;
}

void Voz::DiPalabra(const QString& palabra) {
    reproductor_.Cierra();
    reproductor_.Abre(carpeta_ + palabra + ".wav");
    reproductor_.Toca();
    Espera(Pausa(palabra), reloj_);
}

}  // namespace kstr
