#pragma once
// The main program's context for the scope report windows on a plant of test::PlantaHabil: its
// connections and texts, the clock `reloj`, the selection FA/M1/P1 and the data selection's
// date window desde..hasta; as the open sheet, FB's columns on a connection of its own
// ("la hoja abierta", chosen columns "?B1 "), which every report must leave as it was. Called
// once the plant's characteristics are in.
#include "analysis/capability/PlantaHabil.h"
#include "core/sheet/AlmacenHoja.h"
#include "mainwin/ApoyoUsuarios.h"
#include "mainwin/Contexto.h"

namespace kstr::test {

inline void AbreContextoAlcance(KstrContexto& ctx, Reloj& reloj, PlantaHabil& p, const QDateTime& desde,
                                const QDateTime& hasta) {
    ctx.Lang = p.lang;
    ctx.RelojPropio = &reloj;
    ctx.Cnx = p.c;
    ctx.CnxConf.Open(p.c.StrCnxConf);
    ctx.Dir.DirPrograma = p.cat.Planta().Dir();
    ctx.Dir.DirParam = p.cat.Planta().Zul();
    ctx.Formato = "FA", ctx.Maquina = "M1", ctx.Producto = "P1";
    ctx.SeleData.FechaIni = desde;
    ctx.SeleData.FechaFin = hasta;
    LeeColumnasFormato(ctx.Hoja, "FB", EntornoHoja::De(ctx, ctx.CnxConf, "ADMIN"));
    ctx.Hoja.HojaDatos = "Datos";
    ctx.Cnx.StrCnxDatos = "la hoja abierta";
    ctx.ListaColumnas = "?B1 ";
}

}  // namespace kstr::test
