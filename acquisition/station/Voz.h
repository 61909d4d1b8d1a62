#pragma once
// Spoken values: a number said in Spanish by playing one recorded word file after another
// (<program folder>/Voz/<WORD>.wav), each word followed by a pause that depends on its length.
// The pauses hold the station's thread; what the ports receive meanwhile waits in their
// buffers. A missing word file, or no player on the machine, leaves a silent pause.
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QProcess;

namespace kstr {

class Reloj;

// The player of the word files: close what played before, open a file by name and start it
// without waiting for its end.
class Reproductor {
public:
    virtual ~Reproductor() = default;
    virtual void Cierra() = 0;
    virtual void Abre(const QString& ruta) = 0;
    virtual void Toca() = 0;
};

// Plays through `aplay` when the machine has it; otherwise, and for a file that is not there,
// nothing sounds.
class ReproductorSistema : public Reproductor {
public:
    ReproductorSistema();
    ~ReproductorSistema() override;
    void Cierra() override;
    void Abre(const QString& ruta) override;
    void Toca() override;

private:
    QString programa_, ruta_;
    std::unique_ptr<QProcess> proceso_;
};

class Voz {
public:
    // `carpeta`: the folder of the word files, ending in "/".
    Voz(Reproductor& reproductor, Reloj& reloj, const QString& carpeta);

    // Fills the word tables; once, when the station window loads.
    void IniciaVoz();
    // Speaks `numero` (0 or more; a negative one with MENOS in front); the whole text is built
    // before the first word plays.
    void DiNumero(double numero);
    // The words DiNumero plays, each followed by one blank: ERROR for 10^12 or more.
    QString TextoDe(double numero) const;
    // The words of the whole part of a number below 10^12, and of a group 0..999 (empty for 0,
    // ERROR above 999).
    QString NumeroEnLetras(double numero) const;
    QString CentenasEnLetras(double numero) const;
    // Plays one word file and waits the word's pause from the start of its playing.
    void DiPalabra(const QString& palabra);
    // The pause after a word, in seconds: 0.2 for one character, 0.5 for 2 or 3, 0.75 for 4 to
    // 7, 1.0 for 8 or more.
    static double Pausa(const QString& palabra);
    // Every word a number can be spoken with, one file each.
    static QStringList Vocabulario();

private:
    Reproductor& reproductor_;
    Reloj& reloj_;
    QString carpeta_;
    std::array<QString, 30> Unidades;
    std::array<QString, 10> Decenas, Centenas;
};

}  // namespace kstr
