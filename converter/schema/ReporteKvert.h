#pragma once
// The converter's report file KvertReport.txt in its program folder: records are only ever
// appended, each one written whole by its own opening of the file, in Windows-1252 with CR LF
// line ends (a bare LF stays where a writer's text holds one). Nothing here writes a password:
// callers pass texts whose connection strings are already masked.
#include <QString>

namespace kstr {

class ReporteKvert {
public:
    // The report of program folder `dirPrograma` (ending in "/").
    explicit ReporteKvert(const QString& dirPrograma);

    const QString& Ruta() const { return ruta_; }

    // Appends `texto` followed by CR LF, creating the file when missing. False when the file
    // cannot be written (the converter goes on; there is nowhere else to tell).
    bool Escribe(const QString& texto) const;
    // A progress record: the date line, `linea` ("Kvert11a12 Finished"), an empty line.
    bool Progreso(const QString& linea) const;
    // An error record in one write: the date line, the error text, the context lines when
    // given, the action line ("Action: Exit Function" ...) and an empty line.
    bool Error(const QString& texto, const QString& contexto, const QString& accion) const;

    // The date line: now, in the system's short date and long time.
    static QString LineaFecha();

private:
    QString ruta_;
};

inline const QString kArchivoReporte = "KvertReport.txt";
inline const QString kAccionExitFunction = "Action: Exit Function";
inline const QString kAccionExitSub = "Action: Exit Sub";
inline const QString kAccionResumeNext = "Action: Resume Next";

}  // namespace kstr
