#pragma once
// The main program's settings records: chart, report and data-selection parameters
// (GRAFPARM.ZUL, SELEDATA.ZUL), the printed page layout of charts (KTIMPRE.ZUL), the colour
// palette in use (ColoresV.ZUL) and the document-folder lists (KTViewer.ZUL).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>

namespace kstr {

// Run-rule tables: entry class * 13 + test, class 1..4, test 1..12.
constexpr int kEntradasRegla = 65;
inline constexpr int EntradaRegla(int clase, int test) { return clase * 13 + test; }

struct GrafParmRec {
    // Stored in GRAFPARM.ZUL (187 items in 82 lines).
    QString LimEspec;          // 1
    QString ColTamano;         // 2
    QString AgrupaAtr = "D";   // 3
    int16_t ColY = 0;          // 4
    int16_t Intervalos = 10;   // 5
    double Sigmas = 3.0;       // 6
    QString AcumPareto = "R";  // 7
    int32_t Reservado = 0;     // 8
    int32_t PuntosGrafica = 0; // 9
    int16_t MarcarCada = 1;    // 10
    QString Etiqueta = "F";    // 11
    QString PatronFecha = "MDH";  // 12
    QString MallaVertical = "S";  // 13
    int16_t IdiomaGraf = 1;    // 14
    QString Alarmas = "S";     // 15
    QString Bitacoras = "S";   // 16
    QString IndiceHab = "CP";  // 17
    QString DistNormal = "S";  // 18
    std::array<int16_t, kEntradasRegla> ReglaActiva{};  // 19..162
    std::array<int16_t, kEntradasRegla> ReglaK{};
    std::array<int16_t, kEntradasRegla> ReglaM{};
    bool ReiniciaAlarma = false;   // 163
    bool UltimoPunto = false;      // 164
    bool VistoBueno = false;       // 165
    bool BitacoraForzosa = false;  // 166
    bool AjustaLimites = false;    // 167
    bool ParetoDefectos = false;   // 168
    bool ParetoCosto = false;      // 169
    QString ParetoClave;           // 170
    int16_t NivelAgrupaIni = 1;    // 171 "a-b"
    int16_t NivelAgrupaFin = 16;
    QString ColEstrato;            // 172
    int32_t Lote105 = 1000;        // 173-175
    QString Nivel105 = "II";
    float NCA105 = 1.0f;
    int32_t Lote414 = 1000;        // 176-178
    QString Nivel414 = "IV";
    float NCA414 = 1.0f;
    int32_t LoteZ19 = 1000;        // 179-181
    QString NivelZ19 = "II";
    float NCAZ19 = 1.0f;
    bool Refresco = false;         // 182-183
    int32_t RefrescoMs = 30000;
    int32_t Lote1916 = 1000;       // 184-186
    int16_t NivelVerif1916 = 4;
    QString Etapa1916 = "N";
    double LambdaEWMA = 0.2;       // 187

    // Not stored; set on every load.
    int16_t ColEtiqueta = 1;
    QString EscalaAuto = "S";
    double EscalaInf = 0, EscalaSup = 0;
    int16_t MinimoHab = 2;
    int16_t HabFuera = 0;
    std::array<int16_t, 5> OpcBitacora{0, 1, 1, 0, 0};   // 1..4
    std::array<int16_t, 4> NivelCritico{0, 0, 1, 1};     // 1..3
    int16_t Degradado = 0;
    int16_t RetrasoX = 0;
    bool SubgrupoHorizontal = false;
};

struct SeleDataRec {
    QString Filtro;
    QString Columnas;
    int16_t ModoIni = 2;
    int32_t NumIni = 1;
    QDateTime FechaIni, FechaIni2, FechaIni3;
    int32_t SubgruposAtras = 25;
    int16_t PeriodoIniDesp = 0;
    int16_t PeriodoIniUnidad = 2;
    int16_t ModoFin = 2;
    int32_t NumFin = 1;
    QDateTime FechaFin, FechaFin2, FechaFin3;
    int32_t SubgruposAdelante = 25;
    int16_t PeriodoFinDesp = 0;
    int16_t PeriodoFinUnidad = 2;
    // Not stored.
    bool Ventana2 = false;
    QDateTime FechaIni4, FechaFin4, FechaIni5, FechaFin5;
};

struct ParamImpreRec {
    int16_t Graficas = 1;          // cells per page, 1..4
    bool Avanzar = true;
    // Per cell 1..4 (index 0 unused): percent of the page; line width in printer units.
    std::array<double, 5> Alto{0, 100, 50, 50, 50};
    std::array<double, 5> MargSup{0, 0, 0, 50, 50};
    std::array<double, 5> Ancho{0, 100, 100, 50, 50};
    std::array<double, 5> MargIzq{0, 0, 0, 0, 50};
    std::array<int16_t, 5> Grosor{0, 1, 1, 1, 1};
    bool ColorByN = false, ColorFG = false, ColorBG = true;
    int16_t CeldaActual = 0;       // not stored
};

struct PaletaRec {
    std::array<uint32_t, 21> Color{};  // colours 0..20 as stored: R + 256 G + 65536 B
    int16_t Registro = 0;              // palette record in use
};

struct VisoresRec {                    // document folders by file extension
    QStringList Extension;             // with leading dot
    QStringList Carpeta;
};

// Installation settings: read once at start, changed by no window.
struct InstalacionRec {
    QString PerfilCliente;             // "", "Brevia", "Corvena Tarsel", "Corvena Quimbalto"
    QString Edicion = "KT";            // KT or KV
    int NivelSeguridad = 1;            // 1 normal, 2 strict
    QString ClaveInicial;              // password of new users; no built-in value
    bool ActivaVentanaLectura = true;
    bool MuestraBannerValor = false;
    bool EnlazaTERDIN = false;
    bool MonitorPesoProm = false;
    bool ColumnasPedido = false;
    bool FechaDobleCertificado = false;
    bool VariosConfiguradores = false;
    // The colour-measurement result file read by the station's channel 38 (Brevia profile);
    // empty: CMC.TXT in the program folder.
    QString ArchivoCMC;
    // The backup folders of production lines 1 to 3 whose newest day file the SQL router's
    // queries may name (CarpetaRSView1..3); empty: none.
    std::array<QString, 3> CarpetaRSView;
    // Serial port n (COMn=device, n from 1 to 20) of every program: the device it opens.
    std::map<int, QString> PuertosSerie;
};

}  // namespace kstr
