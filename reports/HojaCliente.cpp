#include "reports/HojaCliente.h"

#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "core/db/Dialecto.h"
#include "core/db/LecturaCatalogo.h"
#include "core/sheet/AlmacenHoja.h"
#include "core/sheet/ColumnaCarac.h"
#include "core/sheet/FiltroHoja.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/HojaDatos.h"
#include "core/sheet/RangoAnalisis.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"

#include <QFileInfo>

namespace kstr::cli {

QStringList EnAlcance(ado::Connection& conf, const QString& sql, const QString& clave, const QStringList& alcance) {
    QStringList r;
    ado::Recordset rs;
    rs.Open(sql, conf, {clave});
    for (; !rs.Eof(); rs.MoveNext()) {
        if (rs.Value(0).isNull()) continue;
        const QString k = rs.Value(0).toString().trimmed();
        bool esta = alcance.isEmpty();
        for (const QString& a : alcance) esta = esta || a.trimmed().compare(k, Qt::CaseInsensitive) == 0;
        if (esta) r << k.toUpper();
    }
    return r;
}

HojaCliente::HojaCliente(const EntornoCliente& e) : e_(e), cnx_(*e.Hoja.Cnx), eh_(e.Hoja) { eh_.Cnx = &cnx_; }

HojaCliente::~HojaCliente() { Cierra(); }

int HojaCliente::Formato(const QString& formato) {
    Cierra();
    formato_ = formato.trimmed();
    hoja_ = EstadoHoja();
    return LeeColumnasFormato(hoja_, formato_, eh_);
}

bool HojaCliente::Abre(const QString& maquina, const QString& producto) {
    Cierra();
    const bool jet = cnx_.TipoCnx == kJet4;
    if (jet && !(ClaveEsNombre(formato_) && ClaveEsNombre(maquina) && ClaveEsNombre(producto))) return false;
    UbicaHoja(hoja_, cnx_, formato_, maquina, producto);
    if (jet && !QFileInfo::exists(BuscaArchivo(hoja_.RutaHoja))) return false;
    LeeTablaSpecsDeUnaVez(hoja_, maquina, producto, false, eh_);
    CargaCaracDeUnaVez(hoja_, producto, maquina, eh_);
    UbicaHoja(hoja_, cnx_, formato_, maquina, producto);
    if (!OpenDBOK(cnx_.StrCnxDatos, datos_, cnx_, *eh_.ui, *eh_.Lang)) return false;
    if (!EstructuraEnOrden(datos_, hoja_)) {
        Cierra();
        return false;
    }
    return true;
}

ado::Recordset HojaCliente::Consulta(const QDateTime& desde, const QDateTime& hasta, bool caducidad) {
    QString sql = "Select " + hoja_.CamposHoja + " from " + hoja_.HojaDatos;
    QVariantList params;
    if (caducidad) {
        sql += " where " + CampoSQL(cnx_.TipoCnx, "CADUCI") + " >= ? and " + CampoSQL(cnx_.TipoCnx, "CADUCI") + " <= ?";
        params << desde.toString("yyMMdd") << hasta.toString("yyMMdd");
    } else {
        sql += " where Fecha >= ? and Fecha <= ?";
        params << desde << hasta;
    }
    const QString filtro = e_.SeleData ? e_.SeleData->Filtro.trimmed() : QString();
    if (!filtro.isEmpty()) {
        const CondicionFiltro f = TraduceFiltro(filtro, ColumnasDeLista(hoja_.CamposHoja), cnx_.TipoCnx);
        sql += " and (" + f.sql + ")";
        params += f.params;
    }
    sql += " order by Fecha,N";
    ado::Recordset rs;
    rs.Open(sql, datos_, params);
    return rs;
}

void HojaCliente::Cierra() {
    if (datos_.IsOpen()) datos_.Close();
}

std::vector<int> HojaCliente::Elegidas() const {
    const QString nombres = NombresColumnas(e_.SeleData ? e_.SeleData->Columnas : QString(), hoja_);
    std::vector<int> r;
    for (int i = 1; i <= hoja_.NumColumnas(); ++i)
        if (nombres.contains("?" + hoja_.Columnas[size_t(i)].Clave + " ")) r.push_back(i);
    return r;
}

}  // namespace kstr::cli
