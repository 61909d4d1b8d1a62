#pragma once
// An error as the suite reports it: a number, the source that raised it and a description.
// Database errors keep the provider's numbers (3031 wrong password, 3049/3343 damaged file,
// -2147467259 generic provider failure ...); file errors keep the classic run-time numbers
// (52, 53, 62, 64, 71, 75, 76).
#include <QString>
#include <exception>
#include <string>

namespace kstr {

class ErrorVB : public std::exception {
public:
    ErrorVB(long numero, QString descripcion, QString fuente = QString())
        : numero_(numero), descripcion_(std::move(descripcion)), fuente_(std::move(fuente)),
          utf8_(QString::number(numero_).append(".- ").append(descripcion_).toStdString()) {}

    long Numero() const noexcept { return numero_; }
    const QString& Descripcion() const noexcept { return descripcion_; }
    const QString& Fuente() const noexcept { return fuente_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    long numero_;
    QString descripcion_;
    QString fuente_;
    std::string utf8_;
};

// Run-time file error numbers used across the suite.
namespace err {
constexpr long NombreArchivoIncorrecto = 52;
constexpr long ArchivoNoEncontrado = 53;
constexpr long FinDeArchivo = 62;
constexpr long NumeroArchivoIncorrecto = 64;
constexpr long DiscoLleno = 61;
constexpr long DiscoNoPreparado = 71;
constexpr long AccesoDenegado = 75;
constexpr long RutaNoEncontrada = 76;
constexpr long TipoNoCoincide = 13;
constexpr long Desbordamiento = 6;
constexpr long DivisionPorCero = 11;
}  // namespace err

// The report block every error handler shows: place, two line breaks, source, a line
// break, number ".- " description. `extra` is appended after two more line breaks when given.
QString TextoError(const QString& lugar, const ErrorVB& e, const QString& extra = QString());
QString TextoError(const QString& lugar, const std::exception& e, const QString& extra = QString());

}  // namespace kstr
