// Text certificate templates: header reading, a table of template lines over a few records
// and figures turned into certificate lines, and a table of alarm rules (true, false or
// refused), on a comma locale too.
#include "platform/ErrorVB.h"
#include "core/output/Salida.h"
#include "reports/CertiProc.h"
#include "reports/ReportesHojaProc.h"

#include <QLocale>
#include <cmath>
#include <random>
#include <ostream>
#include <gtest/gtest.h>

// Runs small templates through CertiProc and its helpers and compares the lines, error numbers and
// callback reports with expectations written out by hand. The fixture fills one FuenteCert with a
// selection, three columns and four user values, and points it at an in-memory cursor of three
// records. That cursor is shared state: a repeat line runs it to its end, so the tables of cases
// return to the first record before each case. Cuerpo serves templates that declare no variables,
// and alarm rules are also evaluated on their own.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" | ").toStdString() << ']'; }
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// Qt's own types, which these macros open when Qt is built with one.
QT_END_NAMESPACE

namespace kstr::cert {
namespace {

// Records in memory: Operador, Turno, Fecha, N and the column values.
class RegistrosPrueba : public RegistrosCert {
public:
    struct Fila {
        QString Operador;
        int Turno;
        QDateTime Fecha;
        int N;
        std::vector<QVariant> Valores;   // columns 1..
    };
    explicit RegistrosPrueba(std::vector<Fila> f) : filas_(std::move(f)) {}
    void Primero() override { i_ = 0; }
    bool Fin() const override { return i_ >= filas_.size(); }
    void Siguiente() override { ++i_; }
    // Codes count up from 1 for column values and down from 0 for the record's own fields. The
    // caller must have checked Fin, because the current row is read without a test.
    QVariant Campo(int k) const override {
        const Fila& f = filas_[i_];
        switch (k) {
            case 0: return f.Operador;
            case -1: return f.Turno;
            // Both codes hand over the full date and time; the formatting picks the part, 08:01:02
            // for @-2 and 2024-03-5 for @-3.
            case -2:
            case -3: return f.Fecha;
            case -4: return f.N;
            // Each row holds two values, so column 3 gives a null QVariant. A code below -4 does
            // too, because it turns into a huge size_t.
            default: return size_t(k) <= f.Valores.size() ? f.Valores[size_t(k) - 1] : QVariant();
        }
    }

private:
    std::vector<Fila> filas_;
    size_t i_ = 0;
};

struct Certificado : ::testing::Test {
    // The second record has no DIAM value, which must come out as blanks of the same width as a
    // number.
    RegistrosPrueba regs{{{"ANA", 1, QDateTime(QDate(2024, 3, 5), QTime(8, 1, 2)), 11, {12.3456, "ok"}},
                          {"LUIS", 2, QDateTime(QDate(2024, 3, 6), QTime(14, 7, 0)), 12, {QVariant(), "mal"}},
                          {"ANA", 3, QDateTime(QDate(2024, 3, 17), QTime(23, 0, 9)), 13, {9.5, "ok"}}}};
    FuenteCert f;
    QStringList invalidas, alarmas;
    void SetUp() override {
        f.Seleccion.Usuario = "ADMIN";
        f.Seleccion.NombreUsuario = "  Administrador  ";
        f.Seleccion.Producto = "P1";
        f.Seleccion.DescProducto[1] = "Tubo de cobre   ";
        f.Seleccion.DescProducto[3] = "Tube";
        ColumnaCert diam;
        diam.Col.Clave = "DIAM";
        diam.Col.Desc[1] = "Diámetro   ";
        diam.Col.Desc[2] = "Diameter";
        diam.Col.Unidad = "mm";
        diam.Col.Ancho = 1;
        diam.Col.FmtDato = "##0.000";
        diam.Col.Anali = "V";
        diam.Lse = 14.5, diam.Lie = 10;
        // These figures are set by hand and differ from those of the records, whose 12.3456 and
        // 9.5 would average 10.92. A test can so tell a column figure from a record value.
        diam.H.n = 2, diam.H.Media = 12.345, diam.H.Minimo = 9.5, diam.H.Maximo = 12.3456;
        diam.H.SigmaN = 0.5, diam.H.SigmaN1 = 0.75, diam.H.SigmaW = 0.6;
        diam.H.Pp = 1.6, diam.H.Ppk = 1.456, diam.H.Cp = 1.7, diam.H.Cpk = 1.2;
        ColumnaCert obs;
        obs.Col.Clave = "OBS";
        obs.Col.Anali = "L";
        obs.Col.Ancho = 2;
        ColumnaCert dureza = diam;
        dureza.Col.Clave = "DUREZA";
        dureza.Col.Ancho = 3;
        // A zero upper limit must print as blanks: @ES03 is expected as 30 spaces, not as 0.000.
        dureza.Lse = 0;
        // Column codes start at 1, so an empty entry fills position 0. Valores starts at 0: &01
        // takes its first item, and the empty fourth one leaves &04 standing in the text.
        f.Columnas = {ColumnaCert(), diam, obs, dureza};
        f.Valores = {"Acme  ", "A-77", "X", ""};
        f.Registros = &regs;
        f.ColumnaInvalida = [this](int n, const QString& l) { invalidas << QString::number(n) + ":" + l; };
        f.Alarma = [this](const QString& e, const QString& c) { alarmas << e + "|" + c; };
    }
    QStringList Cuerpo(const QStringList& cuerpo) { return CertiProc(QStringList{"0"} + cuerpo, f).Lineas; }
};

TEST(EncabezadoCert, HeadersDeclareTheirVariables) {
    const Encabezado e = LeeEncabezado({"REM certificado", "rem otro", "2", "Cliente", "REM Pedido", "Cuerpo"});
    EXPECT_EQ(e.Nombres, (QStringList{"Cliente", "REM Pedido"}));   // a name may begin with REM
    EXPECT_EQ(e.Cuerpo, 5);
    EXPECT_EQ(LeeEncabezado({"0", "Cuerpo"}).Cuerpo, 1);
    EXPECT_EQ(LeeEncabezado({"  3 variables", "a", "b", "c"}).Nombres.size(), 3);
    QStringList muchas{"121"};
    for (int i = 0; i < 121; ++i) muchas << "V" + QString::number(i);
    struct Caso {
        QStringList lineas;
        // Error 9 is Visual Basic's subscript out of range, expected for more than 120 variables
        // or fewer names than declared. Error 13 is its type mismatch, expected for a count that
        // is a word or negative.
        long error;
    } const malos[] = {{muchas, 9}, {{"dos", "a", "b"}, 13}, {{"3", "a", "b"}, 9}, {{"-1"}, 13}};
    for (const Caso& c : malos) {
        try {
            (void)LeeEncabezado(c.lineas);
            ADD_FAILURE() << c.lineas.first().toStdString();
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Numero(), c.error) << c.lineas.first().toStdString();
        }
    }
    muchas.removeLast();
    muchas[0] = "120";
    EXPECT_EQ(LeeEncabezado(muchas).Nombres.size(), 120);
    EXPECT_EQ(SpacexTab("a\tb"), "a       b");
}

// A value overwrites the line from the first character of its code, and a shorter user value
// leaves the rest, so X over &03 gives X03. In the first selection case ADMIN fills positions 0 to
// 4 and takes the @ of @NU at 4, so the letters NU stay as plain text.
TEST_F(Certificado, TemplateLinesBecomeCertificateLines) {
    struct Caso {
        QStringList plantilla;
        QStringList certificado;
    } const casos[] = {
        // user variables
        {{"Lote: &02"}, {"Lote: A-77"}},
        {{"Lote: &03"}, {"Lote: X03"}},
        {{"Cli: &01    |"}, {"Cli: Acme   |"}},          // trailing blanks of the value removed
        {{"Cli: &01|"}, {"Cli: Acme"}},                // a value overwrites what follows it
        {{"Vacia &04 y &99 y &"}, {"Vacia &04 y &99 y &"}},
        {{"&"}, {"&"}},
        // selection codes
        {{"@CU @NU @CP @NP @BP"}, {"ADMINNU P1  Tubo de cobre"}},   // each value overwrites from its @
        {{"@CU   @NU"}, {"ADMIN Administrador"}},
        {{"@np: @cp"}, {"Tubo de cobre"}},
        // column codes by width
        {{"[@AV01]"}, {"[   12.345"}},
        {{"@AV01    |"}, {"   12.345|"}},
        {{"@ES01    |@EI01    |@ES03"}, {"   14.500|   10.000|" + QString(30, ' ')}},
        {{"@ND01"}, {"        2"}},
        {{"@CK01    |@PK01"}, {"     1.20|     1.46"}},
        {{"@CC01 @CC02"}, {"DIAM  OBS  "}},
        {{"@NC01     |@CN01     |@UC01"}, {"Diámetro  |Diameter  |mm   "}},
        {{"@MI01    |@MA01"}, {"    9.500|   12.346"}},
        // record codes of the first record
        {{"@00 @-1 @-4"}, {"ANA 1   11 "}},
        {{"@-2      @-3"}, {"08:01:02 2024-03-5"}},
        {{"@01"}, {"   12.346"}},
        {{"@02"}, {"ok "}},
        // repeat lines
        {{"|@-3       @01"}, {"|2024-03-5    12.346", "|2024-03-6" + QString(10, ' '), "|2024-03-17    9.500"}},
        {{"[REPEAT", "N=@-4"}, {"N=11 ", "N=12 ", "N=13 "}},
        {{"[repeat", "Fijo", "@00"}, {"Fijo", "ANA", "LUIS", "ANA"}},
        {{"|&02  @-4"}, {"|A-77 11 ", "|A-77 12 ", "|A-77 13 "}},
        {{"| sin codigo"}, {}},
        // a longer value of one record covers the next code, a shorter one of another does not
        {{"[REPEAT", "@00@-1"}, {"ANA1  ", "LUIS-1", "ANA3  "}},
        {{"|@CU @-4"}, {"|ADMIN-4", "|ADMIN-4", "|ADMIN-4"}},
        // comments and markup pass
        {{"Remisión 1", "[BOX 1,2,3,4]", "!", "REM fin"}, {"[BOX 1,2,3,4]", "!"}},
    };
    for (const Caso& c : casos) {
        regs.Primero();
        EXPECT_EQ(Cuerpo(c.plantilla), c.certificado) << c.plantilla.join(" / ").toStdString();
    }
    EXPECT_TRUE(invalidas.isEmpty());
}

TEST_F(Certificado, AColumnBeyondTheSheetIsToldAndReadsColumnOne) {
    EXPECT_EQ(Cuerpo({"@AV07"}), QStringList{"   12.345"});
    EXPECT_EQ(Cuerpo({"@09"}), QStringList{"   12.346"});
    EXPECT_EQ(invalidas, (QStringList{"7:@AV07", "9:@09"}));
}

TEST_F(Certificado, ARecordCodeAfterARepeatStopsTheCertificate) {
    try {
        (void)Cuerpo({"|@-4", "Otra @-4"});
        ADD_FAILURE();
    } catch (const ErrorVB& e) {
        // 3021 is ADO's number for no current record: the repeat line has already moved the cursor
        // past the last one.
        EXPECT_EQ(e.Numero(), 3021);
        EXPECT_TRUE(e.Descripcion().contains("Otra @-4"));
    }
}

TEST_F(Certificado, AnAlarmThatHoldsWritesItsLinesAndIsTold) {
    const ResultadoCert r = CertiProc({"1", "Cliente", "Inicio", "[ALARM=@CK01<1.33]", "Fin"}, f);
    EXPECT_TRUE(r.Alarma);
    // Inicio, four alarm lines, the rule line and Fin make 7. The assertion must stop the test
    // here because index 5 is read below.
    ASSERT_EQ(r.Lineas.size(), 7);
    EXPECT_EQ(r.Lineas.mid(1, 4), (QStringList{"", "ALARM: @CK01<1.33", "       1.2<1.33", ""}));
    EXPECT_TRUE(r.Lineas[5].startsWith("[ALARM="));   // the rule line itself, ignored by the preview
    EXPECT_EQ(alarmas, QStringList{"@CK01<1.33|1.2<1.33"});
    f.Columnas[1].H.Cpk = 1.5;
    EXPECT_FALSE(CertiProc({"0", "[ALARM=@CK01<1.33]"}, f).Alarma);
}

TEST_F(Certificado, AlarmRulesHoldFailOrAreRefused) {
    enum Esperado { Si, No, Rechazo };
    struct Caso {
        const char* regla;
        Esperado esperado;
    } const casos[] = {
        {"@CK01<1.33", Si},
        {"@CP01<1.33", No},
        {"@AV01>@ES01 Or @AV01<@EI01", No},
        {"@AV01>12 And @SR01<=0.6", Si},
        {"@01>12.3", Si},             // the first record's value
        {"@PK01<1.5", Si},
        {"1/0", No},                  // division by zero does not hold
        {"10^400", No},               // overflow does not hold
        {"@CK01<", Rechazo},
        {"@XX01>1", Rechazo},
        {"@ZZ<1", Rechazo},
        {"@02>1", Rechazo},           // a text column
        {"Shell(\"x\")", Rechazo},
    };
    for (const QLocale& loc : {QLocale(QLocale::C), QLocale(QLocale::German, QLocale::Germany)}) {
        // German writes decimals with a comma, but rules use the point, so 1.2 must not become
        // 1,2. The default is global to the process and is put back to C after the loop.
        QLocale::setDefault(loc);
        for (const Caso& c : casos) {
            regs.Primero();
            try {
                const bool s = AlarmaSostiene(ValoresAlarma(c.regla, f));
                // A rule that should be refused but yields a result fails here too, since neither
                // Si nor No equals Rechazo.
                EXPECT_EQ(s ? Si : No, c.esperado) << c.regla << " " << loc.name().toStdString();
            } catch (const ErrorVB& e) {
                EXPECT_EQ(c.esperado, Rechazo) << c.regla << ": " << e.what();
                EXPECT_EQ(e.Numero(), 1002) << c.regla;
            }
        }
    }
    QLocale::setDefault(QLocale(QLocale::C));
    try {
        (void)CertiProc({"0", "Antes", "[ALARM=@CK01<<1]"}, f);
        ADD_FAILURE();
    } catch (const ErrorVB& e) {
        EXPECT_TRUE(e.Descripcion().contains("1.2<<1")) << e.what();
    }
}

// The record values are written by the fixed-decimal routine where the pattern allows: the
// patterns of leading "#"s write what the plain ones write.
TEST(PatronesFijos, LeadingHashesWriteWhatThePlainPatternWrites) {
    // The fixed values aim at rounding: 0.5 and -2.5 are exact ties without decimals, 9.9995
    // carries into a new digit at three, and -0.0004 rounds to zero while negative.
    std::vector<double> valores = {0, -0.0, 2.675, -2.5, 0.5, 9.9995, -0.0004, 1e14 + 0.5, 99.95, 1234.5678, 1e-9};
    std::mt19937 azar(3);
    std::uniform_real_distribution<double> exponente(-8, 12), signo(-1, 1);
    for (int i = 0; i < 5000; ++i) valores.push_back((signo(azar) < 0 ? -1 : 1) * std::pow(10.0, exponente(azar)));
    for (double v : valores)
        for (const char* p : {"##0.000", "#0", "###0.0", "0.00"}) {
            const QString patron(p);
            // The decimals are what follows the point: "##0.000" has 7 characters with the point
            // at 3, so 7 - 3 - 1 = 3. "#0" has no point and gives 0.
            const int d = patron.contains('.') ? int(patron.size() - patron.indexOf('.') - 1) : 0;
            ASSERT_EQ(FormatoVB(v, patron), FijoVB(v, d)) << v << " " << p;
        }
}

TEST(ArchivoDelCertificado, UserKeyAndSecondsOfTheDay) {
    // The user key is trimmed, and whole seconds carry no decimals.
    EXPECT_EQ(ArchivoCert("/d/", " ADMIN ", 36000), "/d/ADMIN36000");
    EXPECT_EQ(ArchivoCert("/d/", "ANA", 1.5), "/d/ANA1.5");
}

}  // namespace
}  // namespace kstr::cert
