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

// Every error number the platform raises or acts on, by name: the run-time numbers, the
// port numbers and, in `ado::err`, the database provider's numbers. Code and tests use these
// names, never the bare numbers.
namespace err {
constexpr long SinNumero = -1;                   // a failure that carries no number of its own
constexpr long LlamadaNoValida = 5;              // invalid procedure call or argument
constexpr long Desbordamiento = 6;
constexpr long SubindiceFueraDeRango = 9;
constexpr long DivisionPorCero = 11;
constexpr long TipoNoCoincide = 13;
constexpr long NombreArchivoIncorrecto = 52;
constexpr long ArchivoNoEncontrado = 53;
constexpr long ErrorES = 57;                     // device input/output error
constexpr long FinDeArchivo = 62;
constexpr long NumeroArchivoIncorrecto = 64;
constexpr long DiscoLleno = 61;
constexpr long DemasiadosArchivos = 67;
constexpr long DispositivoNoDisponible = 68;
constexpr long PermisoDenegado = 70;             // the file is locked by another program
constexpr long DiscoNoPreparado = 71;
constexpr long AccesoDenegado = 75;
constexpr long RutaNoEncontrada = 76;
constexpr long ObjetoNoEstablecido = 91;         // object variable not set
constexpr long UsoNoValidoDeNull = 94;
constexpr long ValorPropiedadNoValido = 380;
constexpr long VentanaMinimizada = 384;          // a minimised or maximised window cannot be sized
constexpr long VentanaYaVisible = 400;           // the window is already shown
constexpr long SinInterfaz = 430;                // the object lacks the expected interface
constexpr long ArgumentosIncorrectos = 450;      // wrong number of arguments
constexpr long ImagenNoValida = 481;
constexpr long ErrorImpresora = 482;
// Serial port.
constexpr long PuertoAbiertoOperacion = 8000;
constexpr long NumeroPuertoNoValido = 8002;
constexpr long PuertoYaAbierto = 8005;
constexpr long DispositivoNoAbierto = 8012;
constexpr long EstadoNoAplicable = 8015;
// TCP client.
constexpr long EstadoConexionIncorrecto = 40006;
constexpr long OperacionNoValidaEnEstado = 40020;
}  // namespace err

namespace ado::err {
constexpr long ArgumentoInvalido = 3001;         // bad argument (filter, sort, bookmark ...)
constexpr long SinFilaActual = 3021;             // BOF or EOF, no current record
constexpr long DiscoLleno = 3026;                // not enough space on disk
constexpr long SoloLectura = 3027;               // database or object is read-only
constexpr long ClaveIncorrecta = 3031;           // not a valid database password
constexpr long ArchivoEnUso = 3045;              // file already in use by another connection
constexpr long ArchivoDanado = 3049;             // database damaged or not a database
constexpr long PocosParametros = 3061;           // a name in the statement is no column
constexpr long CampoPequeno = 3163;              // text longer than the field's size
constexpr long RegistroBorrado = 3167;           // the record was deleted
constexpr long TablaEnUso = 3211;                // the table is locked by another user
constexpr long OperacionNoPermitida = 3219;      // not allowed in this context
constexpr long NoActualizable = 3251;            // record set cannot be updated
constexpr long ElementoNoEncontrado = 3265;      // no field of that name or index
constexpr long FormatoNoReconocido = 3343;       // unrecognised database format
constexpr long ObjetoNoValido = 3420;            // object invalid or no longer set
constexpr long AccionCancelada = 3426;           // cancelled by an associated object
constexpr long ConversionValor = 3421;           // value of the wrong type for the field
constexpr long ObjetoCerrado = 3704;             // object closed
constexpr long ConexionCerrada = 3709;           // the connection is closed or invalid
constexpr long FalloNoEspecificado = -2147467259;   // 0x80004005 provider failure
constexpr long LoginRechazado = -2147217843;        // 0x80040E4D login failed
constexpr long ProveedorNoCarga = -2147220999;      // 0x80040154 provider library not loaded
constexpr long ObjetoNoExiste = -2147217865;        // 0x80040E37 table or object missing
constexpr long ErrorEnComando = -2147217900;        // 0x80040E14 syntax error in statement
constexpr long FaltaParametro = -2147217904;        // 0x80040E10 unknown name / no value given
constexpr long TipoNoCoincide = -2147217913;        // 0x80040E07 conversion failed
constexpr long FilaNoEncontrada = -2147217864;      // 0x80040E38 row changed or deleted by others
constexpr long ValorDuplicado = -2147217873;        // 0x80040E2F integrity (key, not null)
constexpr long Bloqueado = -2147217887;             // 0x80040E21 busy, try again
constexpr long ProveedorOcupado = -2147217888;      // 0x80040E20 the provider is still busy
constexpr long PermisoDenegado = -2147217911;       // 0x80040E09 permission denied
}  // namespace ado::err

// The report block every error handler shows: place, two line breaks, source, a line
// break, number ".- " description. `extra` is appended after two more line breaks when given.
QString TextoError(const QString& lugar, const ErrorVB& e, const QString& extra = QString());
QString TextoError(const QString& lugar, const std::exception& e, const QString& extra = QString());

}  // namespace kstr
