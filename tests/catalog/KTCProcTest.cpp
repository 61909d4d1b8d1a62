// The configurator's rules on the sample catalog: the context command, the key rules by level
// and language, the administrator test, the values of new links, link removal, the bulk
// assignments, and keys holding quotes, percent signs or "../" kept and found exactly.
#include "ApoyoCatalogo.h"

#include "catalog/KTCProc.h"
#include "core/db/ClaveUsuario.h"

#include <QDateTime>

using namespace kstr;
using namespace kstr::test;
using ktc::Nivel;

namespace {
// Exercises the configurator's rules directly against the sample catalog, with no window. Typed
// text is first cleaned into a key by GoodClave; Conectar, QuitaEnlace and the bulk assignments
// then work on link tables such as PXM or CXF, and the tests count rows to see what was written. A
// Nivel value selects the tables and the key rules throughout. Keys may arrive or be stored padded
// with blanks, so many cases pass the same key both ways and expect the same row.
class ReglasKTC : public CatalogoKTC {};

// Pads on the right up to n; a longer text is returned whole, not cut.
QString Rellena(const QString& s, int n) { return s.leftJustified(n, ' '); }
}  // namespace

TEST_F(ReglasKTC, CommandFillsOnlyTheBoxesOfItsTags) {
    const LargosClaveRec l;
    struct Caso {
        QString comando;
        // In the order user, station, machine, product, form, characteristic, which is also the
        // order of the tags in the last case.
        std::array<QString, 6> cajas;
    } casos[] = {
        {"", {}},
        {"OPER:" + Rellena("ANA", 8) + "MAQI:" + Rellena("M-1", 8), {Rellena("ANA", 8), "", Rellena("M-1", 8)}},
        {"OPER:" + Rellena("ADMIN", 8) + "ESTA:E1  MAQI:M1      PART:" + Rellena("P1", 16) + "FORM:F1      CARA:DIAM    ",
         {Rellena("ADMIN", 8), "E1  ", Rellena("M1", 8), Rellena("P1", 16), Rellena("F1", 8), Rellena("DIAM", 8)}},
    };
    for (const auto& c : casos) {
        // Each tag is followed by a value of fixed width, whose padding is kept: "E1  " fills the
        // four places of a station. A tag that is not there leaves its box empty, as the station
        // in the second case.
        const auto r = ktc::LeeComando(c.comando, l);
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(r[i], c.cajas[i]) << c.comando.toStdString() << " box " << i;
    }
    // The key is the first 8 characters without their padding; TextoCaja goes the other way,
    // padding the key to its width before the colon and the description.
    EXPECT_EQ(ktc::ClaveDeCaja("M1      : Torno 1", 8), "M1");
    EXPECT_EQ(ktc::TextoCaja("E1", 4, "Estación 1"), "E1  : Estación 1");
}

TEST_F(ReglasKTC, KeyRulesCleanRefuseAndExplain) {
    struct Caso {
        QString tecleada;
        Nivel nivel;
        int idioma;
        QString clave;        // kCancelada when refused
        int avisos;
        QString ultimoAviso;  // a fragment of the last warning
    } casos[] = {
        {"m-1", Nivel::MXE, 1, "M-1", 0, ""},
        {"m-1", Nivel::CXF, 1, "M1", 1, "M[-]1\n\n(Unicode 45) [44.66] M-1\n\n[44.77] ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&_:"},
        {"fecha", Nivel::CXF, 1, ktc::kCancelada, 1, "[44.78]"},
        {"Flags", Nivel::CXF, 2, ktc::kCancelada, 1, "[44.78]"},
        {"fecha", Nivel::MXE, 1, "FECHA", 0, ""},
        {"COM3", Nivel::FXP, 1, ktc::kCancelada, 1, "[44.88]"},
        {"nul", Nivel::PXM, 1, ktc::kCancelada, 1, "[44.88]"},
        {"COM3", Nivel::CXF, 1, "COM3", 0, ""},
        {"***", Nivel::MXE, 1, "***", 0, ""},
        {"***", Nivel::PXM, 1, "***", 0, ""},
        {"AB:", Nivel::EXU, 1, "AB", 1, "AB[:]"},
        {" a b ", Nivel::EXU, 1, "AB", 1, "(Unicode 32)"},
        {"10%&#", Nivel::PXM, 1, "10%&#", 0, ""},
        {"ωμ-1", Nivel::PXM, 4, "ΩΜ1", 1, "(Unicode 45) [44.66] ΩΜ-1"},
        {"ωμ 1", Nivel::MXE, 5, "ΩΜ1", 1, "(Unicode 32)"},
        // Nothing left after cleaning, or nothing typed: refused, never an empty key.
        {"", Nivel::EXU, 1, ktc::kCancelada, 1, "[44.67]"},
        {"   ", Nivel::USU, 1, ktc::kCancelada, 1, "[44.67]"},
        {"***", Nivel::CXF, 1, ktc::kCancelada, 4, "[44.67]"},
        {"../", Nivel::FXP, 1, ktc::kCancelada, 4, "[44.67]"},
        {"../", Nivel::FXP, 4, ktc::kCancelada, 4, "[44.67]"},
        {"a/../b", Nivel::MXE, 1, "AB", 4, "A/..[/]B"},
        {"o'brien", Nivel::PXM, 4, "OBRIEN", 1, "O[']BRIEN"},
    };
    // Cleaning comes after upper-casing, so the warnings quote the upper-case text: "m-1" becomes
    // "M-1", passes at MXE, and at CXF loses the dash and gives "M1". Reserved words are refused
    // by level: "fecha" at CXF but not at MXE, device names such as "COM3" at FXP and PXM but not
    // at CXF.
    for (const auto& c : casos) {
        const auto r = ktc::GoodClave(c.tecleada, c.nivel, c.idioma, ctx.Lang);
        const std::string d = c.tecleada.toStdString() + " at " + ktc::Codigo(c.nivel).toStdString();
        EXPECT_EQ(r.clave, c.clave) << d;
        // One warning per dropped character, plus one for a refusal: "***" at CXF gives 3 + 1 = 4,
        // while "a/../b" gives 4 for its dropped characters alone, because "AB" remains. Blanks at
        // the ends are trimmed silently, so " a b " warns only about the inner one.
        EXPECT_EQ(r.avisos.size(), c.avisos) << d << ": " << r.avisos.join(" | ").toStdString();
        if (!c.ultimoAviso.isEmpty() && !r.avisos.isEmpty()) {
            EXPECT_TRUE(r.avisos.last().contains(c.ultimoAviso)) << d << ": " << r.avisos.last().toStdString();
        }
    }
    // The languages outside the Latin alphabet list no allowed characters.
    EXPECT_FALSE(ktc::GoodClave("a.b", Nivel::MXE, 4, ctx.Lang).avisos.first().contains("[44.77]"));
}

TEST_F(ReglasKTC, NewAndSavedRowsTakeTheirDefaults) {
    const QString hash = HashClaveInicial("inicial-7");
    const auto v = ktc::ValoresFilaNueva(Nivel::USU, hash, QDate(2024, 4, 15));
    QVariantMap m;
    // The values come as name and value pairs; a map lets the checks find them by column.
    for (const auto& [k, x] : v) m.insert(k, x);
    EXPECT_EQ(m["USUPODER"].toString(), "00010100000000000000");
    EXPECT_EQ(m["USUGRAFI"].toString(), "10000000000001");
    // The begin date lies three months before the day passed in: 15 April gives 15 January.
    EXPECT_EQ(m["USUBEGIN"].toDateTime(), QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    EXPECT_EQ(m["USUSSTAT"].toString(), "0");
    EXPECT_EQ(m["USUCONTR"].toString(), hash);
    EXPECT_NE(m["USUCONTR"].toString(), "inicial-7");
    // The stored text is a hash, so it is checked by verification against the initial password and
    // not by comparison.
    EXPECT_TRUE(ClaveUsuarioValida(m["USUCONTR"].toString(), "inicial-7"));
    // The setting kept as a hash is used as it stands.
    EXPECT_EQ(HashClaveInicial(hash), hash);

    // One field for each outcome: a blank first description takes the key as typed, "e2" and not
    // "E2"; a filled one is kept; a null fifth one stays null; an empty map name gets the default
    // picture.
    QVariantMap est{{"ESTCLAVE", "E2"}, {"ESTDESC1", " "}, {"ESTDESC2", "Mía"}, {"ESTDESC5", QVariant()}, {"ESTMAPA", ""}};
    ktc::CompletaFila(Nivel::EXU, "e2", est);
    EXPECT_EQ(est["ESTDESC1"].toString(), "e2");
    EXPECT_EQ(est["ESTDESC2"].toString(), "Mía");
    EXPECT_FALSE(est["ESTDESC5"].isValid());
    EXPECT_EQ(est["ESTMAPA"].toString(), "BLANK.JPG");
    QVariantMap car{{"CARCLAVE", "X"}, {"CARUNIDM", QVariant()}};
    ktc::CompletaFila(Nivel::CXF, "x", car);
    EXPECT_EQ(car["CARUNIDM"].toString(), "..");
}

TEST_F(ReglasKTC, AnotherActiveAdministratorIsNeededToDeleteAUser) {
    struct Caso {
        const char* que;
        std::function<void()> prepara;
        // Whether another administrator remains once ADMIN is left out.
        bool hay;
    } casos[] = {
        {"ADMIN alone", [] {}, false},
        {"ANA active administrator", [&] { Usuario("ANA", kAdmin); }, true},
        {"ANA inactive", [&] { Usuario("ANA", kAdmin, "1"); }, false},
        {"ANA profiled on ADMIN", [&] { Usuario("ANA", kAdmin, "0", "ADMIN"); }, false},
        {"BETO plain with an administrator profile",
         [&] {
             // JEFE is not active, with status "2", and so does not count himself; BETO counts
             // because his rights come from the profile he points to.
             Usuario("JEFE", kAdmin, "2");
             Usuario("BETO", kPlano, "0", "JEFE");
         },
         true},
        {"CARL administrator with a plain profile",
         [&] {
             // The reverse: CARL's own administrator rights do not count, since his plain profile
             // takes their place.
             Usuario("PLANO", kPlano, "2");
             Usuario("CARL", kAdmin, "0", "PLANO");
         },
         false},
    };
    for (const auto& c : casos) {
        // The users of the previous case must go first, or an administrator left behind would turn
        // an expected false into true.
        Sql("DELETE FROM USU WHERE USUCLAVE <> 'ADMIN'");
        c.prepara();
        EXPECT_EQ(ktc::HayConfiguradorExtra(cnx, "ADMIN", false), c.hay) << c.que;
        // With the last argument true the answer is yes in every case, even with ADMIN alone.
        EXPECT_TRUE(ktc::HayConfiguradorExtra(cnx, "ADMIN", true)) << c.que;
    }
    Sql("DELETE FROM USU WHERE USUCLAVE <> 'ADMIN'");
    Usuario("ANA", kPlano);
    // The result is the key that blocks the deletion, or nothing when it may go ahead. The user to
    // delete comes first and the one at work second, and they are compared without case or
    // padding, so "admin " is ADMIN himself.
    EXPECT_EQ(ktc::BloqueoBorrarUsuario(cnx, "admin ", "ADMIN", false), QString("ADMIN"));   // oneself
    EXPECT_EQ(ktc::BloqueoBorrarUsuario(cnx, "ANA", "ADMIN", false), std::nullopt);         // ADMIN stays
    EXPECT_EQ(ktc::BloqueoBorrarUsuario(cnx, "ADMIN", "ANA", false), QString("ADMIN"));      // the last one
    EXPECT_EQ(ktc::BloqueoBorrarUsuario(cnx, "ADMIN", "ANA", true), std::nullopt);
    // The flag lifts the rule about the last administrator but not the one about deleting oneself.
    EXPECT_EQ(ktc::BloqueoBorrarUsuario(cnx, "ADMIN", "ADMIN", true), QString("ADMIN"));
    Usuario("OTRO", kAdmin);
    EXPECT_EQ(ktc::BloqueoBorrarUsuario(cnx, "ADMIN", "ANA", false), std::nullopt);
}

TEST_F(ReglasKTC, NewLinksCarryTheirValuesAndALinkIsMadeOnce) {
    const LargosClaveRec l;
    // A fixed seed keeps the random coordinates the same from run to run.
    std::mt19937 g(7);
    Sql("INSERT INTO EST (ESTCLAVE) VALUES ('0001')");
    EXPECT_EQ(ktc::Conectar(cnx, Nivel::MXE, "0001", "M1", g, l), ktc::Enlace::Agregado);
    // The second call finds the link and adds nothing, which the count of exactly 1 below
    // confirms.
    EXPECT_EQ(ktc::Conectar(cnx, Nivel::MXE, "0001", "M1", g, l), ktc::Enlace::Existia);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM MXE WHERE MXEESTAC = '0001' AND MXEMAQUI = 'M1' AND MXECOORX = 10 AND "
                     "MXECOORY BETWEEN 10 AND 89"),
              1);
    // The padded parent is stored trimmed: the query below finds the row under 'M1'.
    EXPECT_EQ(ktc::Conectar(cnx, Nivel::PXM, "M1      ", "***", g, l), ktc::Enlace::Agregado);
    ado::Recordset rs;
    rs.Open("SELECT PXMFIMON, PXMMONID, PXMREVI1, PXMREVI2, PXMREVI3, PXMREVI4, PXMCOORX FROM PXM WHERE PXMMAQUI = "
            "'M1' AND PXMPRODU = '***'",
            cnx);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Value(0).toDateTime().date(), QDate(2011, 1, 1));
    EXPECT_EQ(rs.Value(1).toInt(), 7);
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(rs.Value(i).toInt(), 0) << i;
    EXPECT_EQ(rs.Value(6).toInt(), 10);
    rs.Close();
    Sql("INSERT INTO CAR (CARCLAVE) VALUES ('ALTO')");
    EXPECT_EQ(ktc::Conectar(cnx, Nivel::CXF, "F1", "ALTO", g, l), ktc::Enlace::Agregado);
    // Packs two columns into one number: position 1 and width 1 give 1 * 10 + 1 = 11.
    EXPECT_EQ(Valor("SELECT CXFPOSIC * 10 + CXFANCHO FROM CXF WHERE CXFFORMA = 'F1' AND CXFCARAC = 'ALTO'").toInt(), 11);
    EXPECT_EQ(ktc::Conectar(cnx, Nivel::EXU, "ADMIN   ", "E1", g, l), ktc::Enlace::Existia);
    // A parent stored padded, as older catalogs hold it, is the same parent.
    Sql("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, 'F1')", {Rellena("***", 16)});
    EXPECT_EQ(ktc::Conectar(cnx, Nivel::FXP, "***", "F1", g, l), ktc::Enlace::Existia);
    // No link without both keys.
    EXPECT_EQ(ktc::Conectar(cnx, Nivel::MXE, "    ", "M1", g, l), ktc::Enlace::SinPadre);
    // A missing child gives the same result as a missing parent.
    EXPECT_EQ(ktc::Conectar(cnx, Nivel::MXE, "E1", "", g, l), ktc::Enlace::SinPadre);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM MXE WHERE TRIM(MXEESTAC) = '' OR TRIM(MXEMAQUI) = ''"), 0);

    // The range has both ends included; many draws make a value just outside it likely to show up.
    for (int i = 0; i < 2000; ++i) {
        const int y = ktc::CoordenadaAzar(g);
        ASSERT_TRUE(y >= 10 && y <= 89) << y;
    }
}

TEST_F(ReglasKTC, RemovingALinkLeavesTheMastersAndSettings) {
    const LargosClaveRec l;
    // Taken before the removal, so the later comparison does not depend on how many settings the
    // sample holds.
    const long long cxp = Cuenta("SELECT COUNT(*) FROM CXP WHERE CXPCARAC = 'DIAM'");
    EXPECT_TRUE(ktc::QuitaEnlace(cnx, Nivel::CXF, "F1      ", "DIAM", l));
    // False because the first call, with the padded key, already removed the row.
    EXPECT_FALSE(ktc::QuitaEnlace(cnx, Nivel::CXF, "F1", "DIAM", l));
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CXF WHERE CXFCARAC = 'DIAM'"), 0);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CAR WHERE CARCLAVE = 'DIAM'"), 1);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CXP WHERE CXPCARAC = 'DIAM'"), cxp);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CXF"), 3);
}

TEST_F(ReglasKTC, BulkAssignmentAddsOnlyWhatIsMissing) {
    const LargosClaveRec l;
    Sql("INSERT INTO MAQ (MAQCLAVE) VALUES ('M3')");
    Sql("INSERT INTO PRO (PROCLAVE) VALUES ('P3')");
    // The machine key is trimmed and upper-cased, and the result is the number of links added, not
    // of products.
    EXPECT_EQ(ktc::AsignaProductos(cnx, " m3 ", l), 4);   // ***, P1, P2, P3
    EXPECT_EQ(ktc::AsignaProductos(cnx, "M3", l), 0);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM PXM WHERE PXMMAQUI = 'M3' AND PXMCOORX = 10 AND PXMMONID = 7"), 4);
    // There are four machines, but M3 received P3 in the assignment above, so three links are new.
    EXPECT_EQ(ktc::AsignaMaquinas(cnx, "p3", l), 3);      // ***, M1, M2 (M3 has it)
    EXPECT_EQ(ktc::AsignaMaquinas(cnx, "P3", l), 0);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM PXM WHERE PXMPRODU = 'P3'"), 4);
    // A blank machine adds nothing; otherwise every product would be linked to an empty key.
    EXPECT_EQ(ktc::AsignaProductos(cnx, "  ", l), 0);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM PXM WHERE TRIM(PXMMAQUI) = ''"), 0);
    // A machine stored padded in older links is not linked twice.
    Sql("INSERT INTO MAQ (MAQCLAVE) VALUES ('M4')");
    Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES (?, 'P1')", {Rellena("M4", 8)});
    // Three and not four: the padded link to P1 counts as present.
    EXPECT_EQ(ktc::AsignaProductos(cnx, "M4", l), 3);
}

TEST_F(ReglasKTC, KeysWithQuotesPercentSignsOrPathsAreKeptAndFoundExactly) {
    const LargosClaveRec l;
    std::mt19937 g(1);
    // The quote would end an SQL literal, and "%" and "_" are wildcards of LIKE, so these keys
    // fail wherever a statement is pasted together or matched by pattern.
    const QStringList raras = {"A'B", "10%", "../X", "%", "_"};
    for (const QString& k : raras) Sql("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES (?, ?)", {k, "d " + k});
    // A decoy that "10%" would match if it were taken as a pattern.
    Sql("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES ('10X', 'otro')");
    // Order matters: when "%" is linked, M1 already has other products, so a pattern match would
    // report an existing link.
    for (const QString& k : raras) EXPECT_EQ(ktc::Conectar(cnx, Nivel::PXM, "M1", k, g, l), ktc::Enlace::Agregado) << k.toStdString();
    EXPECT_EQ(ktc::Conectar(cnx, Nivel::PXM, "M1", "10%", g, l), ktc::Enlace::Existia);
    EXPECT_EQ(ktc::Conectar(cnx, Nivel::PXM, "M1", "10X", g, l), ktc::Enlace::Agregado);

    ado::Recordset rs;
    rs.Open(ktc::ConsultaEnlace(Nivel::PXM, ctx.Lang, ktc::OrdenEnlaceInicial(Nivel::PXM)), cnx,
            ktc::ParametrosEnlace(Nivel::PXM, "M1      ", l));
    QStringList enlazados;
    for (; !rs.Eof(); rs.MoveNext()) enlazados << rs.Value(0).toString();
    rs.Close();
    for (const QString& k : raras) EXPECT_TRUE(enlazados.contains(k)) << k.toStdString();

    // A search matches its text literally.
    EXPECT_EQ(ktc::FilaBuscada({"10X", "10%", "A"}, "10%", 16), 1);
    // Case is ignored but "_" is not a wildcard: the hit is row 1, "A_", and not row 0, "AB".
    EXPECT_EQ(ktc::FilaBuscada({"AB", "A_"}, "a_", 16), 1);
    EXPECT_EQ(ktc::FilaBuscada({"AB", "A'B"}, "A'", 16), 1);
    // -1 means not found, whereas a blank search lands on the first row.
    EXPECT_EQ(ktc::FilaBuscada({"AB"}, "Z", 16), -1);
    EXPECT_EQ(ktc::FilaBuscada({"AB"}, "  ", 16), 0);
    // The cut text "AB" hits "ABCD" in row 0 before the exact "AB" in row 1: the start of the key
    // is enough and the first hit wins.
    EXPECT_EQ(ktc::FilaBuscada({"ABCD", "AB"}, "ABXYZ", 2), 0);   // cut to the key width

    EXPECT_TRUE(ktc::QuitaEnlace(cnx, Nivel::PXM, "M1", "10%", l));
    // Removing "10%" must not take "10X" with it.
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM PXM WHERE PXMMAQUI = 'M1' AND PXMPRODU = '10X'"), 1);
    EXPECT_TRUE(ktc::QuitaEnlace(cnx, Nivel::PXM, "M1", "../X", l));
    EXPECT_TRUE(ktc::QuitaEnlace(cnx, Nivel::PXM, "M1", "A'B", l));
    // The sample's three products, the five odd keys and the decoy: 9.
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM PRO"), 3 + raras.size() + 1);   // masters stay
}

TEST_F(ReglasKTC, HeadingClicksToggleTheOrder) {
    QString o = ktc::OrdenMaestroInicial(Nivel::MXE);
    EXPECT_EQ(o, " order by MAQCLAVE ASC");
    const char* esperados[] = {" order by MAQCLAVE DESC", " order by MAQCLAVE ASC", " order by MAQCLAVE DESC"};
    // Assigning inside the check feeds each result to the next click, so the order alternates from
    // its ascending start.
    for (const char* e : esperados) EXPECT_EQ(o = ktc::OrdenTrasClic(o, "MAQCLAVE"), e);
    // Another column starts ascending again, whatever direction the previous one had.
    EXPECT_EQ(o = ktc::OrdenTrasClic(o, "MAQDESC1"), " order by MAQDESC1 ASC");
    EXPECT_EQ(ktc::OrdenTrasClic(o, "MAQDESC1"), " order by MAQDESC1 DESC");
    // The master of a level is the child side of its link, so FXP lists the forms, just as MXE
    // above sorts by the machine key.
    EXPECT_EQ(ktc::ConsultaMaestro(Nivel::FXP, ctx.Lang, ktc::OrdenMaestroInicial(Nivel::FXP)),
              "Select FRMCLAVE,FRMDESC1,FRMDESC2,FRMDESC3,FRMDESC4,FRMDESC5,FRMDESC6,FRMDESC7 from FRM order by FRMCLAVE ASC");
    // The language number and its digit are separate fields and are changed together here.
    ctx.Lang.Idioma = 4;
    ctx.Lang.DigitoIdioma = "4";
    EXPECT_EQ(ktc::ColumnasDescripcion(Nivel::CXF, ctx.Lang),
              (QStringList{"CARDESC4", "CARDESC5", "CARDESC2", "CARDESC1", "CARDESC3", "CARDESC6", "CARDESC7"}));
}

TEST_F(ReglasKTC, CaptionNamesTheDatabaseByKind) {
    ConexionRec c;
    c.DirConf = "/planta/";
    c.ServidorDSN = "srv";
    c.Catalogo = "KSTR2012";
    // The same connection gives a different place for each database kind. The directory already
    // ends in a slash, so none is added for the first; the others join server and catalog with
    // their own separator and order.
    const std::pair<QString, QString> casos[] = {{kJet4, "/planta/KSTR2012"},
                                                 {kSqlServer, "srv/KSTR2012"},
                                                 {kInformix10, "KSTR2012@srv"},
                                                 {kSybase9, "srv.KSTR2012"}};
    for (const auto& [tipo, lugar] : casos) {
        c.TipoCnx = tipo;
        EXPECT_EQ(ktc::TituloVentana("3.4", "Cat", c, "KSTR2012"), "Kestrion v.3.4. Cat. " + lugar);
    }
}
