#pragma once
// Small routines every window uses: fixed-width text, null-safe values, numbers that cope
// with either decimal separator, dates by language, path pieces, mail-template tags, the
// fields of the command line and font sizes for screen and paper. None keeps state; those
// that report do so through the Interaccion they are given.
#include "platform/Interaccion.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

namespace kstr {

class Reloj;

// ---- text and values ----

// `texto` left-aligned in n characters: padded with blanks or cut to its first n.
QString AjustaAncho(const QString& texto, int n);
// `texto` right-aligned in n characters: padded on the left or cut to its last n.
QString AlineaDer(const QString& texto, int n);
// `texto` centred in n characters (cut to n); left-aligned when it does not fit.
QString Centra(const QString& texto, int n);
// `texto` without every character of code `codigo`.
QString QuitaCaracter(const QString& texto, int codigo);
// Each character of code `codigo` becomes the blanks that bring the text built so far to the
// next multiple of 15 characters (1 to 15 blanks).
QString ExpandeSeparador(const QString& texto, int codigo);
// Every "," replaced by ".".
QString ComaPunto(const QString& texto);

// Field values: a null (or invalid) variant gives "" and 0. NullCero throws ErrorVB 13 for a
// value that is not a number.
QString NullVacio(const QVariant& v);
double NullCero(const QVariant& v);
// The value as a date-time when it is one or a text that reads as one, else now.
QDateTime FechaOHoy(const QVariant& v, const Reloj* reloj = nullptr);
// A date-time from the texts the settings files and users write ("2024-03-01 14:05:09",
// "1/03/2024 14:05", "#2024-03-01#" ...); invalid when the text is not a date.
QDateTime FechaDeTexto(const QString& texto);
// The date-time as the settings files store it: "yyyy-MM-dd hh:mm:ss"; "" when invalid.
QString TextoDeFecha(const QDateTime& d);

// Greatest whole number not above x; ErrorVB 6 outside the 32-bit range.
int32_t EnteroLargo(double x);
inline bool Entre(double x, double bajo, double alto) { return bajo <= x && x <= alto; }
// Swaps a and b when a < b, so that a >= b afterwards.
void OrdenaDesc(double& a, double& b);

// The locale whose number rules "the system" stands for (the user's locale unless set).
const QLocale& LocaleSistema();
void PonLocaleSistema(const QLocale& l);

// The text as a number by the system's rules; on overflow +-1.797E308; otherwise the value of
// its leading number read with "." as decimal point (0 when there is none).
double ValNum(const QString& texto);
// The number the text starts with, read with "." as decimal point; 0 when it starts with none.
double Val(const QString& texto);
// The leading number of the text with its decimal separator made the system's. A text with an
// exponent ("E" followed by a non-zero number) is warned about and still converted.
QString CorrigeDecimal(const QString& texto, Interaccion& ui);

// ---- dates ----

// "d/MM/yyyy".
QString FechaCorta(const QDate& d);
// Date and time in the form of language `idioma`: 1, 2, 3, 6, 7 "dd-mmm-yyyy  hh:mm:ss" (month
// abbreviated in that language), 4, 5 "yyyy-mm-dd  hh:mm:ss"; any other number is reported
// and gives "".
QString FecLang(const QDateTime& d, int idioma, Interaccion& ui);

// ---- paths and documents ----

// The trimmed path ending in "/" (left as it is when it already ends in ":" or "/").
QString Slash(const QString& ruta);
// The path up to and including its last ":" or "/"; "" when it has neither.
QString sExtraeRuta(const QString& ruta);
// The part after the last "/"; the whole text when there is none.
QString NombreArchivo(const QString& ruta);
// True when the trimmed key can name one file or folder: not empty, no "/" or "\\", not "."
// or "..". Catalog keys become file names; one that is not is never used as a path.
bool ClaveEsNombre(const QString& clave);
// The program folder: $KSTR_HOME, else the executable's folder, ending in "/".
QString DirProgramaInicial();
// Creates one folder level when missing; a failure is reported and answered false.
bool CreaDir(const QString& ruta, Interaccion& ui);
// Opens the file with the desktop's default program (or starts it with `parametros` when it
// is itself a program), in its own folder; true when it was handed over. False also when the
// desktop's opener is missing or says it could not open the file (no program for it).
bool AbreDocumento(const QString& archivo, const QString& parametros = QString());
// The desktop's opener (xdg-open) asked for the file `ruta`: false when it cannot be started
// or ends with a failure within a few seconds; true when it succeeds or is still at work
// then (the document's program is running; it is left to run).
bool AbreConEscritorio(const QString& ruta);

// ---- mail template tags ----

// The first tag of the line ("<Body>"); "Err No hay <" / "Err No hay >" when there is none.
QString TagDeLinea(const QString& linea);
// The text after `tag` up to its closing tag (or the line end); "Err No " + tag when absent.
QString ValorDeTag(const QString& linea, const QString& tag);

// ---- command line ----

// Field k (from 1) of the comma-separated command line, trimmed; "" when there are fewer.
QString ParamComando(const QString& lineaComando, int k);
QString ParamComando(const QStringList& argumentos, int k);

// ---- fonts ----

// The print-font properties every printing or drawing window carries.
struct FuenteVentana {
    QString FuenteFont = "Arial";
    double FuentePtos = 8;
    bool FuenteNegr = false;
    bool FuenteItal = false;
};

// Font dialog preset with the window's font; the choice is stored back. False when cancelled.
bool EligeFuente(Interaccion& ui, FuenteVentana& f);
// Screen font of a control of `anchoTwips` x `altoTwips` for the window's font: the size
// scales with the smaller of width / 9195 and height / 6150. Size 0 when it cannot be sized.
QFont FuenteControl(const FuenteVentana& f, double anchoTwips, double altoTwips);
// Printer font for the window's font on a printer of the given size (twips) whose logical
// page is escalaAncho x escalaAlto units.
QFont FuenteImpresora(const FuenteVentana& f, double anchoImpresora, double altoImpresora, double escalaAncho,
                      double escalaAlto);

struct MedidasPagina {
    int caracteres = 132;   // characters per line
    int renglones = 70;     // rows per page
};
// Page capacity of a text report in the printer font: anchoTexto is the width of
// "MMMMM12345" and altoTexto the height of "A", in the same units as the page scale. Lines use
// 90 % of the width, rounded down to a multiple of `paso` (at least `paso`); rows are raised
// above `renglonesMinimos`. With no printer to ask (sizes 0) 132 characters and 70 rows.
MedidasPagina MedidasHoja(int paso, int renglonesMinimos, double escalaAncho, double escalaAlto, double anchoTexto,
                          double altoTexto);

}  // namespace kstr
