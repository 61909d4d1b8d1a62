#include "routers/LectorExcel.h"

#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/office/Libro.h"
#include "routers/LecturaProc.h"
#include "routers/TavRuteador.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <memory>
#include <optional>

namespace kstr {

namespace {

constexpr double kSegundosAviso = 5;

struct Celda {
    int fila = 0, col = 0;
};

Celda LeeCelda(const QString& ref) {
    Celda c;
    if (!office::LeeReferencia(ref.trimmed(), c.fila, c.col))
        throw ErrorVB(office::err::ErrorAplicacion, QString::fromUtf8("Referencia de celda no válida: ") + ref, "kstr");
    return c;
}

// A mark written in memory, with the value it marks as it was read.
struct Marca {
    QString hojaControl, hoja;
    Celda control, valor;
    QString texto;
};

// The identity of a file's content on disk: a save by someone else changes it.
struct Huella {
    QDateTime cambio;
    qint64 largo = -1;
    bool operator==(const Huella&) const = default;
};
Huella HuellaDe(const QString& ruta) {
    const QFileInfo f(ruta);
    return {f.lastModified(), f.exists() ? f.size() : -1};
}

// The workbook the read holds: read once for consecutive channels of its path.
struct LibroAbierto {
    std::optional<QString> ruta;            // as the channel names it; none before the first
    std::unique_ptr<office::Libro> libro;
    std::optional<ErrorVB> fallo;           // why it could not be read
    Huella huella;
    std::vector<Marca> marcas;
    size_t canal = 0;                       // the last channel that used it
};

class LecturaExcel {
public:
    LecturaExcel(TavRuteador& w, RuteadorContexto& ctx, int reloj) : w_(w), ctx_(ctx), reloj_(reloj) {}

    ResumenExcel Corre() {
        const QString clave = QString::number(reloj_);
        const size_t n = w_.Canales.FuenteControl.size();
        for (size_t i = 1; i < n && i < w_.Canales.FuenteDato.size(); ++i) {
            if (w_.Canales.FuenteControl[i].Texto[7] != clave) continue;
            PunteroOcupado ocupado(*ctx_.ui);
            Canal(i);
        }
        Cierra();
        return r_;
    }

private:
    void Canal(size_t i) {
        const FuenteCanal& dato = w_.Canales.FuenteDato[i];
        const FuenteCanal& control = w_.Canales.FuenteControl[i];
        if (!abierto_.ruta || dato.Texto[1] != *abierto_.ruta) {
            Cierra();
            Abre(dato.Texto[1]);
        }
        abierto_.canal = i;
        if (!abierto_.libro) {
            Avisa(i, *abierto_.fallo);
            return;
        }
        office::Libro& l = *abierto_.libro;
        const bool conControl = !control.Texto[2].isEmpty();
        std::optional<Celda> celdaControl;
        if (conControl) {
            try {
                const Celda c = LeeCelda(control.Texto[3]);
                const QString marca = l.TextoMostrado(control.Texto[2], c.fila, c.col);
                if (marca == "C") return;   // taken already
                celdaControl = c;
            } catch (const std::exception& e) {
                // No control cell: the value is still handed on; there is nothing to mark.
                Avisa(i, ComoErrorVB(e));
            }
        }
        Celda celda;
        QString texto;
        try {
            celda = LeeCelda(dato.Texto[3]);
            texto = l.TextoMostrado(dato.Texto[2], celda.fila, celda.col);
        } catch (const std::exception& e) {
            Avisa(i, ComoErrorVB(e));
            return;
        }
        if (texto.trimmed().isEmpty()) return;
        w_.lblDato->setText(texto);
        QLabel* const etiquetas[] = {w_.lblFormato, w_.lblMaquina, w_.lblProducto};
        for (int k = 0; k < 3; ++k) {
            const QString& ref = dato.Texto[size_t(4 + k)];
            // A reference that cannot be read leaves its key to the channel row.
            etiquetas[k]->clear();
            if (ref.isEmpty()) continue;
            try {
                const Celda c = LeeCelda(ref);
                etiquetas[k]->setText(l.TextoMostrado(dato.Texto[2], c.fila, c.col));
            } catch (const std::exception& e) {
                Avisa(i, ComoErrorVB(e));
            }
        }
        try {
            w_.LabelLee(reloj_, int(i));
        } catch (const std::exception& e) {
            // Not handled: no mark, so that the value is offered again.
            Avisa(i, ComoErrorVB(e));
            return;
        }
        if (!celdaControl) return;
        try {
            l.EscribeTexto(control.Texto[2], celdaControl->fila, celdaControl->col, "C");
            abierto_.marcas.push_back({control.Texto[2], dato.Texto[2], *celdaControl, celda, texto});
        } catch (const std::exception& e) {
            Avisa(i, ComoErrorVB(e));
        }
    }

    void Abre(const QString& ruta) {
        abierto_ = LibroAbierto{};
        abierto_.ruta = ruta;
        try {
            // A path without its folder names a workbook of the plant folder.
            const QString archivo = BuscaArchivo(QDir(ctx_.Dir.DirPrograma).filePath(ruta));
            abierto_.huella = HuellaDe(archivo);
            abierto_.libro = std::make_unique<office::Libro>(archivo);
            ++r_.Aperturas;
        } catch (const std::exception& e) {
            abierto_.libro.reset();
            abierto_.fallo = ComoErrorVB(e);
        }
    }

    // Saves the open workbook when it holds marks, and forgets it.
    void Cierra() {
        LibroAbierto a = std::move(abierto_);
        abierto_ = LibroAbierto{};
        if (!a.libro || !a.libro->Modificado()) return;
        try {
            office::Libro* destino = a.libro.get();
            std::unique_ptr<office::Libro> fresco;
            if (HuellaDe(a.libro->Ruta()) != a.huella) {
                // Written by someone else meanwhile: their content stays, and a mark goes only
                // where the value is still the one that was read.
                fresco = std::make_unique<office::Libro>(a.libro->Ruta());
                for (const Marca& m : a.marcas) {
                    if (fresco->TextoMostrado(m.hoja, m.valor.fila, m.valor.col) != m.texto) continue;
                    fresco->EscribeTexto(m.hojaControl, m.control.fila, m.control.col, "C");
                }
                destino = fresco.get();
                if (!destino->Modificado()) return;
            }
            destino->Guarda();
            ++r_.Guardados;
        } catch (const std::exception& e) {
            Avisa(a.canal, ComoErrorVB(e));
        }
    }

    void Avisa(size_t i, const ErrorVB& e) {
        const FuenteCanal& dato = w_.Canales.FuenteDato[i];
        const FuenteCanal& control = w_.Canales.FuenteControl[i];
        QString t = "TavExcel. bReloj_Click(" + QString::number(reloj_) + ") " + ctx_.T(13) + " " + QString::number(i) + "\n";
        if (!control.Texto[2].isEmpty())
            t += "Libro: " + dato.Texto[1] + ", " + control.Texto[1] + "\nHoja:  " + dato.Texto[2] + ", " +
                 control.Texto[2] + "\nCelda: " + dato.Texto[3] + ", " + control.Texto[3] + "\n\n";
        else
            t += "Libro: " + dato.Texto[1] + "\nHoja:  " + dato.Texto[2] + "\nCelda: " + dato.Texto[3] + "\n\n";
        t += QString::number(e.Numero()) + ".- " + e.Descripcion();
        ctx_.ui->MensajeTemporal(t, mb::Exclamation, kSegundosAviso);
    }

    TavRuteador& w_;
    RuteadorContexto& ctx_;
    const int reloj_;
    LibroAbierto abierto_;
    ResumenExcel r_;
};

}  // namespace

ResumenExcel LeeRelojExcel(TavRuteador& w, RuteadorContexto& ctx, int reloj) { return LecturaExcel(w, ctx, reloj).Corre(); }

}  // namespace kstr
