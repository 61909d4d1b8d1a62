#pragma once
// Shared reading of fixed-record files (the statistical tables of the settings folder, the
// legacy sheet files): record k of length L starts at byte (k - 1) * L + 1.
#include "core/base/Reloj.h"
#include "core/settings/Idioma.h"
#include "platform/ErrorVB.h"
#include "platform/Interaccion.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace kstr {

// Who hears about a file that cannot be opened, and how long a locked file is waited for.
struct EntornoDat {
    Interaccion* ui = nullptr;
    const TablaIdioma* Lang = nullptr;
    QString DirParam;          // settings folder, ending in "/": the tables live there
    int Intentos = 50;         // opening attempts while another program holds the file locked
    int EsperaMs = 200;        // pause between attempts; window events run meanwhile
    Reloj* RelojPropio = nullptr;   // the program's clock; nullptr: the system clock

    Reloj& Hora() const { return RelojPropio ? *RelojPropio : RelojDelSistema(); }

    // From any program's context that holds `ui`, `Lang`, `Dir.DirParam` and `RelojPropio`.
    template <class Contexto>
    static EntornoDat De(const Contexto& ctx) {
        EntornoDat e;
        e.ui = ctx.ui;
        e.Lang = &ctx.Lang;
        e.DirParam = ctx.Dir.DirParam;
        e.RelojPropio = ctx.RelojPropio;
        return e;
    }
};

// A failure that has already been shown to the user: whoever catches it abandons the one
// computation that needed the file and shows nothing more.
class ErrorInformado : public ErrorVB {
public:
    using ErrorVB::ErrorVB;
};

// A file open for shared reading; closed when the object goes. One from OpenTabla may be a
// copy in memory of a table file read before.
class ArchivoDat {
public:
    ArchivoDat(ArchivoDat&& o) noexcept;
    ArchivoDat& operator=(ArchivoDat&& o) noexcept;
    ArchivoDat(const ArchivoDat&) = delete;
    ArchivoDat& operator=(const ArchivoDat&) = delete;
    ~ArchivoDat();

    // `largo` bytes from byte `byte1` (counted from 1); fewer, or none, past the end of the
    // file or before its start. A read failure throws ErrorVB 57.
    QByteArray Lee(qint64 byte1, int largo) const;
    QByteArray Registro(qint64 k, int largoRegistro) const { return Lee((k - 1) * largoRegistro + 1, largoRegistro); }
    const QString& Ruta() const { return ruta_; }
    // Which reading of the file a copy in memory holds (a new number whenever the file
    // changed and was read again); 0 for a file read from disk.
    uint64_t Lectura() const { return lectura_; }

private:
    friend ArchivoDat OpenDat(const QString& ruta, const EntornoDat& e);

// A table file that no program writes while it is read (the statistical and sampling
// tables): read whole on its first opening and again whenever its size, inode or change
// times differ, and served from that copy in between. A file that cannot be opened is
// reported as OpenDat reports it.
ArchivoDat OpenTabla(const QString& ruta, const EntornoDat& e);
    friend ArchivoDat OpenTabla(const QString& ruta, const EntornoDat& e);
    ArchivoDat(int fd, QString ruta) : fd_(fd), ruta_(std::move(ruta)) {}
    int fd_ = -1;
    QString ruta_;
    std::shared_ptr<const QByteArray> datos_;   // the copy in memory, when one
    uint64_t lectura_ = 0;
};

// Opens `ruta` (looked up case-insensitively) for shared reading. While another program
// holds the file locked it tries again every EsperaMs, at most Intentos times. A missing
// file, a file still locked after the last try, or any other failure is reported through
// e.ui ("Index. OpenDat." and the path) and ErrorInformado is thrown.
ArchivoDat OpenDat(const QString& ruta, const EntornoDat& e);

// A table file that no program writes while it is read (the statistical and sampling
// tables): read whole on its first opening and again whenever its size, inode or change
// times differ, and served from that copy in between. A file that cannot be opened is
// reported as OpenDat reports it.
ArchivoDat OpenTabla(const QString& ruta, const EntornoDat& e);

// The number conversion of the table files: leading blanks skipped, "." as decimal point,
// stops at the first character it does not understand; a blank field is 0.
double ValCampo(const QByteArray& texto);
// Field of `ancho` characters starting at character `desde1` (from 1) of a record; a field
// the record does not hold reads as 0.
double CampoRegistro(const QByteArray& registro, int desde1, int ancho);

}  // namespace kstr
