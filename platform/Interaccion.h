#pragma once
// The one seam through which every program talks to the person in front of it: message
// boxes, input boxes, questions, timed messages, file/colour/font choices, the busy pointer
// and the beep. The GUI answers with real dialogs; tests and unattended runs answer from a
// script (InteraccionGuion) and keep a record of everything that was shown.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

namespace kstr {

// Message box style, as the classic message-box flags: buttons + icon + default button.
namespace mb {
constexpr int OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512;
}  // namespace mb

// Answers of a message box.
enum class Respuesta { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The buttons a message style offers, in order.
std::vector<Respuesta> BotonesDe(int estilo);

// The answer a box gives when nobody chooses: its default button.
Respuesta RespuestaPredeterminada(int estilo);

struct SolicitudEntrada {
    QString prompt;
    QString titulo;
    QString predeterminado;
    std::optional<int> xTwips, yTwips;  // screen position; centred when absent
    std::optional<QColor> colorFondo;
    QString passwordChar;               // non-empty masks the entry; the answer is never recorded
};

struct ResultadoEntrada {
    bool aceptado = false;
    QString texto;  // empty after cancel
};

struct SolicitudArchivo {
    QString titulo;
    QString filtro;   // Qt filter text, e.g. "Texto (*.txt);;Todos (*)"
    QString carpeta;
    QString nombre;
    bool guardar = false;
};

struct FuenteElegida {
    QString nombre;
    double puntos = 8;
    bool negrita = false;
    bool cursiva = false;
};

class Interaccion {
public:
    virtual ~Interaccion() = default;

    // A message box; answers the button chosen (or the default one in unattended runs).
    virtual Respuesta Mensaje(const QString& texto, int estilo = mb::OK, const QString& titulo = QString()) = 0;
    // An input box; cancel answers aceptado = false and an empty text.
    virtual ResultadoEntrada Entrada(const SolicitudEntrada& s) = 0;
    // A message that closes itself after `segundos` (0 = only when the user closes it).
    virtual void MensajeTemporal(const QString& texto, int icono, double segundos) = 0;
    // File, colour and font dialogs; nullopt when cancelled.
    virtual std::optional<QString> Archivo(const SolicitudArchivo& s) = 0;
    virtual std::optional<QColor> Color(const QColor& inicial) = 0;
    virtual std::optional<FuenteElegida> Fuente(const FuenteElegida& inicial) = 0;
    virtual void Beep() = 0;
    // Busy pointer: nested calls are counted.
    virtual void Ocupado(bool on) = 0;
};

// RAII busy pointer.
class PunteroOcupado {
public:
    explicit PunteroOcupado(Interaccion& i) : i_(i) { i_.Ocupado(true); }
    ~PunteroOcupado() { i_.Ocupado(false); }
    PunteroOcupado(const PunteroOcupado&) = delete;
    PunteroOcupado& operator=(const PunteroOcupado&) = delete;

private:
    Interaccion& i_;
};

// Scripted answers for tests and unattended runs. Each request takes the next queued answer
// of its kind; with none queued it takes the default (default button, cancel for inputs
// and dialogs). Everything shown is recorded in `Mostrados`.
class InteraccionGuion : public Interaccion {
public:
    enum class Tipo { Mensaje, Entrada, Temporal, Archivo, Color, Fuente, Beep };
    struct Mostrado {
        Tipo tipo;
        QString texto;   // message or prompt
        QString titulo;
        int estilo = 0;  // message style or icon
        double segundos = 0;
    };

    void Responde(Respuesta r) { respuestas_.push_back(r); }
    void Escribe(const QString& texto) { entradas_.push_back(ResultadoEntrada{true, texto}); }
    void CancelaEntrada() { entradas_.push_back(ResultadoEntrada{}); }
    void EligeArchivo(std::optional<QString> ruta) { archivos_.push_back(std::move(ruta)); }
    void EligeColor(std::optional<QColor> c) { colores_.push_back(c); }
    void EligeFuente(std::optional<FuenteElegida> f) { fuentes_.push_back(std::move(f)); }

    Respuesta Mensaje(const QString& texto, int estilo = mb::OK, const QString& titulo = QString()) override;
    ResultadoEntrada Entrada(const SolicitudEntrada& s) override;
    void MensajeTemporal(const QString& texto, int icono, double segundos) override;
    std::optional<QString> Archivo(const SolicitudArchivo& s) override;
    std::optional<QColor> Color(const QColor& inicial) override;
    std::optional<FuenteElegida> Fuente(const FuenteElegida& inicial) override;
    void Beep() override;
    void Ocupado(bool on) override { nivelOcupado += on ? 1 : -1; }

    std::vector<Mostrado> Mostrados;
    int nivelOcupado = 0;

    // Messages of kind Mensaje/Temporal only, in order.
    QStringList Textos() const;
    // True when some shown text contains `fragmento`.
    bool Mostro(const QString& fragmento) const;
    void Limpia() { Mostrados.clear(); }
    size_t Pendientes() const {
        return respuestas_.size() + entradas_.size() + archivos_.size() + colores_.size() + fuentes_.size();
    }

private:
    std::deque<Respuesta> respuestas_;
    std::deque<ResultadoEntrada> entradas_;
    std::deque<std::optional<QString>> archivos_;
    std::deque<std::optional<QColor>> colores_;
    std::deque<std::optional<FuenteElegida>> fuentes_;
};

}  // namespace kstr
