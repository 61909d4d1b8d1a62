#include "core/settings/Instalacion.h"

#include "platform/Texto.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <map>

namespace kstr {

namespace {
bool Interruptor(const QString& v, bool& r) {
    static const QStringList si = {"1", "-1", "on", "si", "sí", "yes", "true", "verdadero"};
    static const QStringList no = {"0", "off", "no", "false", "falso"};
    if (si.contains(v, Qt::CaseInsensitive)) return r = true, true;
    if (no.contains(v, Qt::CaseInsensitive)) return r = false, true;
    return false;
}
}  // namespace

QStringList LeeInstalacion(const QString& ruta, InstalacionRec& inst) {
    inst = InstalacionRec{};
    QStringList rechazos;
    if (!QFileInfo::exists(BuscaArchivo(ruta))) return rechazos;
    InstalacionRec r;
    using Lector = std::function<bool(const QString&)>;
    auto booleano = [](bool& campo) { return Lector([&campo](const QString& v) { return Interruptor(v, campo); }); };
    const std::map<QString, Lector> campos = {
        {"perfilcliente",
         [&](const QString& v) {
             for (const char* p : {"", "Brevia", "Corvena Tarsel", "Corvena Quimbalto"})
                 if (v.compare(QString::fromLatin1(p), Qt::CaseInsensitive) == 0) return r.PerfilCliente = p, true;
             return false;
         }},
        {"edicion",
         [&](const QString& v) {
             QString e = v.toUpper();
             if (e != "KT" && e != "KV") return false;
             r.Edicion = e;
             return true;
         }},
        {"nivelseguridad",
         [&](const QString& v) {
             if (v != "1" && v != "2") return false;
             r.NivelSeguridad = v.toInt();
             return true;
         }},
        {"claveinicial", [&](const QString& v) { return r.ClaveInicial = v, true; }},
        {"activaventanalectura", booleano(r.ActivaVentanaLectura)},
        {"muestrabannervalor", booleano(r.MuestraBannerValor)},
        {"enlazaterdin", booleano(r.EnlazaTERDIN)},
        {"monitorpesoprom", booleano(r.MonitorPesoProm)},
        {"columnaspedido", booleano(r.ColumnasPedido)},
        {"fechadoblecertificado", booleano(r.FechaDobleCertificado)},
        {"variosconfiguradores", booleano(r.VariosConfiguradores)},
    };
    const QStringList lineas = Desde1252(LeeArchivo(ruta)).split('\n');
    for (int i = 0; i < lineas.size(); ++i) {
        QString l = lineas[i];
        if (l.endsWith('\r')) l.chop(1);
        const QString t = l.trimmed();
        if (t.isEmpty() || t.startsWith('#')) continue;
        qsizetype igual = t.indexOf('=');
        const QString nombre = (igual < 0 ? t : t.left(igual)).trimmed().toLower();
        const QString valor = igual < 0 ? QString() : t.mid(igual + 1).trimmed();
        auto it = campos.find(nombre);
        if (it == campos.end()) {
            // COMn=device: the device serial port n opens (n from 1 to 20).
            static const QRegularExpression com("^com([0-9]{1,2})$");
            const QRegularExpressionMatch m = com.match(nombre);
            if (!m.hasMatch()) continue;
            const int n = m.captured(1).toInt();
            if (n >= 1 && n <= kPuertosSerieInstalacion && !valor.isEmpty()) r.PuertosSerie[n] = valor;
            else rechazos << "line " + QString::number(i + 1) + ": " + t;
            continue;
        }
        if (!it->second(valor)) {
            // The initial password is never repeated in a message.
            QString mostrado = nombre == "claveinicial" ? t.left(igual + 1) : t;
            rechazos << "line " + QString::number(i + 1) + ": " + mostrado;
        }
    }
    inst = r;
    return rechazos;
}

}  // namespace kstr
