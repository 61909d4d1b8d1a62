// Every rule of the station under random, cut, huge and malformed records: each call ends,
// a record it cannot read gives one notice and no reading (a read one
// whose date was replaced, its readings and one notice saying so), every reading has its channel, and
// what the port keeps for the next record stays one record. Fixed seed, fixed count.
#include "core/instrument/AzarEquipos.h"
#include "core/instrument/DecodificaEstacion.h"
#include "core/instrument/Equipos.h"
#include "core/instrument/MuestrasEstacion.h"
#include "platform/Texto.h"

#include <gtest/gtest.h>

namespace kstr {
namespace {

struct Cuenta {
    int lecturas = 0, avisos = 0;
};

void Vigilado(Cuenta& cuenta, const QString& codigo, const QByteArray& b, const EntradaEstacion& e,
              PuertoDecodifica& p) {
    const ResultadoEstacion r = DecodificaEstacion(codigo, Desde1252(b), b, e, p);
    cuenta.lecturas += int(r.Lecturas.size());
    if (r.Aviso) {
        ++cuenta.avisos;
        // Readings come with a notice only when it says what of the record was replaced.
        EXPECT_EQ(r.Lecturas.empty(), !r.Aviso->Leido) << "a notice with readings";
        EXPECT_FALSE(r.Aviso->Motivo.isEmpty());
        EXPECT_LE(r.Aviso->Registro.size(), 83);
        EXPECT_FALSE(r.Reinicia);
    }
    for (const LecturaEstacion& l : r.Lecturas) {
        EXPECT_GE(l.Dato.size(), 2) << "a reading without its channel";
        EXPECT_TRUE(l.Fecha.isEmpty() || l.Fecha.size() == 8) << l.Fecha.toStdString();
        EXPECT_TRUE(l.Hora.isEmpty() || l.Hora.size() == 4) << l.Hora.toStdString();
    }
    if (p.Memoria.Aplazado) {
        EXPECT_LE(p.Memoria.Aplazado->size(), (1 << 20) + 16) << "the kept record grows";
    }
}

TEST(EquiposEstacionAzar, NingunaReglaFallaNiDejaLecturasSinCanal) {
    test::Azar azar(20261227);
    Cuenta cuenta;
    QStringList codigos = equipos::CodigosConDecodificador(equipos::Programa::Estacion);
    codigos << "" << "OTRO" << "SYLVAD" << "BK725H";
    static const char* descripciones[] = {"", "S=5 P=300", "P=0", "S=-3 P=-7", "P=1e300 S=1e300", "S=", "P=0.4",
                                          "Balanza S=10 P=60"};
    for (const QString& codigo : codigos) {
        SCOPED_TRACE(codigo.toStdString());
        std::vector<QByteArray> propias;
        for (const auto& c : test::Casos())
            if (codigo == c.codigo) propias.insert(propias.end(), c.registros.begin(), c.registros.end());
        if (propias.empty()) propias.push_back("12.5");
        PuertoDecodifica p;
        for (int caso = 0; caso < 300; ++caso) {
            p.InicioPuerto = int(azar.Hasta(6)) - 1;
            const EntradaEstacion e{int(azar.Hasta(22)), descripciones[azar.Hasta(std::size(descripciones))],
                                    QDateTime(QDate(2026, 12, 27), QTime(0, 0)).addMSecs(azar.Hasta(86400000)),
                                    azar.Moneda()};
            const QByteArray datos = azar.Moneda() ? azar.Mutada(propias[azar.Hasta(uint32_t(propias.size()))])
                                                   : azar.Bytes(int(azar.Hasta(200)));
            Vigilado(cuenta, codigo, datos, e, p);
            if (testing::Test::HasFailure()) return;
        }
        // Records of a megabyte, with NUL bytes and without, after the samples have set what
        // the rule remembers.
        const EntradaEstacion e{1, "S=5 P=300", QDateTime(QDate(2026, 12, 27), QTime(10, 0)), true};
        for (const QByteArray& m : propias) Vigilado(cuenta, codigo, m, e, p);
        QByteArray grande = azar.Bytes(1 << 20);
        Vigilado(cuenta, codigo, grande, e, p);
        grande.replace('\0', '1');
        Vigilado(cuenta, codigo, "*T1/570," + grande, e, p);
        Vigilado(cuenta, codigo, QByteArray(), e, p);
    }
    // The input reached the rules: both outcomes occur often.
    EXPECT_GT(cuenta.lecturas, 5000);
    EXPECT_GT(cuenta.avisos, 2000);
}

}  // namespace
}  // namespace kstr
