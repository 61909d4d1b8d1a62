// Every decoder and the template reader under random, cut, huge and malformed input: each
// call ends, keeps only bytes it was given, and a record it cannot read gives one notice
// and no value; no value bound for a numeric column lacks a number. Fixed seed, fixed count.
#include "core/instrument/Equipos.h"
#include "core/instrument/AzarEquipos.h"
#include "core/instrument/MuestrasEquipos.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kstr {
namespace {

using test::Azar;

struct Cuenta {
    int valores = 0, avisos = 0;
};

// One receive event as the capture runs it, with every promise of ComDecodifica checked.
void EventoVigilado(Cuenta& cuenta, const std::vector<ColCarac>& cols, PuertoDecodifica& p, QByteArray buffer, const QDateTime& ahora) {
    for (int vuelta = 0;; ++vuelta) {
        ASSERT_LT(vuelta, 2000000) << "the loop does not end";
        // A deep copy of the end only, so the buffer stays unshared and is cut in place.
        const qsizetype largo = buffer.size();
        const QByteArray cola(buffer.constData() + std::max<qsizetype>(0, largo - 4096), std::min<qsizetype>(largo, 4096));
        const ResultadoDecodifica r = ComDecodifica({1, &cols, 1, ahora}, buffer, p);
        ASSERT_TRUE(cola.endsWith(buffer.right(4096))) << "the rest is not what was left of the buffer";
        if (r.Tomado && largo > 0) {
            ASSERT_LT(buffer.size(), largo);
        }
        if (!r.Tomado) {
            ASSERT_EQ(buffer.size(), largo);
        }
        cuenta.valores += int(r.Valores.size());
        const bool ilegible =
            std::any_of(r.Valores.begin(), r.Valores.end(), [](const ValorLeido& v) { return !v.Legible; });
        if (r.Aviso) {
            ++cuenta.avisos;
            EXPECT_TRUE(r.Valores.empty() || ilegible) << "a notice for a record whose values were all read";
            EXPECT_FALSE(r.Aviso->Motivo.isEmpty());
            EXPECT_LE(r.Aviso->Registro.size(), 83);
        } else {
            EXPECT_FALSE(ilegible) << "an unreadable value without a notice";
        }
        int actual = 1;
        for (const ValorLeido& v : r.Valores) {
            if (!v.Legible) {
                if (v.Destino == ValorLeido::Destino::Actual && actual + 1 < int(cols.size())) ++actual;
                continue;
            }
            EXPECT_FALSE(v.Valor.trimmed().isEmpty());
            const int j = ColumnaDestino(v, cols, actual, 1);
            if (v.Destino == ValorLeido::Destino::Actual && actual + 1 < int(cols.size())) ++actual;
            if (j > 0 && cols[size_t(j)].Anali == "V") {
                EXPECT_TRUE(LecturaNumerica(v.Valor)) << v.Valor.toStdString();
            }
        }
        if (!r.Tomado || buffer.isEmpty()) return;
    }
}

TEST(EquiposAzar, NingunDecodificadorFallaNiInventaNumeros) {
    Azar azar(20241226);
    Cuenta cuenta;
    QStringList codigos = equipos::CodigosConDecodificador();
    codigos << "" << "OTRO";
    const std::vector<test::Muestra> muestras = test::MuestrasEquipos();
    for (const QString& codigo : codigos) {
        SCOPED_TRACE(codigo.toStdString());
        auto cols = test::ColumnasEquipo(codigo);
        PuertoDecodifica p;
        std::vector<QByteArray> propias;
        for (const auto& m : muestras)
            if (codigo == m.codigo) propias.push_back(m.bytes);
        if (propias.empty()) propias.push_back("12.5\r");
        for (int caso = 0; caso < 300; ++caso) {
            cols[1].Multicanal = azar.Hasta(4) == 0;
            cols[1].Anali = azar.Hasta(3) == 0 ? "L" : "V";
            cols[1].Formu = azar.Moneda() ? "2" : QString(azar.Bytes(3));
            cols[1].TipoCom = azar.Hasta(8) == 0 ? "TCP/IP" : "RS-232";
            p.PonLinea(int(azar.Hasta(5)) - 1, azar.Hasta(6) == 0 ? int(azar.Hasta(300)) - 20 : 13);
            const QByteArray datos = azar.Moneda() ? azar.Mutada(propias[azar.Hasta(uint32_t(propias.size()))])
                                                   : azar.Bytes(int(azar.Hasta(200)));
            const QDateTime ahora(QDate(2024, 3, 1), QTime(0, 0).addSecs(int(azar.Hasta(86400))));
            EventoVigilado(cuenta, cols, p, datos, ahora);
            if (testing::Test::HasFatalFailure()) return;
        }
        // Records of a megabyte, with and without their terminator, after the samples have
        // set what the decoder remembers.
        cols[1].TipoCom = "RS-232";
        p.PonLinea(1, 13);
        for (const QByteArray& m : propias) EventoVigilado(cuenta, cols, p, m, test::HoraPrueba());
        QByteArray grande = azar.Bytes(1 << 20);
        grande.replace('\r', ' ');
        EventoVigilado(cuenta, cols, p, grande + "\r", test::HoraPrueba());
        EventoVigilado(cuenta, cols, p, grande, test::HoraPrueba());
    }
    // A megabyte of short records in one event.
    {
        auto cols = test::ColumnasEquipo("OTRO");
        PuertoDecodifica p;
        QByteArray muchos;
        while (muchos.size() < (1 << 20)) muchos += azar.Moneda() ? "12.5\r" : "x\r";
        EventoVigilado(cuenta, cols, p, muchos, test::HoraPrueba());
    }
    // The input reached the decoders: both outcomes occur often.
    EXPECT_GT(cuenta.valores, 5000);
    EXPECT_GT(cuenta.avisos, 5000);
}

TEST(EquiposAzar, PlantillasAlAzarNoFallan) {
    Azar azar(7);
    Cuenta cuenta;
    static const char* etiquetas[] = {"<sep_char>", "<label>", "<channel_text>", "<channel_id>", "<text>",
                                      "<start>",    "<length>", "<column>",      "<otro>"};
    auto cols = test::ColumnasEquipo("BAL");
    cols[2].Canal = "2";
    for (int caso = 0; caso < 400; ++caso) {
        QString texto = azar.Moneda() ? "<TID>\n" : (azar.Moneda() ? "SEP=59,x\n" : "cab\n");
        for (int k = 0, n = int(azar.Hasta(12)); k < n; ++k) {
            if (texto.startsWith("<TID>")) {
                const QString tag = etiquetas[azar.Hasta(std::size(etiquetas))];
                const QString valor = azar.Moneda() ? QString::number(int(azar.Hasta(2000)) - 1000) : QString(azar.Bytes(4));
                texto += tag + valor + "</" + tag.mid(1) + "\n";
            } else {
                texto += "\"" + QString(azar.Bytes(2)) + "\"," + QString::number(int(azar.Hasta(60)) - 30) + "," +
                         QString::number(int(azar.Hasta(40)) - 5) + ",C" + QString::number(azar.Hasta(4)) + "\n";
            }
        }
        PuertoDecodifica p;
        p.PonPlantilla(texto);
        for (int r = 0; r < 5; ++r) {
            EventoVigilado(cuenta, cols, p, azar.Bytes(int(azar.Hasta(120))) + "\r", test::HoraPrueba());
            if (testing::Test::HasFatalFailure()) return;
        }
    }
    EXPECT_GT(cuenta.valores, 20);
}

}  // namespace
}  // namespace kstr
